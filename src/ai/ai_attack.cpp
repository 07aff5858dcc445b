// Land attack planning: where the own land units can go this turn, the obvious steps onto
// undefended enemy railways, the candidate attackers of every enemy unit, one plan per target
// (several directions, then one), the ranking by odds column and the two vetoes. The chosen
// plan is carried out by sAIAttackPlan::execute (ai_execute.cpp).
#include <algorithm>
#include <array>
#include <cstdint>
#include <set>
#include <typeinfo>
#include <utility>
#include <vector>

#include "ai/ai_attack.h"
#include "ai/country_ai.h"
#include "ai/kept_plans.h"
#include "ai/range_cache.h"
#include "base/country_memo.h"
#include "base/helpers.h"
#include "base/log.h"
#include "base/random.h"
#include "base/settings.h"
#include "countries/country.h"
#include "units/unit.h"
#include "units/worker_step.h"
#include "world/city.h"
#include "world/hex.h"
#include "world/map.h"
#include "world/model.h"
#include "world/world_links.h"

namespace vh {

namespace {

// The unit as a land or air unit (null for neither). dynamic_cast compares the types' names along
// the class chain, and the planners ask it of the same units again at every pass: a unit of
// exactly one of the two usual classes is known by its type alone.
const cJednostka* asJednostka(const cUnit* u) {
  if (!u) return nullptr;
  const std::type_info& type = typeid(*u);
  if (type == typeid(cJednostkaLadowa)) return static_cast<const cJednostkaLadowa*>(u);
  if (type == typeid(cJednostkaLotnicza)) return static_cast<const cJednostkaLotnicza*>(u);
  return dynamic_cast<const cJednostka*>(u);
}
cJednostka* asJednostka(cUnit* u) {
  return const_cast<cJednostka*>(asJednostka(static_cast<const cUnit*>(u)));
}

// The unit as a land unit (null for another kind), by its type first as asJednostka.
const cJednostkaLadowa* asLandUnit(const cUnit* u) {
  if (u && typeid(*u) == typeid(cJednostkaLadowa)) return static_cast<const cJednostkaLadowa*>(u);
  return dynamic_cast<const cJednostkaLadowa*>(u);
}
cJednostkaLadowa* asLandUnit(cUnit* u) {
  return const_cast<cJednostkaLadowa*>(asLandUnit(static_cast<const cUnit*>(u)));
}

float effectiveStrength(const cUnit* u) {
  const cJednostka* j = asJednostka(u);
  return j ? j->getEffectiveStrength() : 0.0f;
}

// The attack value of a candidate drops when a river runs along the target's side facing it.
float riverFactorOf(const cUnit* target) {
  const cCountry* c = target ? target->getCountry() : nullptr;
  return c ? c->consts.getReal(kSlot_LandCombatAttackerModifiers_NoPanzersVsPanzers_4) : 1.0f;
}

// The planning tie rules: the multi-direction planner against land targets prefers the cheaper
// of two equal values; the others let the first equal value after a new best replace it
// whatever it costs, and only cheaper ones after that.
enum class eTieRule { Cheaper, ResetThreshold };

// One choice of the best candidate for the plan's target; the winner becomes the attacker of
// its direction. The winner's entry, or false when no candidate has a value above 0.
bool chooseBestCandidate(sAIAttackPlan& plan, sAssaultPlan& assault, const sAIMove withdraw[6],
                         const int state[6], eTieRule rule, sReachableHex* chosen) {
  cJednostka* target = asJednostka(plan.target);
  cMap* map = liveMap();
  if (!target || !map) return false;
  std::vector<sReachableHex>& list = target->aiAttackHexes;
  for (int d = 0; d < 6; ++d) {
    int nc = -1, nr = -1;
    if (!cMap::neighbourPosition(target->col, target->row, d, nc, nr)) continue;
    if (state[d] == ADS_CLOSED)
      std::erase_if(list, [&](const sReachableHex& h) { return h.column == nc && h.row == nr; });
    else if (state[d] == ADS_WITHDRAW)
      plan.withdrawals[d] = withdraw[d];
  }
  const sHex* targetHex = liveHex(target->col, target->row);
  const float river = riverFactorOf(target);
  int best = -1;
  float bestValue = 0.0f;
  int threshold = 99999;
  for (size_t i = 0; i < list.size(); ++i) {
    const sReachableHex& h = list[i];
    float value = effectiveStrength(h.unit);
    const int d = map->directionBetween(target->col, target->row, h.column, h.row) - 1;
    if (d >= 0 && targetHex && targetHex->hasRiverOnSide(d)) value *= river;
    if (rule == eTieRule::Cheaper) {
      if (value > bestValue ||
          (best >= 0 && value == bestValue && h.cost < list[static_cast<size_t>(best)].cost)) {
        best = static_cast<int>(i);
        bestValue = value;
      }
    } else if (value > bestValue) {
      best = static_cast<int>(i);
      bestValue = value;
      threshold = 99999;
    } else if (best >= 0 && value == bestValue && h.cost < threshold) {
      best = static_cast<int>(i);
      threshold = h.cost;
    }
  }
  if (best < 0 || bestValue <= 0.0f) return false;
  const sReachableHex win = list[static_cast<size_t>(best)];
  const int d = map->directionBetween(target->col, target->row, win.column, win.row) - 1;
  if (d < 0) return false;
  assault.setAttacker(d, const_cast<cUnit*>(win.unit));
  plan.cost += win.cost;
  plan.hasAttackers = true;
  if (!plan.approaches[d].unit)
    plan.approaches[d] = {const_cast<cUnit*>(win.unit), win.column, win.row, win.direction, win.cost};
  if (chosen) *chosen = win;
  return true;
}

void startAssault(sAssaultPlan& assault, cUnit* target) {
  assault = sAssaultPlan{};
  assault.defender = target;
  assault.targetCol = target->col;
  assault.targetRow = target->row;
}

// Whether the country is at war with an owner or a controller, asked once per ID in a step that
// changes no relations.
auto atWarWith(int me) {
  return cCountryMemo([me](int other) { return countriesAtWar(me, other); });
}

// Enemy units on the map that the planner looks at: on their hex, not carried.
bool standsOnMap(const cUnit* u) {
  const sHex* h = liveHex(u->col, u->row);
  return h && h->unit == u;
}

sSeenUnit seeUnit(const cUnit* u) {
  sSeenUnit s;
  if (!u) return s;
  s.unit = u;
  s.col = u->col;
  s.row = u->row;
  s.owner = u->ownerId;
  s.category = u->category;
  s.type = u->type;
  // One type look-up for a land unit (a cJednostka too), the usual case.
  const cJednostkaLadowa* l = asLandUnit(u);
  const cJednostka* j = l ? l : asJednostka(u);
  if (j) {
    s.actionPoints = j->actionPoints;
    s.attacked = j->attacked;
    s.strength = j->getEffectiveStrength();
  }
  if (l) {
    s.land = true;
    s.trench = l->trenchBonusMultiplier;
  }
  return s;
}

// Sees the target, its hex and the units beside it for this pass; a change voids the target's
// kept plans.
void seeAroundAgain(cKeptPlans& kept, cKeptPlans::sTarget& t, const cJednostka& target) {
  sSeenAround& now = kept.freshAround;
  now.target = seeUnit(&target);
  const sHex* h = liveHex(target.col, target.row);
  now.terrain = h ? h->terrain : -1;
  now.rivers = h ? h->rivers : 0;
  now.fortification = h ? h->fortification : 0;
  now.weather = h ? h->weather : 0;
  now.city = h && h->city;
  cMap* map = liveMap();
  for (int d = 0; d < 6; ++d) {
    const sHex* n = map ? map->getNeighbour(target.col, target.row, d) : nullptr;
    now.neighbours[static_cast<size_t>(d)] = seeUnit(n ? n->unit : nullptr);
  }
  t.aroundSame = t.seen && now == t.around;
  if (t.aroundSame) return;
  std::swap(t.around, now);
  t.seen = true;
  t.adjacentPlan.valid = false;
  t.mainPlan.valid = false;
}

// The candidate attackers as the choice reads them, each handed to out(candidate); out returns
// false to stop. A unit's entries come one after another: its strength is worked out once for them.
template <class Out>
void seeCandidates(const cJednostka& target, Out&& out) {
  const cUnit* last = nullptr;
  float strength = 0.0f;
  bool first = true;
  for (const sReachableHex& h : target.aiAttackHexes) {
    if (h.unit != last || first) {
      last = h.unit;
      strength = effectiveStrength(h.unit);
      first = false;
    }
    if (!out(sSeenCandidate{h.column, h.row, h.direction, h.cost, h.unit, h.unit ? h.unit->ownerId : 0,
                            h.unit ? h.unit->category : 0, h.unit ? h.unit->type : 0, strength}))
      return;
  }
}

// Whether the kept choice is what this pass sees, compared where it stands.
bool seesTheSameChoice(const sSeenChoice& kept, const cJednostka& target, const int state[6],
                       const sAIMove withdraw[6]) {
  for (size_t d = 0; d < 6; ++d)
    if (kept.state[d] != state[d] || !(kept.withdraw[d] == withdraw[d])) return false;
  if (kept.candidates.size() != target.aiAttackHexes.size()) return false;
  size_t i = 0;
  bool same = true;
  seeCandidates(target, [&](const sSeenCandidate& c) { return same = c == kept.candidates[i++]; });
  return same;
}

// Sees the direction states and the candidate attackers for this pass; a change voids the
// target's kept plan of the phase's planner. Most targets' choice is as the pass before saw it:
// it is compared in place before it is copied.
void seeChoiceAgain(cKeptPlans& kept, cKeptPlans::sTarget& t, const cJednostka& target, const int state[6],
                    const sAIMove withdraw[6]) {
  if (t.mainPlan.valid && seesTheSameChoice(t.choice, target, state, withdraw)) return;
  sSeenChoice& now = kept.freshChoice;
  for (size_t d = 0; d < 6; ++d) {
    now.state[d] = state[d];
    now.withdraw[d] = withdraw[d];
  }
  now.candidates.clear();
  seeCandidates(target, [&](const sSeenCandidate& c) {
    now.candidates.push_back(c);
    return true;
  });
  std::swap(t.choice, now);
  t.mainPlan.valid = false;
}

// The hexes beside a unit of the planning country or of the country whose turn it is, marked in
// one pass over the map. The planners ask every enemy unit at every pass whether it is out of
// reach, and most stand far from the front: this answers as isOutOfReach does (hexes are each
// other's neighbours both ways) without looking round each of them.
class cBesideOwnUnits {
 public:
  // Marking looks at every hex, the plain test at six neighbours of each enemy: the marks are
  // made only for many enemies on a small map.
  cBesideOwnUnits(const cCountryAI& ai, size_t enemies) : ai_(ai) {
    cModel* game = gModel();
    map_ = liveMap();
    if (!map_ || !ai.country || enemies * 12 < map_->hexCount()) {
      map_ = nullptr;
      return;
    }
    const int countryId = ai.country->id;
    const int me = game ? countryIdOf(game->temp.currentCountry) : 0;
    width_ = map_->getWidth();
    const size_t count = static_cast<size_t>(width_) * static_cast<size_t>(map_->getHeight());
    marks_.assign(count, 0);
    // The hexes in their array, row by row: most hold no unit, and a test each is all they cost.
    const sHex* hexes = map_->hexData();
    for (size_t i = 0; i < count && i < map_->hexCount(); ++i) {
      const cUnit* u = hexes[i].unit;
      if (!u || (u->ownerId != countryId && u->ownerId != me)) continue;
      const int c = static_cast<int>(i % static_cast<size_t>(width_)),
                r = static_cast<int>(i / static_cast<size_t>(width_));
      for (int d = 0; d < 6; ++d) {
        int nc = -1, nr = -1;
        if (cMap::neighbourPosition(c, r, d, nc, nr) && map_->isInside(nc, nr)) marks_[indexOf(nc, nr)] = 1;
      }
    }
  }
  // isOutOfReach for a target standing on the map.
  bool outOfReach(const cJednostka& t) const {
    if (!map_) return ai_.isOutOfReach(t);
    return t.aiAttackHexes.empty() && map_->isInside(t.col, t.row) && !marks_[indexOf(t.col, t.row)];
  }

