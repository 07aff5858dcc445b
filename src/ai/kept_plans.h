#pragma once
// What the passes of one attack phase keep of each target's plans. A pass after an attack or a
// move plans every target near the front again, though the pass changed only a few units and
// hexes. The planning of a target reads the target, its hex, the units beside it, the direction
// states round it and its candidate attackers (with their strengths, types and owners); the
// rest it reads (rules, relations, names) no step of a phase changes. So each target's plans are
// kept with what their planning read, and a later pass that reads the same gets them back
// instead of planning again. The air support is worked out anew for every plan: the bombers and
// fighters of the whole country take part.
// Every pass prints every plan and its summary line, as the rules ask: the lines are kept with
// the values they print and written again as they were while those values stay the same.
// Everything kept lives for one phase.
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ai/ai_attack.h"
#include "base/format.h"

namespace vh {

class cUnit;

// Log lines formatted once and kept, so they can be written again as the same bytes.
class cPrintedLines {
 public:
  // Forgets the kept lines: the lines added next replace them.
  void clear() {
    bytes_.clear();
    ends_.clear();
  }
  // Formats a line as logLine does, writes it to the log and keeps it.
  template <class... A>
  void add(std::wstring_view fmt, const A&... args) {
    line_.clear();
    if constexpr (sizeof...(A) == 0) {
      appendUtf16le(line_, fmt);
    } else {
      const FmtArg list[] = {FmtArg(args)...};
      formatIntoUtf16le(line_, fmt, list, sizeof...(A), false);
    }
    keep(line_.view());
  }
  // Writes the kept lines to the log again.
  void reprint() const;

 private:
  void keep(std::string_view body);

  cUtf16Bytes line_;
  std::string bytes_;
  std::vector<size_t> ends_;  // where each kept line ends in bytes_
};

// A plan's printed lines with the values they print (sAIAttackPlan::print).
struct sPrintedPlan {
  struct sAirLine {
    const cUnit* unit = nullptr;
    bool printed = false;  // a land or air unit: only those get a line
    int strength = 0, level = 0, actionPoints = 0;
  };
  bool valid = false;
  int countryId = 0;
  const cUnit* target = nullptr;
  int targetCol = 0, targetRow = 0, cost = 0, column = 0, goodRaids = 0;
  std::array<sAIMove, 6> withdrawals{}, approaches{};
  std::vector<sAirLine> supporters, interceptors;
  // The printed names in the order of the lines: the target, the moves' units, the air units.
  std::vector<std::wstring> names;
  cPrintedLines lines;
};

// A plan's summary line with what it prints (sAIAttackPlan::logSummary).
struct sPrintedSummary {
  bool valid = false;
  std::wstring name;
  int column = 0, cost = 0;
  bool city = false;
  cPrintedLines lines;
};

// What the planning of a target reads of one unit.
struct sSeenUnit {
  const cUnit* unit = nullptr;
  int col = 0, row = 0, owner = 0, category = 0, type = 0, actionPoints = 0, trench = 0;
  float strength = 0.0f;  // effective
  bool land = false, attacked = false;
  bool operator==(const sSeenUnit&) const = default;
};

// What the planning of a target reads of the target, its hex and its six neighbours.
struct sSeenAround {
  sSeenUnit target;
  int terrain = 0, rivers = 0, fortification = 0, weather = 0;
  bool city = false;
  std::array<sSeenUnit, 6> neighbours{};
  bool operator==(const sSeenAround&) const = default;
};

// A candidate attacker as the choice of attackers reads it.
struct sSeenCandidate {
  int column = 0, row = 0, direction = 0, cost = 0;
  const cUnit* unit = nullptr;
  int owner = 0, category = 0, type = 0;
  float strength = 0.0f;  // effective
  bool operator==(const sSeenCandidate&) const = default;
};

// What the choice of attackers reads besides: the direction states and the candidates.
struct sSeenChoice {
  std::array<int, 6> state{};
  std::array<sAIMove, 6> withdraw{};
  std::vector<sSeenCandidate> candidates;
  bool operator==(const sSeenChoice&) const = default;
};

// A plan kept with what its planning read; made is false when the planning gave no plan.
struct sKeptPlan {
  bool valid = false;
  bool made = false;
  sAIAttackPlan plan;  // as planned, before its air support
};

class cKeptPlans {
 public:
  struct sTarget {
    sSeenAround around;
    sSeenChoice choice;
    bool seen = false;        // around holds what a pass saw
    bool aroundSame = false;  // this pass sees around as the kept plans' planning saw it
    sKeptPlan adjacentPlan, mainPlan;
    sPrintedPlan adjacent;  // the printed plan of the units already beside the target
    sPrintedPlan main;      // the printed plan of the phase's own planner
    // Summaries of the target's plans (up to two a pass); the older one is replaced.
    std::array<sPrintedSummary, 2> summaries;
    size_t nextSummary = 0;
  };
  sTarget& of(const cUnit* target) { return targets_[target]; }
  // The country's name as its printed plans show it, when it comes from no string-base text: a
  // name looked up there is logged at every look-up, so its plans are printed anew each time.
  std::optional<std::wstring> plainName;
  int plainNameOf = 0;  // the country plainName belongs to
  // Scratch records for what a pass sees, swapped with the kept ones when they differ.
  sSeenAround freshAround;
  sSeenChoice freshChoice;

 private:
  std::unordered_map<const cUnit*, sTarget> targets_;
};

}  // namespace vh
