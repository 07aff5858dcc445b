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