 private:
  const cCountryAI& ai_;
  size_t indexOf(int c, int r) const { return static_cast<size_t>(r) * static_cast<size_t>(width_) + c; }
  cMap* map_ = nullptr;
  int width_ = 0;
  std::vector<uint8_t> marks_;
};

// The kept plan when it still holds (plan set; false when the kept planning gave none), or null
// when the planning must run.
const sKeptPlan* stillHolds(const sKeptPlan* kept) { return kept && kept->valid ? kept : nullptr; }

}  // namespace

// --- the plan record

void sAIAttackPlan::reinit(cUnit* newTarget) {
  target = newTarget;
  column = 0;
  for (int d = 0; d < 6; ++d) {
    withdrawals[d] = {nullptr, 0, 0, 0, 9999};
    approaches[d] = {nullptr, 0, 0, 0, 9999};
  }
}

void sortAttackPlans(std::vector<sAIAttackPlan>& plans) {
  struct sKeyed {
    int column;
    bool city;
    int cost;
    size_t index;
  };
  std::vector<sKeyed> keyed;
  keyed.reserve(plans.size());
  for (size_t i = 0; i < plans.size(); ++i) {
    const sAIAttackPlan& p = plans[i];
    const sHex* h = p.target ? liveHex(p.target->col, p.target->row) : nullptr;
    keyed.push_back({p.column, h && h->city, p.cost, i});
  }
  std::stable_sort(keyed.begin(), keyed.end(), [](const sKeyed& a, const sKeyed& b) {
    if (a.column != b.column) return a.column < b.column;
    if (a.city != b.city) return !a.city && b.city;
    return a.cost > b.cost;
  });
  std::vector<sAIAttackPlan> sorted;
  sorted.reserve(plans.size());
  for (const sKeyed& k : keyed) sorted.push_back(std::move(plans[k.index]));
  plans.swap(sorted);
}

bool compareAttackPlans(const sAIAttackPlan& a, const sAIAttackPlan& b) {
  if (a.column != b.column) return a.column < b.column;
  const sHex* ha = a.target ? liveHex(a.target->col, a.target->row) : nullptr;
  const sHex* hb = b.target ? liveHex(b.target->col, b.target->row) : nullptr;
  const bool ca = ha && ha->city, cb = hb && hb->city;
  if (ca != cb) return !ca && cb;
  return a.cost > b.cost;
}

bool attackPlanAccepted(const sAIAttackPlan& plan, int t0, int t1, int t2) {
  return !(plan.column < t0 && (plan.column < t1 || plan.goodRaids < t2));
}

bool sAIAttackPlan::hasNoCover() const {
  const cCountry* me = countryById(countryId);
  cMap* map = liveMap();
  if (!me || !map || !target) return true;
  const int range = me->aiData.MaxCoveringUnitDistance;
  const int tc = target->col, tr = target->row;
  // Positions are keyed by (column, row): two different hexes are never taken for one.
  std::set<std::pair<int, int>> open, closed;
  open.insert({tc, tr});
  while (!open.empty()) {
    const auto [c, r] = *open.begin();
    open.erase(open.begin());
    closed.insert({c, r});
    if (hexDistance(c, r, tc, tr) > range) continue;
    const sHex* h = map->getHex(c, r);
    if (h->unit && (h->unit->ownerId == countryId || me->isAlliedWith(h->unit->ownerId))) return false;
    for (int d = 0; d < 6; ++d) {
      int nc = -1, nr = -1;
      if (!cMap::neighbourPosition(c, r, d, nc, nr) || !map->isInside(nc, nr)) continue;
      if (open.count({nc, nr}) || closed.count({nc, nr})) continue;
      if (hexDistance(nc, nr, tc, tr) > range) continue;
      open.insert({nc, nr});
    }
  }
  int m = 666;
  for (const sAIMove& a : approaches) m = std::min(m, a.cost);
  return m >= me->aiData.MaxSafeMoveCost;
}

bool sAIAttackPlan::isForbiddenCity() const {
  const cCountry* me = countryById(countryId);
  if (!me || !target) return false;
  const int mode = me->aiData.DoNotAttackCitiesMode;
  if (mode <= 0) return false;
  auto listed = [&](int c, int r) {
    for (const cCity* city : me->aiData.DoNotAttackCities)
      if (city && city->col == c && city->row == r) return true;
    return false;
  };
  if (listed(target->col, target->row)) return true;
  if (mode == 2)
    if (const cJednostka* j = asJednostka(target)) return listed(j->supplySourceCol, j->supplySourceRow);
  return false;
}

namespace {

// The summary line of a plan, handed to out(format, arguments...).
template <class Out>
void summaryLine(const sAIAttackPlan& p, Out&& out) {
  const sHex* h = p.target ? liveHex(p.target->col, p.target->row) : nullptr;
  out(L"Cel=%s Kolumna=%i:1 Miasto=%s Koszt=%i", p.target ? p.target->name : std::wstring(), p.column,
      std::wstring(h && h->city ? L"TAK" : L"NIE"), p.cost);
}

// The lines of a plan's print with the country's display name, each handed to out(format,
// arguments...).
template <class Out>
void planLines(const sAIAttackPlan& p, const std::wstring& countryName, Out&& out) {
  out(L"[AI %s] == Wydruk planu ataku ==", countryName);
  out(L"Cel: %s (%i,%i). KOSZT=%i, KOL=%i:1", p.target ? p.target->name : std::wstring(),
      p.target ? p.target->col : -1, p.target ? p.target->row : -1, p.cost, p.column);
  out(L"Ruchy:");
  for (int d = 0; d < 6; ++d)
    if (const sAIMove& w = p.withdrawals[d]; w.unit)
      out(L"Odejscie %s -> (%i,%i), kier %i, koszt %i", w.unit->name, w.column, w.row, d, w.cost);
  for (int d = 0; d < 6; ++d)
    if (const sAIMove& a = p.approaches[d]; a.unit)
      out(L"Podejscie %s -> (%i,%i), kier %i, koszt %i", a.unit->name, a.column, a.row, d, a.cost);
  auto line = [&](const cUnit* u) {
    const cJednostka* j = asJednostka(u);
    if (j) out(L"%s: sila=%i, level=%i, PA=%i", j->name, j->getStrengthValue(), j->level, j->actionPoints);
  };
  out(L"Własne jednostki zdolne do wspomagającego air-strike'u:");
  for (const cUnit* u : p.supporters) line(u);
  out(L"Wrogie jednostki zdolne do intercepcji air-strike'u:");
  for (const cUnit* u : p.interceptors) line(u);
  out(L"Ilosc dobrych nalotow = %i", p.goodRaids);
  out(L"[AI] == Koniec wydruku planu ataku ==");
}

const auto kToLog = [](std::wstring_view fmt, const auto&... args) { logLine(fmt, args...); };

sPrintedPlan::sAirLine airLineOf(const cUnit* u) {
  sPrintedPlan::sAirLine a;
  a.unit = u;
  if (const cJednostka* j = asJednostka(u)) a = {u, true, j->getStrengthValue(), j->level, j->actionPoints};
  return a;
}

bool sameMove(const sAIMove& a, const sAIMove& b) {
  return a.unit == b.unit && a.column == b.column && a.row == b.row && a.cost == b.cost;
}

// Whether the kept lines print exactly what the plan's print would: the same country, numbers,
// units and names.
bool printsTheSame(const sPrintedPlan& k, const sAIAttackPlan& p) {
  if (!k.valid || k.countryId != p.countryId || k.target != p.target || k.cost != p.cost ||
      k.column != p.column || k.goodRaids != p.goodRaids)
    return false;
  if (p.target && (k.targetCol != p.target->col || k.targetRow != p.target->row)) return false;
  size_t next = 0;
  auto sameName = [&](const cUnit* u) { return next < k.names.size() && k.names[next++] == u->name; };
  if (p.target && !sameName(p.target)) return false;
  for (int d = 0; d < 6; ++d)
    if (!sameMove(k.withdrawals[d], p.withdrawals[d]) ||
        (p.withdrawals[d].unit && !sameName(p.withdrawals[d].unit)))
      return false;
  for (int d = 0; d < 6; ++d)
    if (!sameMove(k.approaches[d], p.approaches[d]) ||
        (p.approaches[d].unit && !sameName(p.approaches[d].unit)))
      return false;
  auto sameAir = [&](const std::vector<sPrintedPlan::sAirLine>& kept, const std::vector<cUnit*>& now) {
    if (kept.size() != now.size()) return false;
    for (size_t i = 0; i < now.size(); ++i) {
      const sPrintedPlan::sAirLine a = airLineOf(now[i]);
      if (a.unit != kept[i].unit || a.printed != kept[i].printed || a.strength != kept[i].strength ||
          a.level != kept[i].level || a.actionPoints != kept[i].actionPoints ||
          (a.printed && !sameName(a.unit)))
        return false;
    }
    return true;
  };
  return sameAir(k.supporters, p.supporters) && sameAir(k.interceptors, p.interceptors) &&
         next == k.names.size();
}

void rememberPrint(sPrintedPlan& k, const sAIAttackPlan& p) {
  k.valid = true;
  k.countryId = p.countryId;
  k.target = p.target;
  k.targetCol = p.target ? p.target->col : 0;
  k.targetRow = p.target ? p.target->row : 0;
  k.cost = p.cost;
  k.column = p.column;
  k.goodRaids = p.goodRaids;
  k.names.clear();
  if (p.target) k.names.push_back(p.target->name);
  for (int d = 0; d < 6; ++d) {
    k.withdrawals[d] = p.withdrawals[d];
    if (p.withdrawals[d].unit) k.names.push_back(p.withdrawals[d].unit->name);
  }
  for (int d = 0; d < 6; ++d) {
    k.approaches[d] = p.approaches[d];
    if (p.approaches[d].unit) k.names.push_back(p.approaches[d].unit->name);
  }
  auto keepAir = [&](std::vector<sPrintedPlan::sAirLine>& kept, const std::vector<cUnit*>& now) {
    kept.clear();
    for (const cUnit* u : now) {
      kept.push_back(airLineOf(u));
      if (kept.back().printed) k.names.push_back(u->name);
    }
  };
  keepAir(k.supporters, p.supporters);
  keepAir(k.interceptors, p.interceptors);
}

// Prints the plan; with kept lines, writes them again when they print the same. The country's
// name is the phase's (plainName), or the plan is printed anew.
void printPlan(const sAIAttackPlan& plan, sPrintedPlan* kept, const cKeptPlans* phase) {
  if (!kept || !phase || !phase->plainName || phase->plainNameOf != plan.countryId) {
    plan.print();
    return;
  }
  // A switched-off log formats nothing, as logLine does.
  if (!consoleLog().isEnabled()) return;
  if (printsTheSame(*kept, plan)) {
    kept->lines.reprint();
    return;
  }
  rememberPrint(*kept, plan);
  kept->lines.clear();
  planLines(plan, *phase->plainName,
            [&](std::wstring_view fmt, const auto&... args) { kept->lines.add(fmt, args...); });
}

// Logs the plan's summary line; with kept lines, writes them again when they print the same.
void printSummary(const sAIAttackPlan& plan, cKeptPlans* kept) {
  if (!kept || !plan.target) {
    plan.logSummary();
    return;
  }
  if (!consoleLog().isEnabled()) return;
  cKeptPlans::sTarget& t = kept->of(plan.target);
  const sHex* h = liveHex(plan.target->col, plan.target->row);
  const bool city = h && h->city;
  for (sPrintedSummary& s : t.summaries)
    if (s.valid && s.column == plan.column && s.cost == plan.cost && s.city == city &&
        s.name == plan.target->name) {
      s.lines.reprint();
      return;
    }
  sPrintedSummary& s = t.summaries[t.nextSummary];
  t.nextSummary = (t.nextSummary + 1) % t.summaries.size();
  s.valid = true;
  s.column = plan.column;
  s.cost = plan.cost;
  s.city = city;
  s.name = plan.target->name;
  s.lines.clear();
  summaryLine(plan, [&](std::wstring_view fmt, const auto&... args) { s.lines.add(fmt, args...); });
}

}  // namespace

void sAIAttackPlan::logSummary() const { summaryLine(*this, kToLog); }

void sAIAttackPlan::print() const {
  const cCountry* me = countryById(countryId);
  planLines(*this, me ? me->getDisplayName() : std::wstring(), kToLog);
}

// --- direction states

void findDirectionStates(int col, int row, sAIMove out[6], int state[6], cRangeCache* ranges) {
  cModel* game = gModel();
  cMap* map = liveMap();
  const int me = game ? countryIdOf(game->temp.currentCountry) : 0;
  sMapPos chosen[6];
  for (int d = 0; d < 6; ++d) {
    state[d] = ADS_CLOSED;
    out[d] = sAIMove{};
    sHex* n = map ? map->getNeighbour(col, row, d) : nullptr;
    if (!n) continue;
    if (!n->unit) {
      state[d] = ADS_FREE;
      continue;
    }
    // The owner first: the type look-up is dear, and most neighbours of a target are not own.
    if (n->unit->category != UC_LAND || n->unit->ownerId != me) continue;
    cJednostka* own = asJednostka(n->unit);
    if (!own) continue;
    sReachableHex away{};
    cJednostkaLadowa* land = ranges ? asLandUnit(own) : nullptr;
    if (land) ranges->computeRange(land);
    // The range cache keeps a land unit's range current, so the choice needs no search of its own.
    if (land ? land->aiChooseWithdrawalHex(col, row, chosen, &away, d)
             : own->aiFindWithdrawalHex(col, row, chosen, &away, d)) {
      state[d] = ADS_WITHDRAW;
      out[d] = {own, away.column, away.row, away.direction, away.cost};
    }
  }
}

// --- the country's passes

void cCountryAI::computeReachableHexes(bool excludeAttacked) {
  cWorkerStep step;
  reachableHexes.clear();
  if (!country) return;
  const int hold = country->aiData.FortLevelToHoldAtAllCost;
  if (rangeCache_) rangeCache_->noteChanges();
  for (cJednostkaLadowa* u : ownLandUnits) {
    const sHex* h = liveHex(u->col, u->row);
    if (!h || h->city || h->fortification >= hold) continue;
    if (excludeAttacked && u->attacked) continue;
    if (rangeCache_)
      rangeCache_->computeRange(u);
    else
      u->computeMovementRange(true);
    for (const sReachableHex& e : u->reachableHexes)
      reachableHexes.push_back({u, e.column, e.row, e.direction, e.cost});
    if (u->actionPoints > 0) reachableHexes.push_back({u, u->col, u->row, 0, 0});
  }
}

void cCountryAI::leaveOutUnitsThatAttacked() {
  std::erase_if(reachableHexes, [](const sAIReachableHex& e) { return e.unit && e.unit->attacked; });
}

bool cCountryAI::makeObviousMove() {
  sMapPos to{-1, -1};
  cJednostkaLadowa* mover = findObviousMove(to);
  return mover && moveTo(mover, to.column, to.row);
}

cJednostkaLadowa* cCountryAI::findObviousMove(sMapPos& to) {
  logLine(L"[AI-RO] SZUKANIE RUCHÓW OCZYWISTYCH");
  cWorkerStep step;
  cMap* map = liveMap();
  if (!map || !country) return nullptr;
  const int me = country->id;
  const int hold = country->aiData.FortLevelToHoldAtAllCost;
  auto atWar = atWarWith(me);
  auto hexAt = [map](int c, int r) { return map->isInside(c, r) ? map->getHex(c, r) : nullptr; };
  // A free railway hex the country is at war with: the step onto it is what is looked for.
  auto enemyRail = [&](const sHex* t) { return t && t->rail && !t->unit && atWar(t->controllerId); };
  // Only a unit with all its points, outside cities and forts held at all cost, with such a hex
  // beside it can make the step: the others' reached hexes are passed over unread.
  auto mayStep = [&](const cJednostkaLadowa* u) {
    const sHex* from = u ? hexAt(u->col, u->row) : nullptr;
    if (!from || from->city || from->fortification >= hold || u->actionPoints != u->startingActionPoints)
      return false;
    for (int d = 0; d < 6; ++d)
      if (enemyRail(map->getNeighbour(u->col, u->row, d))) return true;
    return false;
  };
  cJednostkaLadowa* mover = nullptr;
  const cJednostkaLadowa* last = nullptr;
  bool lastMayStep = false;
  int bestScore = 0;
  for (const sAIReachableHex& e : reachableHexes) {
    cJednostkaLadowa* u = e.unit;
    if (u != last) {
      last = u;
      lastMayStep = mayStep(u);
    }
    if (!lastMayStep || hexDistance(u->col, u->row, e.column, e.row) != 1 ||
        !enemyRail(hexAt(e.column, e.row)))
      continue;
    int score = 1;
    for (int d = 0; d < 6; ++d)
      if (const sHex* n = map->getNeighbour(e.column, e.row, d); n && n->rail) ++score;
    if (score > bestScore || (score == bestScore && rawRandom() % 2 == 1)) {
      bestScore = score;
      mover = u;
      to = {e.column, e.row};
    }
  }
  return mover;
}

void cCountryAI::clearCandidateAttackers() {
  cWorkerStep step;
  for (cJednostkaLadowa* u : enemyLandUnits) u->aiAttackHexes.clear();
  for (cJednostka* u : enemyAirUnits) u->aiAttackHexes.clear();
}

void cCountryAI::collectCandidateAttackers() {
  cWorkerStep step;
  cMap* map = liveMap();
  if (!map || !country) return;
  auto atWar = atWarWith(country->id);
  // The type look-up is dear and the hexes round a unit's range meet the same enemies again.
  const cUnit* last = nullptr;
  cJednostka* lastEnemy = nullptr;
  std::vector<cRangeCache::sCandidate> found;
  // The candidates of one unit's entries [from, to), in their order.
  auto gather = [&](size_t from, size_t to, bool& inWindow) {
    found.clear();
    inWindow = true;
    for (size_t i = from; i < to; ++i) {
      const sAIReachableHex& e = reachableHexes[i];
      const cJednostkaLadowa* u = e.unit;
      if (!u || e.cost >= u->actionPoints) continue;
      for (int d = 0; d < 6; ++d) {
        sHex* n = map->getNeighbour(e.column, e.row, d);
        if (n && !cRangeCache::insideWindow(*u, n->column, n->row)) inWindow = false;
        if (!n || !n->unit || !atWar(n->unit->ownerId)) continue;
        if (n->unit != last) {
          last = n->unit;
          lastEnemy = asJednostka(n->unit);
        }
        if (lastEnemy) found.push_back({lastEnemy, {e.column, e.row, e.movement, e.cost, e.unit}});
      }
    }
  };
  // A unit's entries follow one another. Most ranges are kept from the pass before, with what
  // their hexes' neighbours were: their candidates are kept with them.
  const size_t count = reachableHexes.size();
  for (size_t from = 0; from < count;) {
    const cJednostkaLadowa* u = reachableHexes[from].unit;
    // The run's end, where the kept candidates say it is when it is there.
    size_t to = from + (rangeCache_ && u ? rangeCache_->keptRunLength(u) : 0);
    if (to <= from || to > count || reachableHexes[to - 1].unit != u ||
        (to < count && reachableHexes[to].unit == u)) {
      to = from + 1;
      while (to < count && reachableHexes[to].unit == u) ++to;
    }
    const std::vector<cRangeCache::sCandidate>* kept =
        rangeCache_ && u ? rangeCache_->keptCandidates(u, to - from) : nullptr;
    if (!kept) {
      bool inWindow = false;
      gather(from, to, inWindow);
      if (rangeCache_ && u && inWindow) rangeCache_->keepCandidates(u, to - from, found);
      kept = &found;
    }
    for (const cRangeCache::sCandidate& c : *kept) c.target->aiAttackHexes.push_back(c.hex);
    from = to;
  }
}

void cCountryAI::planAttackWithAdjacentUnits(cUnit* target) { planAttackWithAdjacentUnits(target, nullptr); }

void cCountryAI::planAttackWithAdjacentUnits(cUnit* target, sKeptPlan* kept) {
  cMap* map = liveMap();
  if (!map || !target || !country) return;
  sAIAttackPlan plan;
  if (const sKeptPlan* held = stillHolds(kept)) {
    if (!held->made) return;
    plan = held->plan;
  } else {
    plan.target = target;
    plan.countryId = country->id;
    sAssaultPlan assault;
    startAssault(assault, target);
    for (int d = 0; d < 6 && plan.column < 7; ++d) {
      sHex* n = map->getNeighbour(target->col, target->row, d);
      cJednostkaLadowa* u = n && n->unit ? asLandUnit(n->unit) : nullptr;
      if (!u || u->ownerId != country->id || u->attacked || u->actionPoints <= 0) continue;
      plan.approaches[d] = {u, n->column, n->row, d, 0};
      assault.setAttacker(d, u);
      plan.hasAttackers = true;
      plan.column = assault.computeColumn();
    }
    if (kept) *kept = {true, plan.hasAttackers, plan};
    if (!plan.hasAttackers) return;
  }
  plan.computeAirSupport(this);
  printPlan(plan, keptPlans_ ? &keptPlans_->of(target).adjacent : nullptr, keptPlans_.get());
  attackPlans.push_back(plan);
}

// A target that no own unit can reach and none stands beside gives no plan, and the planners'
// steps for it change nothing (only an own unit beside it has its range searched for a
// withdrawal): it is passed over, so that the enemies far from the front cost nothing at every
// pass.
bool cCountryAI::isOutOfReach(const cJednostka& target) const {
  cModel* game = gModel();
  cMap* map = liveMap();
  if (!target.aiAttackHexes.empty() || !map || !country) return false;
  const int me = game ? countryIdOf(game->temp.currentCountry) : 0;
  for (int d = 0; d < 6; ++d) {
    const sHex* n = map->getNeighbour(target.col, target.row, d);
    if (n && n->unit && (n->unit->ownerId == country->id || n->unit->ownerId == me)) return false;
  }
  return true;
}

void cCountryAI::planMultiDirectionAttacks() {
  cWorkerStep step;
  if (!country) return;
  const cBesideOwnUnits beside(*this, enemyLandUnits.size() + enemyAirUnits.size());
  auto planTarget = [&](cJednostka* target, bool land) {
    cKeptPlans::sTarget* kept = keptPlans_ ? &keptPlans_->of(target) : nullptr;
    if (kept) seeAroundAgain(*keptPlans_, *kept, *target);
    if (land) planAttackWithAdjacentUnits(target, kept ? &kept->adjacentPlan : nullptr);
    sAIMove withdraw[6];
    int state[6];
    findDirectionStates(target->col, target->row, withdraw, state, rangeCache_.get());
    if (kept) seeChoiceAgain(*keptPlans_, *kept, *target, state, withdraw);
    sAIAttackPlan plan;
    if (const sKeptPlan* held = stillHolds(kept ? &kept->mainPlan : nullptr)) {
      if (!held->made) return;
      plan = held->plan;
    } else {
      plan.countryId = country->id;
      plan.reinit(target);
      plan.hasAttackers = false;
      plan.cost = 0;
      sAssaultPlan assault;
      startAssault(assault, target);
      const eTieRule rule = land ? eTieRule::Cheaper : eTieRule::ResetThreshold;
      while (!target->aiAttackHexes.empty()) {
        sReachableHex won{};
        if (!chooseBestCandidate(plan, assault, withdraw, state, rule, &won)) break;
        plan.column = assault.computeColumn();
        std::erase_if(target->aiAttackHexes, [&](const sReachableHex& h) {
          return h.unit == won.unit || (h.column == won.column && h.row == won.row);
        });
        if (plan.column >= 7) break;
      }
      if (kept) kept->mainPlan = {true, plan.hasAttackers, plan};
      if (!plan.hasAttackers) return;
    }
    // An air target gets no air support: its plan starts with none rather than another's.
    if (land) plan.computeAirSupport(this);
    printPlan(plan, kept ? &kept->main : nullptr, keptPlans_.get());
    attackPlans.push_back(plan);
  };
  // Most enemies stand far from the front: the cheapest test comes first (each one only reads).
  auto passedOver = [&](const cJednostka* t) {
    return t->wasAttacked || beside.outOfReach(*t) || !standsOnMap(t);
  };
  for (cJednostkaLadowa* t : std::vector<cJednostkaLadowa*>(enemyLandUnits))
    if (!passedOver(t)) planTarget(t, true);
  for (cJednostka* t : std::vector<cJednostka*>(enemyAirUnits))
    if (!passedOver(t)) planTarget(t, false);
}

void cCountryAI::planOneDirectionAttacks() {
  cWorkerStep step;
  if (!country) return;
  const cBesideOwnUnits beside(*this, enemyLandUnits.size());
  for (cJednostkaLadowa* target : std::vector<cJednostkaLadowa*>(enemyLandUnits)) {
    if (beside.outOfReach(*target) || !standsOnMap(target)) continue;
    cKeptPlans::sTarget* kept = keptPlans_ ? &keptPlans_->of(target) : nullptr;
    if (kept) seeAroundAgain(*keptPlans_, *kept, *target);
    sAIMove withdraw[6];
    int state[6];
    findDirectionStates(target->col, target->row, withdraw, state, rangeCache_.get());
    if (kept) seeChoiceAgain(*keptPlans_, *kept, *target, state, withdraw);
    sAIAttackPlan plan;
    if (const sKeptPlan* held = stillHolds(kept ? &kept->mainPlan : nullptr)) {
      if (!held->made) continue;
      plan = held->plan;
    } else {
      plan.countryId = country->id;
      plan.target = target;
      sAssaultPlan assault;
      startAssault(assault, target);
      chooseBestCandidate(plan, assault, withdraw, state, eTieRule::ResetThreshold, nullptr);
      // The odds of a plan without attackers are never read.
      if (plan.hasAttackers) plan.column = assault.computeColumn();
      if (kept) kept->mainPlan = {true, plan.hasAttackers, plan};
      if (!plan.hasAttackers) continue;
    }
    printPlan(plan, kept ? &kept->main : nullptr, keptPlans_.get());
    plan.computeAirSupport(this);
    attackPlans.push_back(plan);
  }
}

void cCountryAI::keepPlans(bool on) {
  if (!on)
    keptPlans_.reset();
  else if (!keptPlans_)
    keptPlans_ = std::make_unique<cKeptPlans>();
  else
    return;
  if (keptPlans_ && country && !country->translatedName()) {
    keptPlans_->plainName = country->name;
    keptPlans_->plainNameOf = country->id;
  }
}

void cCountryAI::keepRanges(bool on) {
  if (!on)
    rangeCache_.reset();
  else if (!rangeCache_ && country)
    rangeCache_ = std::make_unique<cRangeCache>(country->id);
}

void cCountryAI::multiDirectionAttacks() { attackPhase(true); }
void cCountryAI::oneDirectionAttacks() { attackPhase(false); }

void cCountryAI::landAttacks() {
  if (!country) return;
  // Nothing between the two phases moves a unit, so the second starts from the first's kept
  // ranges instead of searching every unit's range again.
  keepRanges(false);
  keepRanges(true);
  multiDirectionAttacks();
  oneDirectionAttacks();
  keepRanges(false);
}

void cCountryAI::attackPhase(bool multi) {
  if (!country || !gModel() || !liveMap()) return;
  const std::array<int, 3> prefs =
      multi ? country->aiData.MultipleSideAttackPreferences : country->aiData.OneSideAttackPreferences;
  logLine(multi ? L"[AI] ATAKI WIELOKIERUNKOWE" : L"[AI] ATAKI JEDNOKIERUNKOWE");
  // Each pass ends after one attack and searches the ranges again: only those the attack or the
  // moves before it can reach are searched anew.
  const bool ownCache = !rangeCache_;
  if (ownCache) rangeCache_ = std::make_unique<cRangeCache>(country->id);
  // Kept for this phase only: what no step of a phase changes (relations, rules, names) may
  // change between phases.
  keepPlans(false);
  keepPlans(true);
  // Every pass after the first follows a move or an attack, each of which spends action points;
  // the bound only guards against rule constants that make an attack free.
  const int passLimit = 4 * static_cast<int>(ownLandUnits.size()) + 16;
  for (int pass = 0; pass < passLimit && !threadStopRequested(); ++pass) {
    computeReachableHexes(false);
    bool moved = false;
    for (int moves = 0; moves < passLimit; ++moves) {
      sMapPos to{-1, -1};
      cJednostkaLadowa* mover = findObviousMove(to);
      moved = mover != nullptr;
      if (!mover || !moveTo(mover, to.column, to.row)) break;
      buildUnitLists();
      computeReachableHexes(false);
    }
    // When the last look found no move, nothing changed since the hexes were listed: the
    // multi-direction phase only leaves out the units that attacked.
    if (moved)
      computeReachableHexes(multi);
    else if (multi)
      leaveOutUnitsThatAttacked();
    clearCandidateAttackers();
    collectCandidateAttackers();
    attackPlans.clear();
    if (multi)
      planMultiDirectionAttacks();
    else
      planOneDirectionAttacks();
    if (attackPlans.empty()) break;
    sortAttackPlans(attackPlans);
    logLine(multi ? L"================= LISTA ATAKÓW WIELOKIER SORT !!!!============="
                  : L"================= LISTA ATAKÓW JEDN. SORT !!!!=============");
    for (const sAIAttackPlan& p : attackPlans) printSummary(p, keptPlans_.get());
    bool executed = false;
    for (size_t i = attackPlans.size(); i-- > 0;) {
      sAIAttackPlan& plan = attackPlans[i];
      bool skip;
      {
        cWorkerStep step;
        skip = !attackPlanAccepted(plan, prefs[0], prefs[1], prefs[2]) || plan.hasNoCover() ||
               plan.isForbiddenCity();
      }
      if (skip) continue;
      // Read before the attack: the defender may not outlive it.
      const int defender = plan.target ? plan.target->ownerId : 0;
      const bool done = plan.execute(this);
      buildUnitLists();
      if (done) {
        ++record_.attacks;
        record_.attacked.push_back(defender);
        executed = true;
        break;
      }
    }
    // The plans' pointers may name units that died in the attack: none is read again.
    if (!executed) break;
    attackPlans.clear();
  }
  attackPlans.clear();
  keepPlans(false);
  if (ownCache) rangeCache_.reset();
  if (multi) logLine(L"Nie było mozliwosci zrobienia ataku wielokier. na 5:1 lub lepiej, kończe wiec");
}

}  // namespace vh
