/*
 * Implements what a country knows and does: its names and textures, its point stocks, its standing
 * in blocs, and the wars it declares or inherits. Other countries, cities and relations are
 * reached through gModel(), which may be null. Alliance codes and orientations are mostly compared
 * after reduction to a bloc number, where 0 means no bloc. Wars live in the model's relations
 * matrix and are set in both directions together. Names become parts of file paths, so they are
 * checked before a skin or flag is loaded.
 */
#include "countries/country.h"

#include <algorithm>
#include <utility>

#include "base/fatal.h"
#include "base/format.h"
#include "base/game_limits.h"
#include "base/helpers.h"
#include "base/log.h"
#include "base/paths.h"
#include "base/settings.h"
#include "base/text.h"
#include "countries/relations.h"
#include "countries/texts.h"
#include "gui/texture_slot.h"
#include "platform/graphics.h"
#include "world/city.h"
#include "world/model.h"
#include "world/panel_view.h"

namespace vh {

namespace {

// Longer names are cut without notice to kCountryNameMax - 1 characters.
std::wstring limitName(std::wstring_view text) {
  return std::wstring(text.substr(0, std::min(text.size(), kCountryNameMax - 1)));
}

void refreshInfoPanel() { refreshPanel(PANEL_INFO); }

std::wstring currentUnitsSkin() { return settings().unitsSkin; }

cTextureSlot* defaultFlagSlot() { return &globalTextureSlot(kSlotUnknownFlag); }

// A country name that becomes a file name must be a safe single component.
bool nameUsableInPath(const std::wstring& name) {
  std::wstring reason;
  if (isSafeName(name, &reason)) return true;
  logLine(L"Country name \"%s\" refused as a file name: %s", excerpt(name), reason);
  return false;
}

// A bloc's name from the string base (its "2" form when second), otherKey for no bloc.
std::wstring blocText(int bloc, const wchar_t* otherKey, bool second) {
  const wchar_t* key;
  switch (bloc) {
    case 1:
      key = L"allies";
      break;
    case 2:
      key = L"axis";
      break;
    case 3:
      key = L"comintern";
      break;
    default:
      key = otherKey;
      break;
  }
  // The suffix goes on the fallback key as well: bloc 2 gives "axis2", and no bloc can give
  // "neutral_countries2".
  return stringBaseText(std::wstring(key) + (second ? L"2" : L""));
}

}  // namespace

cCountry::cCountry() = default;

// A country built by moving starts with army size 0, whereas the defaulted move assignment carries
// the value over.
cCountry::cCountry(cCountry&& o) noexcept {
  *this = std::move(o);
  armySize = 0;
}

cCountry& cCountry::operator=(cCountry&&) noexcept = default;

cCountry::~cCountry() = default;

// The name goes through code page 1252 and back, cut to 259 bytes, so the lookup key holds only
// characters that page can express. The result is empty when the string base has no such text.
std::optional<std::wstring> cCountry::translatedName() const {
  std::string key8 = toCp1252(name);
  if (key8.size() > 259) key8.resize(259);
  return findStringBaseText(fromCp1252(key8));
}

std::wstring cCountry::getDisplayName() const {
  std::optional<std::wstring> text = translatedName();
  if (!text) return name;
  logLine(L"TESTTESTTEST");
  logLine(*text);
  logLine(L"TESTTESTTEST 2");
  return *text;
}

// Overwrites the skins name too, so a different skins name has to be set after this call.
void cCountry::setName(std::wstring_view text) {
  name = limitName(text);
  skinsName = name;
  loadUnitsSkin(currentUnitsSkin());
}

void cCountry::setSkinsName(std::wstring_view text) {
  skinsName = limitName(text);
  loadUnitsSkin(currentUnitsSkin());
}

// The old texture is dropped first, so each early return leaves the country without a skin texture
// of its own.
void cCountry::loadUnitsSkin(std::wstring_view skin) {
  unitsSkinTexture.reset();
  if (skin.empty() || !nameUsableInPath(name) || !isSafeName(skin)) return;
  std::wstring path = wformat(L"data\\gfx\\[UnitsSkin]%s\\units_%s.png", std::wstring(skin), name);
  if (!fileExists(path)) return;
  auto slot = std::make_unique<cTextureSlot>();
  // Where textures can be at most 1024 wide, 1 is passed instead of 3.
  int mips = plat::maxTextureWidth() <= 1024 ? 1 : 3;
  // A zero result alone is not enough, the texture must exist too. The slot is handed over only
  // after both tests, so unitsSkinTexture is either null or filled.
  if (slot->load(path.c_str(), 1, mips) != 0 || !slot->texture) return;
  unitsSkinTexture = std::move(slot);
}

// Tries the scenario's flag before the general one and keeps the first that loads. A scenario
// folder that is not a safe name leaves the general flag as the only candidate. With neither
// loaded, getFlagTexture shows the unknown flag.
void cCountry::loadFlagTexture(std::wstring_view scenarioFolder) {
  flagTexture.reset();
  flagFallback.clear();
  if (!nameUsableInPath(name)) return;
  std::wstring candidates[2];
  int n = 0;
  if (isSafeName(scenarioFolder))
    candidates[n++] = wformat(L"data\\scenarios\\%s\\Flags\\%s.png", std::wstring(scenarioFolder), name);
  candidates[n++] = wformat(L"data\\gfx\\Flags\\%s.png", name);
  for (int i = 0; i < n; ++i) {
    if (!fileExists(candidates[i])) continue;
    auto slot = std::make_unique<cTextureSlot>();
    if (slot->load(candidates[i].c_str(), 1, 1, limits::kLargestFlagSide) == 0 && slot->texture) {
      flagTexture = std::move(slot);
      // Remembers the general flag for the case that the scenario's flag loads here but is refused
      // later by its decoder. When the general flag itself was loaded, i + 1 equals n and no
      // fallback is kept.
      if (i + 1 < n && fileExists(candidates[i + 1])) flagFallback = candidates[i + 1];
      return;
    }
  }
}

// Although const, this may replace flagTexture, flagFallback and refusedFlag, so two calls can
// return different textures.
plat::Texture* cCountry::getFlagTexture() const {
  // A flag refused by its decoder, after its texture was made, gives way as one refused from its
  // header does: to the game's own flag of the country, else the unknown flag.
  if (flagTexture && plat::pictureState(flagTexture->texture.get()) == plat::ePictureState::kRefused) {
    if (flagFallback.empty()) return defaultFlagSlot()->texture.get();
    auto next = std::make_unique<cTextureSlot>();
    // The exchange empties flagFallback, so the replacement is tried once. If it is refused as
    // well, the next call takes the branch above and returns the unknown flag.
    next->load(std::exchange(flagFallback, std::wstring()).c_str(), 1, 1, limits::kLargestFlagSide);
    // The refused slot is kept in refusedFlag, not destroyed, so a raw texture pointer returned by
    // an earlier call does not dangle.
    refusedFlag = std::exchange(flagTexture, next->texture ? std::move(next) : nullptr);
  }
  return flagTexture ? flagTexture->texture.get() : defaultFlagSlot()->texture.get();
}

// Packs the scattered unit types into slots 0 to 16: 0-6 stay, 20-22 become 7-9, 40-45 become
// 10-15 and 60 becomes 16, so type 42 reads slot 12. Other types give "Unknown", but a known type
// whose pattern was not set gives null.
const std::wstring* cCountry::getUnitNamePattern(int unitType) const {
  static const std::wstring unknown = L"Unknown";
  int slot = -1;
  if (unitType >= 0 && unitType <= 6)
    slot = unitType;
  else if (unitType >= 20 && unitType <= 22)
    slot = unitType - 13;
  else if (unitType >= 40 && unitType <= 45)
    slot = unitType - 30;
  else if (unitType == 60)
    slot = 16;
  if (slot < 0) return &unknown;
  return unitNamePatterns[slot].get();
}

// Takes the packed slot, not the unit type that getUnitNamePattern takes. A slot out of range is
// ignored.
void cCountry::setUnitNamePattern(int slot, std::wstring_view text) {
  if (slot < 0 || slot >= kUnitNamePatternSlots) return;
  unitNamePatterns[slot] = std::make_unique<std::wstring>(text);
}

// This and the four adders below set no limits: a negative delta larger than the stock leaves it
// below zero. The panel is refreshed after the change so that it can show the new figure.
void cCountry::addDiplomacyPoints(int delta) {
  diplomacyPoints += delta;
  refreshInfoPanel();
}
void cCountry::addProductionPoints(double delta) {
  productionPoints += delta;
  refreshInfoPanel();
}
void cCountry::addStrategicMovePoints(int delta) {
  strategicMovePoints += delta;
  refreshInfoPanel();
}
void cCountry::addSeaTransportPoints(int delta) {
  seaTransportPoints += delta;
  refreshInfoPanel();
}
void cCountry::addAmphibiousPoints(int delta) {
  amphibiousPoints += delta;
  refreshInfoPanel();
}

// Held within 0 to 100: 90 plus 25 gives 100.
void cCountry::addAllianceEntry(int delta) { allianceEntry = std::clamp(allianceEntry + delta, 0, 100); }

// The clamp cannot yield -1, the value hasLostAllOwnCities singles out: adding 0 to -1 already
// gives 0.
void cCountry::addPoliticalStrength(int delta) {
  politicalStrength = std::clamp(politicalStrength + delta, 0, 100);
}

void cCountry::addSocialUnrest(float delta) { setSocialUnrest(socialUnrest + delta); }

void cCountry::setSocialUnrest(float value) {
  // Written as a negated test because each comparison with NaN is false; "value <= 0" would let
  // NaN through.
  if (!(value > 0.0f)) value = 0.0f;  // NaN counts as 0 too
  if (value >= 100.0f) value = 100.0f;
  socialUnrest = value;
}

// An unknown branch gives 0, which callers cannot tell from a real level 0.
int cCountry::getTechLevel(int branch) const {
  return branch >= 0 && branch < kTechBranches ? techLevels[branch] : 0;
}

void cCountry::setTechLevel(int branch, int level) {
  // The levels index the rule tables: one outside them is refused where it enters, as the
  // countries reader refuses it.
  if (level < 0 || level > kMaxTechLevel) {
    logLine(L"Technology level %i of branch %i refused for %s (0 to %i)", level, branch, name, kMaxTechLevel);
    return;
  }
  if (branch >= 0 && branch < kTechBranches) techLevels[branch] = level;
}

// In a play-by-email game a country without an alliance counts as not human, whatever its flag
// says. The flag itself is not changed.
bool cCountry::isHumanControlled() const {
  cModel* g = gModel();
  if (g && g->playByEmail && alliance == AL_NONE) return false;
  return humanControlled;
}

bool cCountry::isAtWarWith(int countryId) const {
  cModel* g = gModel();
  return g && g->relations.isAtWar(id, countryId);
}

bool cCountry::isAtWarWithAnyone() const {
  cModel* g = gModel();
  if (!g) return false;
  // Before the relations are read the matrix is empty and nobody is at war.
  if (id < 1 || id > g->relations.count()) return false;
  // An ID must be covered by both the country list and the matrix, so the smaller count bounds the
  // loop: 5 countries and a matrix of 3 check IDs 1 to 3.
  int n = std::min(g->countryCount(), g->relations.count());
  for (int i = 1; i <= n; ++i)
    if (g->relations.isAtWar(id, i)) return true;
  return false;
}

bool cCountry::isBlocRepresented() const {
  if (alliance == AL_NONE) return false;
  cModel* g = gModel();
  if (!g) return true;
  for (const auto& c : g->countries)
    if (allianceBloc(c->alliance) == allianceBloc(alliance)) return true;
  return false;
}

// Only a city that the country both owns and controls, with victory points and not of the
// resources type, prevents the loss; conquered cities do not count. A country at peace, or with
// political strength -1, has not lost.
bool cCountry::hasLostAllOwnCities() const {
  if (politicalStrength == -1 || !isAtWarWithAnyone()) return false;
  // Needs no null test, since isAtWarWithAnyone has already answered false when there is no model.
  cModel* g = gModel();
  for (const cCity* c : pointers(g->cities))
    if (c->type != CT_RESOURCES && c->victoryPoints > 0 && c->getOwnerId() == id &&
        c->getControllerId() == id)
      return false;
  return true;
}

// Any controlled supply city beats any ordinary one, whatever their sizes: a supply city with 2
// production points wins over a normal city with 9. Within each kind the first of equals stays.
// Null when the country controls no city of these types.
cCity* cCountry::getLargestSupplyCity() const {
  cModel* g = gModel();
  if (!g) return nullptr;
  cCity* supply = nullptr;
  cCity* other = nullptr;
  for (cCity* c : pointers(g->cities)) {
    if (c->getControllerId() != id) continue;
    if (c->type == CT_SUPPLY || c->type == CT_SUPPLY_PORT) {
      if (!supply || c->productionPoints > supply->productionPoints) supply = c;
    } else if (c->type == CT_NORMAL || c->type == CT_PORT) {
      if (!other || c->productionPoints > other->productionPoints) other = c;
    }
  }
  return supply ? supply : other;
}

void cCountry::clearTurnDiplomacyFlags() {
  doneDelayWarEntry = doneHasteWarEntry = doneTurnInOrientation = false;
  doneExertPressureAllied = doneExertPressureAxis = doneExertPressureComintern = false;
}

// The table is indexed by the current level, so level 2 reads doctrineMonths[2]. At the top level
// there is no next one and the answer is -1.
int cCountry::getMonthsToNextDoctrineLevel() const {
  int level = techLevels[TB_LAND_DOCTRINE];  // 0..5, checked by the countries reader
  if (level >= kMaxTechLevel) return -1;
  return doctrineMonths[level];
}

bool cCountry::isCityInAiList(const cCity* city) const {
  const auto& v = aiData.ExtraCitiesToGarrison;
  return std::find(v.begin(), v.end(), city) != v.end();
}

// The list holds city pointers, so each city's place is asked of the game's access functions;
// without a position function nothing is removed. Only the first match goes, and the return is
// needed because erase invalidates the iterator.
void cCountry::removeAiCoordinate(int column, int row) {
  auto& v = aiData.DoNotAttackCities;
  for (auto it = v.begin(); it != v.end(); ++it) {
    const sAiCityAccess& cities = gameAiCityAccess();
    if (cities.position && cities.position(*it) == std::make_pair(column, row)) {
      v.erase(it);
      return;
    }
  }
}

// ---------------------------------------------------------------- blocs and orientations

bool cCountry::isMemberOfBloc(int code) const {
  if (alliance == AL_NONE) return false;
  // Bloc 0 is ruled out first, or two codes without a bloc would match each other.
  return allianceBloc(alliance) != 0 && allianceBloc(alliance) == allianceBloc(code);
}

bool cCountry::isAlliedWith(int countryId) const {
  if (countryId <= 0) {
    logLine(L"ERROR: Country ID parameter was 0 while checking alliance!");
    return false;
  }
  // The country's own ID is answered before the bloc comparison, which would deny that a country
  // without an alliance is on its own side.
  if (countryId == id) return alliance == AL_NONE || allianceBloc(alliance) != 0;
  cModel* g = gModel();
  cCountry* other = g ? g->country(countryId) : nullptr;
  if (!other) return false;
  int a = allianceBloc(alliance), b = allianceBloc(other->alliance);
  return a != 0 && a == b;
}

bool cCountry::hasSimilarOrientation(const cCountry& other) const {
  int a = orientationBloc(orientation);
  return a != 0 && a == orientationBloc(other.orientation);
}

bool cCountry::isZoneMatchingOrientation() const {
  int b = orientationBloc(orientation);
  return b != 0 && zoneOfInfluence == b;
}

// Callers need an orientation that belongs to a bloc; any other ends the program.
int cCountry::getOrientationAlliance() const {
  int b = orientationBloc(orientation);
  if (b == 0) fatalExit(1, stringBaseText(L"error_in_returning_target_alliance:_orientation_not_specified"));
  return b;
}

// The order differs from the bloc numbers: blocs 2, 1 and 3 rank 1, 2 and 3, and everything else
// gets 4.
int cCountry::getAllianceOrder() const {
  switch (allianceBloc(alliance)) {
    case 2:
      return 1;
    case 1:
      return 2;
    case 3:
      return 3;
    default:
      return 4;
  }
}

// Alliances 6 down to 1 take rows 0 to 5, that is 6 minus the code. Alliance 0 is split by
// orientation bloc into rows 6 to 8, that is 9 minus the bloc, so bloc 2 gives row 7. Other values
// end the program.
int cCountry::getDeclareWarRow() const {
  switch (alliance) {
    case 6:
      return 0;
    case 5:
      return 1;
    case 4:
      return 2;
    case 3:
      return 3;
    case 2:
      return 4;
    case 1:
      return 5;
    case 0:
      switch (orientationBloc(orientation)) {
        case 3:
          return 6;
        case 2:
          return 7;
        case 1:
          return 8;
        default:
          fatalExit(1, stringBaseText(L"error_in_returning_row_for_declare_war_table:_unknown_orientation"));
      }
    default:
      fatalExit(-1, stringBaseText(L"error_in_returning_row_for_declare_war_table:_unknown_alliance"));
  }
}

// Unlike the rows, only alliances 4 to 6 have columns of their own. All others go by orientation
// bloc, as 6 minus the bloc, so alliance 2 with orientation bloc 3 uses row 4 but column 3.
int cCountry::getDeclareWarColumn() const {
  switch (alliance) {
    case 6:
      return 0;
    case 5:
      return 1;
    case 4:
      return 2;
    default:
      switch (orientationBloc(orientation)) {
        case 3:
          return 3;
        case 2:
          return 4;
        case 1:
          return 5;
        default:
          fatalExit(1,
                    stringBaseText(L"error_in_returning_column_for_declare_war_table:_unknown_orientation"));
      }
  }
}

void cCountry::formatAllianceName(std::wstring& out, bool second) const {
  out = blocText(allianceBloc(alliance), L"neutral_countries", second);
}

void cCountry::formatOrientationAlliance(std::wstring& out, bool second) const {
  out = blocText(orientationBloc(orientation), L"hey,_error!", second);
}

// An unknown orientation leaves out as the caller passed it. Values 3 to 5 use fixed words instead
// of the string base.
void cCountry::formatOrientation(std::wstring& out, bool second) const {
  switch (orientation) {
    case 0:
      out = stringBaseText(second ? L"firm_democracy2" : L"firm_democracy");
      break;
    case 1:
      out = stringBaseText(second ? L"nationalist_regime2" : L"nationalist_regime");
      break;
    case 2:
      out = stringBaseText(second ? L"communist_regime2" : L"communist_regime");
      break;
    case 3:
      out = second ? L"Pro-allied" : L"pro-allied";
      break;
    case 4:
      out = second ? L"Pro-axis" : L"pro-axis";
      break;
    case 5:
      out = second ? L"Pro-communist" : L"pro-communist";
      break;
    default:
      break;
  }
}

void cCountry::formatZoneOfInfluence(std::wstring& out, bool second) const {
  const wchar_t* key;
  switch (zoneOfInfluence) {
    case 0:
      key = L"none";
      break;
    case 1:
      key = L"allied";
      break;
    case 2:
      key = L"axis";
      break;
    case 3:
      key = L"comintern";
      break;
    default:
      // The caller's text stays unchanged for an unknown zone.
      return;
  }
  out = stringBaseText(std::wstring(key) + (second ? L"2" : L""));
}

// Repeated coups move the target step by step: under initiator 1, orientation 0 becomes 3, then 4,
// then 1, where the -1 on the diagonal stops it. Values outside 0 to 5 change nothing, which keeps
// the table index in range.
void cCountry::shiftOrientationAfterCoup(int initiatorOrientation) {
  // Row: the initiator's orientation; column: the target's before; -1 keeps it.
  static const int table[6][6] = {
      {-1, 4, 5, 0, 3, 3}, {3, -1, 5, 4, 1, 4}, {3, 4, -1, 5, 5, 2},
      {3, 4, 5, -1, 3, 3}, {3, 4, 5, 4, -1, 4}, {3, 4, 5, 5, 5, -1},
  };
  if (initiatorOrientation < 0 || initiatorOrientation > 5 || orientation < 0 || orientation > 5) return;
  int after = table[initiatorOrientation][orientation];
  if (after >= 0) orientation = after;
}

void cCountry::declareWarOnAlliance(int code) {
  cModel* g = gModel();
  if (!g) return;
  logLine(formatStringBase(L"%s_is_now_at_war_with_alliance_%i._wars_are_declared:", name, code));
  for (const auto& other : g->countries) {
    if (other->alliance == AL_NONE || !other->isMemberOfBloc(code)) continue;
    // Both directions are set because isAtWarWithAnyone asks only from its own country's side;
    // each party must find the war under its own ID.
    g->relations.setWar(id, other->id, true);
    g->relations.setWar(other->id, id, true);
    std::wstring otherName = other->getDisplayName();
    logLine(L"%s - %s", name, otherName);
    logLine(L"%s - %s", otherName, name);
  }
}

// Expects a plain member code, whose leader carries code + 3: joining alliance 2 needs a country
// with alliance 5, and without one the program ends. The country's own fields are set even when
// there is no model.
void cCountry::joinAlliance(int code) {
  cModel* g = gModel();
  allianceEntry = 100;
  alliance = code;
  logLine(formatStringBase(L"%s_is_joining_alliance_%i", name, code));
  if (!g) return;
  cCountry* leader = nullptr;
  for (const auto& c : g->countries)
    if (c->alliance == code + 3) leader = c.get();
  if (!leader)
    fatalExit(1,
              formatStringBase(L"cannot_find_leader_for_alliance_%i_while_trying_to_add_%s_to_that_alliance",
                               code + 3, name));
  cRelationsMatrix& rel = g->relations;
  // First pass: the newcomer's wars spread to the members and the leader. The newcomer already has
  // the new code and is visited too, but for it the two war tests contradict each other.
  for (const auto& m : g->countries) {
    if (m->alliance != code && m->alliance != code + 3) continue;
    for (const auto& x : g->countries) {
      if (rel.isAtWar(id, x->id) && !rel.isAtWar(m->id, x->id)) {
        logLine(L"own war %s-%s causes war %s-%s", name, x->getDisplayName(), m->getDisplayName(),
                x->getDisplayName());
        rel.setWar(m->id, x->id, true);
        rel.setWar(x->id, m->id, true);
      }
    }
  }
  // Second pass: the newcomer takes over the leader's wars, but not those only another member has.
  // If it is at war with 7 and the leader with 9, both end up at war with 7 and 9. Run first, this
  // pass would let the other one spread the leader's wars to every member.
  for (const auto& x : g->countries) {
    if (rel.isAtWar(leader->id, x->id) && !rel.isAtWar(id, x->id)) {
      logLine(L"leader's war %s-%s causes war %s-%s", leader->getDisplayName(), x->getDisplayName(), name,
              x->getDisplayName());
      rel.setWar(id, x->id, true);
      rel.setWar(x->id, id, true);
    }
  }
}

}  // namespace vh
