/*
 * Builds small games in memory for tests and steers the global state they depend on: the current
 * game, the string base, the queued random draws and the writer's read-back switch. Constructing a
 * World sets all four and destroying it sets them again, so two Worlds alive at once would disturb
 * each other. Country rows go in before any war is set, because adding them resets the relations
 * matrix. The dice helpers turn wanted results into raw draws for the generator, and the echo
 * texts let a test read which arguments a message was formatted with.
 */
#include "countries/world.h"
#include "test_paths.h"

#include "base/random.h"
#include "base/string_base.h"
#include "game/save_writer.h"

namespace vhtest {

// Each world starts from an empty string base, whatever an earlier test loaded: a missing key
// shows as the key itself, which the tests compare against.
World::World() {
  // A game made in memory, of no installed scenario: its saves are not read back by the loader
  // (the tests of whole games, and of the game limits, prove that).
  vh::cSaveGameWriter::readsSavesBack() = false;
  vh::stringBase().clear();
  resetLog(dir);
  game = std::make_unique<vh::cGra>();
  // The global gets a raw pointer while the unique_ptr keeps ownership, so the game must stay
  // alive for as long as it is set here.
  vh::setGame(game.get());
  static_cast<void>(
      game->consts.load(std::filesystem::path(vhtest::sourceDir()) / "data" / "scenarios" / "Sample1939"));
  // Draws queued by an earlier test would otherwise be used up by this one's first dice.
  vh::clearQueuedRandomDraws();
}

World::~World() {
  vh::cSaveGameWriter::readsSavesBack() = true;
  vh::stringBase().clear();
  vh::clearQueuedRandomDraws();
  // Members are destroyed after this body, so the global stops pointing at the game before the
  // game is freed.
  vh::setGame(nullptr);
}

void World::add(const std::vector<CountryRow>& rows) {
  for (const CountryRow& s : rows) {
    auto c = std::make_unique<vh::cCountry>();
    // The ID is taken from the count before the push, so rows get 1, 2, 3 in their order; the
    // NineCountries enum relies on this.
    c->id = game->countryCount() + 1;
    c->name = s.name;
    c->skinsName = s.name;
    c->alliance = s.alliance;
    c->orientation = s.orientation;
    c->zoneOfInfluence = s.zone;
    // A row with an alliance starts at an entry of 100, a neutral one at 50: Britannia (alliance
    // 4) gets 100, Suecia (alliance 0) gets 50.
    c->allianceEntry = s.alliance != 0 ? 100 : 50;
    c->politicalStrength = s.politicalStrength;
    c->diplomacyPoints = s.dp;
    // The country gets its own copy, so a later change to the global record does not reach it.
    c->consts = game->consts;
    game->countries.push_back(std::move(c));
  }
  // The matrix is sized once the last row is in. A second call to add therefore also wipes the
  // wars set before it.
  game->relations.reset(game->countryCount());
}

// One setWar call covers one direction of the pair, so both are written to make the war mutual.
void World::setWarBoth(int a, int b) {
  game->relations.setWar(a, b, true);
  game->relations.setWar(b, a, true);
}

// Works before add as well as after it: countries added later copy the global record, and those
// already there are written here.
void World::setConst(const char* name, const char* value) {
  game->consts.setByName(name, value);
  for (auto& c : game->countries) c->consts.setByName(name, value);
}

void World::setCountryConst(int id, const char* name, const char* value) {
  game->country(id)->consts.setByName(name, value);
}

// Tries the raw draws from 0 upwards and returns the first that lands on v, or -1 when none does,
// as for a v outside a to b. For a = 0, b = 2, v = 1 that is 16384: 16384 / 32767 * 2 is just over
// 1 and is cut to 1, while 16383 still gives 0. The value 2 needs draw 32767, where x is exactly
// 1.
int drawFor(int a, int b, int v) {
  for (int r = 0; r <= vh::kRandMax; ++r) {
    float x = static_cast<float>(r) / 32767.0f;
    if (a + static_cast<int>(x * static_cast<float>(b - a)) == v) return r;
  }
  return -1;
}

// Each draw is worked out for this one range, so the code under test must ask for the same a and
// b. Draw 16384, queued as the 1 of 0 to 2, would come out as 50 from a range of 0 to 100.
void queueDice(int a, int b, const std::vector<int>& values) {
  std::vector<int> draws;
  for (int v : values) draws.push_back(drawFor(a, b, v));
  vh::queueRandomDraws(draws);
}

void loadEchoTexts(const TempDir& dir) {
  // The conversions must match the number, order and types of the arguments the countries code
  // passes for the key.
  static const std::pair<const char*, const char*> kKeys[] = {
      {"diplomacy_not_enough_dp", "%i,%i"},
      {"diplomacy_country_already_in_alliance", "%s"},
      {"diplomacy_attempt_to_keep_away_from_joining_alliance", "%i"},
      {"diplomacy_country_delay_alliance_entry", "%s,%i,%i"},
      {"diplomacy_attempt_to_bring_closer_to_alliance", "%i"},
      {"diplomacy_haste_war_entry_country_increase_alliance_entry", "%s,%i,%i"},
      {"diplomacy_haste_war_entry_country_join_alliance", "%s,%s"},
      {"diplomacy_elections_in_country_orientation_changed_to_pro_allied_alliance_entry_dropped", "%s,%i,%i"},
      {"diplomacy_elections_in_country_orientation_changed_to_pro_allied", "%s"},
      {"diplomacy_elections_in_country_orientation_changed_to_pro_axis_alliance_entry_dropped", "%s,%i,%i"},
      {"diplomacy_elections_in_country_orientation_changed_to_pro_axis_report_bug", "%s"},
      {"diplomacy_elections_in_country_orientation_changed_to_pro_communist_alliance_entry_dropped",
       "%s,%i,%i"},
      {"diplomacy_elections_in_country_orientation_changed_to_pro_communist_report_bug", "%s"},
      {"diplomacy_elections_in_country_country_becomes_orientation", "%s,%s,%s"},
      {"diplomacy_change_orientation_to_pro_allied", "%s,%.1f,%.1f"},
      {"diplomacy_change_orientation_to_pro_axis", "%s,%.1f,%.1f"},
      {"diplomacy_change_orientation_to_pro_communist", "%s,%.1f,%.1f"},
      {"diplomacy_change_orientation_to_firm_democracy", "%s,%.1f,%.1f"},
      {"diplomacy_change_orientation_to_nationalist_regime", "%s,%.1f,%.1f"},
      {"diplomacy_change_orientation_to_communist_regime", "%s,%.1f,%.1f"},
      {"diplomacy_change_orientation_to_other_then_pro_orientation", "%s,%s,%.1f,%.1f,%i,%i"},
      {"diplomacy_can_declare_war_already_war_with_country", "%s"},
      {"diplomacy_can_declare_war_country_is_member_of_alliance_declare_war_on_leader", "%s"},
      {"diplomacy_can_declare_war_on_country_social_unrest_increase", "%s,%i,%i"},
      {"diplomacy_can_declare_war_on_country_social_unrest_increase_country_join_alliance", "%s,%i,%i,%s,%s"},
      {"diplomacy_can_extern_pressure_country_already_in_alliance", "%s"},
      {"diplomacy_can_exert_pressure_only_once_per_turn_note_allies", "%s"},
      {"diplomacy_can_exert_pressure_only_once_per_turn_note_axis", "%s"},
      {"diplomacy_can_exert_pressure_only_once_per_turn_note_comintern", "%s"},
      {"diplomacy_can_exert_pressure_hasten_alliance_entry_of_country_cost", "%s,%i"},
      {"diplomacy_can_exert_pressure_decrease_alliance_entry_of_country_cost_chance", "%s,%i,%i"},
      {"diplomacy_exert_pressure_country_tries_to_exert_pressure_on_country_but_fails", "%s,%s"},
      {"diplomacy_exert_pressure_alliance_entry_of_country_changed_pressure_from_country", "%s,%i,%i,%s"},
      {"diplomacy_exert_pressure_country_joins_alliance_pressure_from_country", "%s,%s,%s"},
      {"diplomacy_can_coup_detat_same_orientation_of_country", "%s"},
      {"diplomacy_can_coup_detat_try_to_stage_in_country_cost_chance", "%s,%i,%i"},
      {"diplomacy_coup_detat_in_country_orientation_changed_alliance_entry_dropped", "%s,%s,%s,%i,%i"},
      {"diplomacy_coup_detat_attempt_in_country_failed_strength_of_country_increased", "%s,%s,%i"},
      {"diplomacy_coup_detat_attempt_in_country_failed_strength_of_country_increased_alliance_entry_"
       "increased",
       "%s,%s,%i,%i,%i"},
      {"diplomacy_coup_detat_attempt_in_country_failed_strength_of_country_increased_country_joins_alliance",
       "%s,%s,%i,%s,%s"},
  };
  std::vector<vh::sLangDbRecord> records;
  for (const auto& [key, conv] : kKeys)
    records.push_back({key, vh::widen(key) + L"(" + vh::widen(conv) + L")"});
  auto bytes = vh::buildLangDb(records);
  writeFile(dir.path() / "lang_ENG.db", *bytes);
  // The path says LANGID where the file written above says ENG; the load puts the language in that
  // place.
  vh::stringBase().load(vh::pathToWide(dir.path() / "lang_LANGID.db"), true);
}

// The rows must keep the order of the NineCountries enum: Hispania is the sixth row and so gets ID
// 6, which is HIS.
void addNineCountries(World& w) {
  w.add({
      {L"Britannia", 4, 0, 1, 80, 100},
      {L"Gallia", 1, 0, 1, 50, 100},
      {L"Germania", 5, 1, 2, 90, 100},
      {L"Italia", 2, 1, 2, 60, 100},
      {L"Russia", 6, 2, 3, 85, 100},
      {L"Hispania", 0, 4, 2, 40, 50},  // pro-axis in the Axis zone: joins when attacked
      {L"Suecia", 0, 3, 0, 60, 50},    // pro-allied without zone
      {L"Turcia", 0, 5, 1, 50, 30},    // pro-communist in the allied zone
      {L"Mongolia", 3, 2, 3, 40, 10},
  });
  // Comes after add, whose matrix reset would erase these wars. The loops make four pairs, BRI and
  // GAL each against GER and ITA; the others stay at peace.
  for (int a : {BRI, GAL})
    for (int b : {GER, ITA}) w.setWarBoth(a, b);
}

}  // namespace vhtest
