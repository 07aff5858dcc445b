#include "ai/range_cache.h"

#include <algorithm>
#include <cstdlib>

#include "world/hex.h"
#include "world/map.h"
#include "world/model.h"
#include "world/world_links.h"

namespace vh {

void cRangeCache::noteChanges() {
  cModel* game = gModel();
  const cMap* map = game ? game->map.get() : nullptr;
  bool changed = false;
  bool everything = false;
  if (map != map_ || !map || map->getWidth() != width_ || map->getHeight() != height_) {
    map_ = map;
    width_ = map ? map->getWidth() : 0;
    height_ = map ? map->getHeight() : 0;
    hexes_.assign(static_cast<size_t>(width_) * height_, sHexState{});
    watched_.assign(hexes_.size(), 0);
    watchedList_.clear();
    everything = true;
  }
  // The relations a range asks about: war and alliance with the owner, both ways, by country
  // (0, no country, is never asked: the look-up would log an error for it).
  std::vector<uint8_t> relations;
  const int countries = game ? game->countryCount() : 0;
  relations.reserve(static_cast<size_t>(countries));
  for (int id = 1; id <= countries; ++id)
    relations.push_back(static_cast<uint8_t>(
        countriesAtWar(id, countryId_) | countriesAtWar(countryId_, id) << 1 |
        countryAlliedWith(countryId_, id) << 2 | countryAlliedWith(id, countryId_) << 3));
  if (relations != relations_) {
    relations_ = std::move(relations);
    everything = true;
  }
  const uint64_t now = changes_ + 1;
  for (const int i : watchedList_) {
    const int c = i % width_, r = i / width_;
    const sHexState state = stateOf(*map->getHex(c, r));
    sHexState& kept = hexes_[static_cast<size_t>(i)];
    if (kept == state) continue;
    kept = state;
    changed = true;
    if (!everything) changed_.push_back({now, c, r});
  }
  if (!changed && !everything) return;
  changes_ = now;
  if (everything) {
    everything_ = now;
    changed_.clear();
  }
}

cRangeCache::sHexState cRangeCache::stateOf(const sHex& h) {
  return {h.unit, h.unit ? h.unit->ownerId : 0, h.controllerId, h.terrain, h.weather};
}

void cRangeCache::watchWindow(const sUnitKey& key) {
  if (!map_) return;
  const int reach = std::max(key.actionPoints, 0) + 1;
  const int c0 = std::max(0, key.col - reach), c1 = std::min(width_ - 1, key.col + reach);
  const int r0 = std::max(0, key.row - reach), r1 = std::min(height_ - 1, key.row + reach);
  for (int r = r0; r <= r1; ++r)
    for (int c = c0; c <= c1; ++c) {
      const int i = c + width_ * r;
      if (watched_[static_cast<size_t>(i)]) continue;
      // Seen now, as the range just searched saw it.
      watched_[static_cast<size_t>(i)] = 1;
      watchedList_.push_back(i);
      hexes_[static_cast<size_t>(i)] = stateOf(*map_->getHex(c, r));
    }
}

cRangeCache::sUnitKey cRangeCache::keyOf(const cJednostkaLadowa& u) {
  return {u.col,  u.row,        u.actionPoints, u.startingActionPoints,
          u.type, u.freezeTime, u.ownerId,      u.specialMoveUsed};
}

bool cRangeCache::windowChangedSince(const sUnitKey& key, uint64_t since) const {
  // The search window: ap + 1 hexes round the unit (its neighbours for a unit without points).
  const int reach = std::max(key.actionPoints, 0) + 1;
  for (auto it = changed_.rbegin(); it != changed_.rend() && it->at > since; ++it)
    if (std::abs(it->column - key.col) <= reach && std::abs(it->row - key.row) <= reach) return true;
  return false;
}

void cRangeCache::computeRange(cJednostkaLadowa* unit) {
  const sUnitKey key = keyOf(*unit);
  auto found = entries_.find(unit);
  if (found != entries_.end()) {
    sEntry& e = found->second;
    if (e.key == key && e.checkedAt >= everything_ && !windowChangedSince(key, e.checkedAt)) {
      e.checkedAt = changes_;
      // Still the unit's own since the search (the search is consumed when the directions are
      // built into the list, and replaced by any new search): nothing to give back.
      if (e.search && unit->rangeSearch == e.search && unit->reachableHexes.size() == e.range.size()) return;
      unit->reachableHexes = e.range;
      unit->rangeSearch = e.search;
      return;
    }
  }
  unit->computeMovementRange(true);
  sEntry& e = entries_[unit];
  e.candidatesKept = false;
  e.candidates.clear();
  e.key = key;
  e.checkedAt = changes_;
  e.range = unit->reachableHexes;
  e.search = unit->rangeSearch;
  watchWindow(key);
}

size_t cRangeCache::keptRunLength(const cJednostkaLadowa* unit) const {
  auto found = entries_.find(unit);
  return found != entries_.end() && found->second.candidatesKept ? found->second.candidatesRun : 0;
}

const std::vector<cRangeCache::sCandidate>* cRangeCache::keptCandidates(const cJednostkaLadowa* unit,
                                                                        size_t runLength) const {
  auto found = entries_.find(unit);
  if (found == entries_.end()) return nullptr;
  const sEntry& e = found->second;
  // Given back by the last computeRange with no change noted since, for the unit as it was.
  if (!e.candidatesKept || e.candidatesRun != runLength || e.checkedAt != changes_ ||
      !(e.key == keyOf(*unit)))
    return nullptr;
  return &e.candidates;
}

void cRangeCache::keepCandidates(const cJednostkaLadowa* unit, size_t runLength,
                                 const std::vector<sCandidate>& candidates) {
  auto found = entries_.find(unit);
  if (found == entries_.end()) return;
  sEntry& e = found->second;
  if (e.checkedAt != changes_ || !(e.key == keyOf(*unit))) return;
  e.candidatesKept = true;
  e.candidatesRun = runLength;
  e.candidates = candidates;
}

}  // namespace vh
