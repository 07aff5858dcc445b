#pragma once
// cCountry: one country of the game. The game object owns every country in one vector in
// the order of countries.csv; a country's ID is its position + 1 (0 = none) and the rest of
// the game refers to countries by that ID.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "countries/ai_data.h"
#include "countries/game_consts.h"

namespace plat {
class Texture;
}

namespace vh {

class cTextureSlot;
class cCity;
class cUnit;
class cModel;

enum eAllianceCode : int {
  AL_NONE = 0,
  AL_ALLIES = 1,
  AL_AXIS = 2,
  AL_COMINTERN = 3,
  AL_ALLIES_LEADER = 4,
  AL_AXIS_LEADER = 5,
  AL_COMINTERN_LEADER = 6,
};

enum eOrientation : int {
  OR_FIRM_DEMOCRACY = 0,
  OR_NATIONALIST_REGIME = 1,
  OR_COMMUNIST_REGIME = 2,
  OR_PRO_ALLIED = 3,
  OR_PRO_AXIS = 4,
  OR_PRO_COMMUNIST = 5,
};

enum eZoneOfInfluence : int {
  ZI_NONE = 0,
  ZI_ALLIED = 1,
  ZI_AXIS = 2,
  ZI_COMINTERN = 3,
};

// Technology branches.
enum eTechBranch : int {
  TB_ARTILLERY = 0,
  TB_TANKS = 1,
  TB_LAND_DOCTRINE = 2,
  TB_AIRCRAFT = 3,
  TB_SUBMARINES = 4,
  TB_NAVY = 5,
  TB_NUKES = 6,
};
constexpr int kTechBranches = 7;
constexpr int kUnitNamePatternSlots = 17;
constexpr size_t kCountryNameMax = 100;  // characters, terminator included

class cCountry {
 public:
  cCountry();
  // Takes every field over, the two texture slots included. The army size starts at 0: it is
  // counted again from the units.
  cCountry(cCountry&& other) noexcept;
  cCountry& operator=(cCountry&& other) noexcept;
  cCountry(const cCountry&) = delete;
  cCountry& operator=(const cCountry&) = delete;
  ~cCountry();

  int id = 0;
  bool isActive = true;
  std::wstring name;              // string-base key or plain name; also the flag's and unit sheet's file name
  std::wstring skinsName;         // units skin; equals the name unless set
  int alliance = AL_NONE;         // eAllianceCode
  int orientation = 0;            // eOrientation
  int zoneOfInfluence = ZI_NONE;  // eZoneOfInfluence
  int allianceEntry = 0;          // percent; 100 = has joined
  int politicalStrength = 0;      // 0..100; -1 marks the pseudo-country closing each impulse
  bool finishedTurn = false;
  bool humanControlled = false;  // read through isHumanControlled()
  std::array<int, kTechBranches> techLevels{};
  float socialUnrest = 0.0f;
  std::array<std::unique_ptr<std::wstring>, kUnitNamePatternSlots> unitNamePatterns;
  std::array<float, 3> savedView{0.0f, 0.0f, -100.0f};  // x, y, zoom; zoom -100 = none
  std::unique_ptr<cTextureSlot> unitsSkinTexture;
  // Mutable: a flag its decoder refuses gives way to the next one when it is asked for.
  mutable std::unique_ptr<cTextureSlot> flagTexture;
  // The game's own flag of the country, for a scenario's flag whose decoder refuses it; the
  // refused one kept, so that a control shown with it meanwhile draws nothing, never freed memory.
  mutable std::wstring flagFallback;
  mutable std::unique_ptr<cTextureSlot> refusedFlag;
  std::array<uint32_t, 4> colors{};
  double productionPoints = 0.0;
  int diplomacyPoints = 0;
  int strategicMovePoints = 0;
  int seaTransportPoints = 0;
  int amphibiousPoints = 0;
  int strategicMovePointsMax = 0;
  int seaTransportPointsOnConvoys = 0;
  int amphibiousPointsInUse = 0;
  std::array<int, kTechBranches> techInvestments{};   // branch 2 always -1
  std::array<int, kTechBranches> researchProgress{};  // branch 2 always -1
  std::array<int, 2> diplomacyMapPos{};
  bool doneDelayWarEntry = false;
  bool doneHasteWarEntry = false;
  bool doneParliamentaryElections = false;
  bool doneTurnInOrientation = false;
  bool doneExertPressureAxis = false;
  bool doneExertPressureAllied = false;
  bool doneExertPressureComintern = false;
  float warEconomy = 0.0f;
  int power = 0;            // eCountryPower
  int region = 0;           // eCountryRegion
  int difficultyLevel = 0;  // eDifficultyLevel
  int nuclearBombs = 0;
  int dpGrowthPerMonth = 0;
  std::array<int, 5> doctrineMonths{};
  sCountryAiData aiData;
  int pbemPlayerId = 0;
  float unitUpkeepModifier = 1.0f;
  int armySize = 0;       // computed, not stored
  int armySizeLevel = 0;  // 0..5, computed with the army size
  float winterBattleModifier = 0.0f;
  float winterMoveModifier = 0.0f;
  float mudBattleModifier = 0.0f;
  float mudMoveModifier = 0.0f;
  std::map<const cUnit*, int> spottedEnemies;         // the units seen for the time being, with the level
  std::vector<std::wstring> pendingAirAttackReports;  // airship_attacks.csv, this country defending
  int specialFlags = 0;
  sGameConsts consts;

