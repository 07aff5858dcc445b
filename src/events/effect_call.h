#pragma once
// The executor's view of one effect: its arguments read by the conventions of the script
// (integers truncated toward zero, 1-based country and sea-node IDs, hexes as column and row),
// each checked before it is used. Shared by the three files of effects.
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "base/log.h"
#include "countries/country.h"
#include "events/event_effects.h"
#include "world/hex.h"
#include "world/map.h"
#include "world/model.h"
#include "world/sea_graph.h"

namespace vh {

class cEffectCall {
 public:
  cEffectCall(const sEventEffect& e, cModel& game, std::vector<std::wstring>& info)
      : effect(e), model(game), infoTexts(info) {}

  // An integer argument: the parameter truncated toward zero (out-of-range doubles give 0).
  int integer(int i) const { return eventIntegerParam(effect.params[static_cast<size_t>(i)]); }
  float real(int i) const { return static_cast<float>(effect.params[static_cast<size_t>(i)]); }
  double value(int i) const { return effect.params[static_cast<size_t>(i)]; }
  bool flag(int i) const { return effect.params[static_cast<size_t>(i)] != 0.0; }
  bool present(int i) const { return effect.params[static_cast<size_t>(i)] != kUndefinedEventParam; }

  // Logs why the argument was refused; false, so that an effect can return it.
  bool refuse(int i, std::wstring_view why) const {
    logEventMessage(wformat(L"[EVENT ERROR] line no. %i  method: \"%s\" - param%i(%i) invalid: %s",
                            effect.line, effect.method, i, integer(i), why));
    return false;
  }
  // The country named by parameter i; null, with a message, for an ID outside the list.
  cCountry* country(int i) const {
    cCountry* c = model.country(integer(i));
    if (!c) refuse(i, L"no such country");
    return c;
  }
  // The integer of parameter i when it lies in lo..hi; false with a message otherwise.
  bool inRange(int i, int lo, int hi, int* out) const {
    int v = integer(i);
    if (v < lo || v > hi) return refuse(i, wformat(L"outside %i..%i", lo, hi));
    *out = v;
    return true;
  }
  // The hex of parameters (c, c + 1); null, with a message, off the map: the map's accessor
  // would hand out its first hex instead.
  sHex* hex(int c) const {
    int col = integer(c), row = integer(c + 1);
    if (!model.map || !model.map->isInside(col, row)) {
      refuse(c, wformat(L"hex (%i, %i) outside the map", col, row));
      return nullptr;
    }
    return model.map->getHex(col, row);
  }
  // The sea node of parameter i; null, with a message, for an ID the graph lacks.
  sWezelGrafuMorz* seaNode(int i) const {
    sWezelGrafuMorz* n = model.seaGraph.getNode(integer(i));
    if (!n) refuse(i, L"no such sea node");
    return n;
  }

  const sEventEffect& effect;
  cModel& model;
  std::vector<std::wstring>& infoTexts;
};

using EffectFn = std::function<bool(const cEffectCall&)>;
using EffectTable = std::map<std::wstring_view, EffectFn>;

// One country argument (param0) and the operation on it.
inline EffectFn onCountry(void (*op)(cCountry&, const cEffectCall&)) {
  return [op](const cEffectCall& call) {
    cCountry* c = call.country(0);
    if (!c) return false;
    op(*c, call);
    return true;
  };
}

// The three families, each adding its rows to the table.
void addCountryEffects(EffectTable& table);
void addMapEffects(EffectTable& table);
void addUnitEffects(EffectTable& table);

}  // namespace vh
