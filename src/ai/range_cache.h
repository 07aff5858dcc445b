#pragma once
// The movement ranges of a country's land units kept between the passes of an attack phase.
// A range reads only the unit itself, the relations of its owner and the hexes of its search
// window (the unit's hex and its action points + 1 round it); a pass changes a few hexes (a
// move, an attack). So a range is searched again only when the unit changed, the relations
// changed or a hex of its window changed; otherwise the unit gets back the range it had, exactly
// as a new search would give it. Only the hexes of the kept ranges' windows are looked at for
// changes, not the whole map at every pass.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "units/unit.h"

namespace vh {

class cMap;
struct sHex;

class cRangeCache {
 public:
  explicit cRangeCache(int countryId) : countryId_(countryId) {}
  // Sees what changed since the last call: the hexes, the relations. Call before the ranges.
  void noteChanges();
  // The unit's movement range (computeMovementRange(true)), searched again only when needed.
  void computeRange(cJednostkaLadowa* unit);

  // An enemy that a hex of a unit's range stands beside, with the entry it gets as a candidate.
  struct sCandidate {
    cJednostka* target = nullptr;
    sReachableHex hex{};
  };
  // The candidates kept for the unit's range, given as its range was in the last computeRange
  // (runLength entries of the country's reached hexes): null when none are kept or the range
  // was searched again. A candidate reads only the range, the unit's action points, the
  // relations and the hexes beside the range, all of which void the range when they change.
  const std::vector<sCandidate>* keptCandidates(const cJednostkaLadowa* unit, size_t runLength) const;
  // The number of entries the unit's kept candidates were made from (0 for none kept).
  size_t keptRunLength(const cJednostkaLadowa* unit) const;
  // Keeps the unit's candidates made from its current range; only when every hex they read
  // lies inside the range's watched window (whose changes void them).
  void keepCandidates(const cJednostkaLadowa* unit, size_t runLength,
                      const std::vector<sCandidate>& candidates);
  // Whether a hex lies inside the window the unit's kept range watches.
  static bool insideWindow(const cJednostkaLadowa& unit, int column, int row) {
    const int reach = (unit.actionPoints > 0 ? unit.actionPoints : 0) + 1;
    return column - unit.col <= reach && unit.col - column <= reach && row - unit.row <= reach &&
           unit.row - row <= reach;
  }

 private:
  // What a range reads of one hex, packed.
  struct sHexState {
    const cUnit* unit = nullptr;
    int unitOwner = 0;
    int controller = 0;
    int terrain = 0;
    int weather = 0;
    bool operator==(const sHexState&) const = default;
  };
  // What a range reads of the unit itself.
  struct sUnitKey {
    int col = 0, row = 0, actionPoints = 0, startingActionPoints = 0, type = 0, freezeTime = 0, owner = 0;
    bool specialMoveUsed = false;
    bool operator==(const sUnitKey&) const = default;
  };
  struct sEntry {
    sUnitKey key;
    uint64_t checkedAt = 0;  // the change count up to which the range is known to hold
    std::vector<sReachableHex> range;
    std::shared_ptr<const sRangeSearch> search;
    bool candidatesKept = false;
    size_t candidatesRun = 0;
    std::vector<sCandidate> candidates;
  };
  static sUnitKey keyOf(const cJednostkaLadowa& u);
  // Whether a hex of the key's window changed after the change count since.
  bool windowChangedSince(const sUnitKey& key, uint64_t since) const;
  // Watches the hexes of the key's window from now on: only a kept range reads them.
  void watchWindow(const sUnitKey& key);
  static sHexState stateOf(const sHex& h);

  int countryId_;
  const cMap* map_ = nullptr;
  int width_ = 0, height_ = 0;
  std::vector<sHexState> hexes_;  // as last seen, for the watched hexes
  std::vector<uint8_t> watched_;  // 1 for a hex of a kept range's window
  std::vector<int> watchedList_;  // the watched hexes' indices
  std::vector<uint8_t> relations_;
  uint64_t changes_ = 0;     // counts the calls of noteChanges that found a change
  uint64_t everything_ = 0;  // the change count of the last change that voids every range
  // The hexes changed at each change count (newest last): (count, column, row).
  struct sChanged {
    uint64_t at;
    int column, row;
  };
  std::vector<sChanged> changed_;
  std::unordered_map<const cJednostkaLadowa*, sEntry> entries_;
};

}  // namespace vh