  // --- names and pictures
  // The localised name (string-base text of name), or name itself. Returned by value.
  std::wstring getDisplayName() const;
  // The string-base text of name, without the lines getDisplayName logs when there is one.
  std::optional<std::wstring> translatedName() const;
  void setName(std::wstring_view text);       // also sets skinsName and reloads the unit sheet
  void setSkinsName(std::wstring_view text);  // reloads the unit sheet
  void loadUnitsSkin(std::wstring_view skin);
  void loadFlagTexture(std::wstring_view scenarioFolder);
  // The flag to draw: the own flag's texture, else the game-wide default flag's.
  plat::Texture* getFlagTexture() const;
  // The pattern of a unit type's slot; "Unknown" for a type without a slot; null when unset.
  const std::wstring* getUnitNamePattern(int unitType) const;
  void setUnitNamePattern(int slot, std::wstring_view text);
  void setSavedView(float x, float y, float zoom) { savedView = {x, y, zoom}; }

  // --- points (not clamped)
  void addDiplomacyPoints(int delta);
  void addProductionPoints(double delta);
  void addStrategicMovePoints(int delta);
  void addSeaTransportPoints(int delta);
  void addAmphibiousPoints(int delta);

  // --- clamped political values (0..100)
  void addAllianceEntry(int delta);
  void addPoliticalStrength(int delta);
  void addSocialUnrest(float delta);
  void setSocialUnrest(float value);

  int getTechLevel(int branch) const;
  void setTechLevel(int branch, int level);

  // --- questions
  // humanControlled, but never for a country without alliance in a play-by-e-mail game.
  bool isHumanControlled() const;
  bool isAtWarWith(int countryId) const;
  bool isAtWarWithAnyone() const;
  bool isBlocRepresented() const;
  // The surrender test: at war, and no city of victory value (other than a resources city)
  // stands on a hex this country both owns and controls. Never for the pseudo-country.
  bool hasLostAllOwnCities() const;
  // The controlled supply city with the most production, else the controlled normal city or
  // port with the most; the first met wins a tie.
  cCity* getLargestSupplyCity() const;
  // The end of every impulse clears the per-turn diplomatic marks (elections stay done).
  void clearTurnDiplomacyFlags();
  // --- the end-of-turn rules of the country, each with the title and body of its report
  // The month's production of the cities the country holds, scaled by civil order, war economy
  // and (for a human player) difficulty.
  void collectProduction(std::wstring& title, std::wstring& body);
  // The month's upkeep of the land and air units, on the map and in the reserve; PP may go
  // below 0. The form without texts makes no report.
  void payUnitUpkeep(std::wstring& title, std::wstring& body);
  void payUnitUpkeep();
  // The month's dice for each researched branch; at the top nuclear level a bomb a month.
  void advanceResearch(std::wstring& title, std::wstring& body);
  // One month off every doctrine counter; a counter run out raises the doctrine level, and a
  // human player is told in a dialog that the worker waits for without the application lock.
  void advanceDoctrine();
  // Carries out a surrender: the country that dealt the largest share of its losses annexes
  // its hexes; its units, ships, commander links and one convoy go; peace with all; inactive.
  void surrender(std::wstring& title, std::wstring& body);
  // The army size (strength of the land units on the map weighted by type) and its upkeep
  // level 0..5 against UpkeepCost/MaximumSupportedSizeOfArmy.
  void updateArmySize();
  // Adds the invasion cost of every land unit aboard the country's amphibious ships to its AIP.
  void countAmphibiousPointsInUse();
  // Sea-transport points free, on convoys and aboard the country's cargo ships.
  int getTotalSeaTransportPoints() const;
  // Units by statistics slot (0..15) and by type (16..31): first on the map or aboard, second
  // in reserve. Types without a slot (the artificial harbour) are not counted.
  void countUnits(std::array<std::pair<int, int>, 32>& out) const;

