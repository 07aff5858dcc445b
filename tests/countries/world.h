#pragma once
// A small game of countries built in code for the countries tests: the sample scenario's
// rule constants, a country list, an empty relations matrix, and string-base texts that show
// their key and arguments ("key(%i,%s)" -> "key(3,Gallia)").
#include <memory>
#include <string>
#include <vector>

#include "countries/country.h"
#include "game/gra.h"
#include "test_util.h"

namespace vhtest {

struct CountryRow {
  const wchar_t* name;
  int alliance;
  int orientation;
  int zone;
  int politicalStrength;
  int dp;
};

class World {
 public:
  World();
  ~World();
  // Adds the countries (IDs follow on) and makes the matrix fit them, all at peace.
  void add(const std::vector<CountryRow>& rows);
  vh::cCountry& c(int id) { return *game->country(id); }
  bool war(int a, int b) { return game->relations.isAtWar(a, b); }
  void setWarBoth(int a, int b);
  // Sets a rule constant in the global record and in every country's copy.
  void setConst(const char* name, const char* value);
  void setCountryConst(int id, const char* name, const char* value);

  TempDir dir;
  std::unique_ptr<vh::cGra> game;
};

// Nine countries: the two blocs at war (Britannia and Gallia against Germania and Italia),
// Russia, and four neutrals of different leanings and zones.
enum NineCountries : int { BRI = 1, GAL, GER, ITA, RUS, HIS, SUE, TUR, MON };
void addNineCountries(World& w);

// The raw draw that makes vh::randomInt(a, b) give v.
int drawFor(int a, int b, int v);
// Queues draws so that the next randomInt(a, b) calls give the values in order.
void queueDice(int a, int b, const std::vector<int>& values);

// Loads string-base texts "key(conversions)" for the keys the countries code uses.
void loadEchoTexts(const TempDir& dir);

}  // namespace vhtest