  // --- air cover (country_air.cpp)
  // The fighters' intercept range of the country (hexes).
  int getFighterInterceptRange() const;
  // Strength of the fighters of the country and its allies within intercept range of the hex.
  int sumInterceptorStrength(int column, int row) const;
  // Enemy fighters in range over land; enemy carriers anywhere over a sea-zone hex; else 0.
  int sumEnemyAirDefence(int column, int row) const;
  // Cover / defence; -1 when the enemy has no defence there.
  float getAirSuperiorityRatio(int column, int row) const;
  // The unit that intercepts an attack on the hex: an own or allied fighter over land, an
  // enemy carrier of the hex's sea zone over water; null when none qualifies.
  cUnit* findBestInterceptor(int column, int row) const;
  int getMonthsToNextDoctrineLevel() const;
  bool isCityInAiList(const cCity* city) const;
  // The spotted levels of every land and air unit as this country sees them (turn start,
  // after loading), and the sea graph's naval visibility for it.
  void recalculateUnitsVisibility();
  // The same after loading a save made in this country's view: the ships' sightings the save
  // kept are counted, not rolled again.
  void restoreUnitsVisibility();
  void recalculateLandAndAirVisibility(cModel& model);
  void removeAiCoordinate(int column, int row);

  // --- whole-country operations of the event script (country_events.cpp)
  // Kills every land unit on the map, then sinks the ships carrying the country's land units.
  void killAllLandUnits();
  void killAllAirUnits();
  void killAllNavalUnits();  // the ships outside the naval reserve
  void unfreezeLandUnits();  // frozen land units get freeze time 0 and fresh action points
  // Frozen land units get the freeze time; unfrozen ones stay so. No fresh action points.
  void setFreezeTimeOfFrozenUnits(int turns);
  // Fleets, ships with what they carry, and the naval reserve go to the new owner; an ID that
  // names no country changes nothing.
  void transferNavalUnitsTo(int newOwnerId);
  // Air units go to the new owner; those on a hex whose controller is at war with it go to the
  // reserve. An ID that names no country changes nothing.
  void transferAirUnitsTo(int newOwnerId);
  // Peace with everybody and no alliance, when at war with anyone: units standing on hexes held
  // by the other side go to the reserve; with releaseHexes occupied hexes go back first.
  void becomeNeutral(bool releaseHexes);

  // --- blocs and orientations
  bool isMemberOfBloc(int code) const;
  bool isAlliedWith(int countryId) const;
  bool hasSimilarOrientation(const cCountry& other) const;
  bool isZoneMatchingOrientation() const;
  int getOrientationAlliance() const;  // 1 Allies, 2 Axis, 3 Comintern; fatal otherwise
  int getAllianceOrder() const;        // 1 Axis, 2 Allies, 3 Comintern, 4 none
  int getDeclareWarRow() const;        // 0..8; fatal for an unknown alliance or orientation
  int getDeclareWarColumn() const;     // 0..5; fatal for an unknown orientation
  // Texts naming the bloc, orientation and zone; second picks the "2" variant of the key.
  void formatAllianceName(std::wstring& out, bool second = false) const;
  void formatOrientationAlliance(std::wstring& out, bool second = false) const;
  void formatOrientation(std::wstring& out, bool second = false) const;
  void formatZoneOfInfluence(std::wstring& out, bool second = false) const;

  // --- automatic convoys
  // The ports the country's convoys may sail from: held by its side and rail-linked to a supply
  // city of its own or of its bloc leader.
  void collectConvoySources(std::vector<cCity*>& out) const;
  // The next port that should receive a convoy; null when none. Rail groups holding a city of
  // passedOver are not considered.
  cCity* pickConvoyDestination(const std::vector<cCity*>& sources,
                               const std::vector<const cCity*>& passedOver = {}) const;
  void planAutomaticConvoys();

  // Joins bloc code (1..3) as a member; own wars spread to the bloc, the leader's to this country.
  void joinAlliance(int code);
  // War both ways with every country of the bloc of code (1..6).
  void declareWarOnAlliance(int code);
  // Moves the orientation one step toward the initiator's after a successful coup.
  void shiftOrientationAfterCoup(int initiatorOrientation);
};

// The units of the list that the country owns, appended in list order.
template <class T>
void collectCountryUnits(std::vector<T*>& out, const std::vector<std::unique_ptr<T>>& list, int countryId) {
  for (const auto& u : list)
    if (u && u->ownerId == countryId) out.push_back(u.get());
}

// The slot of countUnits's table that counts a unit type (16..31); -1 for a type without one.
int unitCountSlotOfType(int type);

// The highest level of a technology branch and of the land-warfare doctrine that the tables
// indexed by level (the air-range multipliers, the doctrine counters) hold.
inline constexpr int kMaxTechLevel = 5;

// Bloc helpers on plain codes.
inline int allianceBloc(int code) {
  return code >= 4 && code <= 6 ? code - 3 : (code >= 1 && code <= 3 ? code : 0);
}
inline bool isLeaderCode(int code) { return code >= 4 && code <= 6; }
// Orientation group: 1 Allies {0, 3}, 2 Axis {1, 4}, 3 Comintern {2, 5}; 0 for anything else.
inline int orientationBloc(int o) { return o >= 0 && o <= 5 ? o % 3 + 1 : 0; }

}  // namespace vh
