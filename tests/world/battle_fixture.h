#pragma once
// A small running game for land battles: the sample scenario's rule constants in the game and
// in every country, countries 1 and 2 at war and human-controlled (no computer die bonus),
// plain land held by country 1, the battle's texts from the sample string base, and exact
// dice through the generator's queue.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/paths.h"
#include "base/random.h"
#include "base/settings.h"
#include "base/string_base.h"
#include "base/text.h"
#include "countries/world.h"
#include "test_paths.h"
#include "world_fixture.h"

namespace vhtest {

class BattleGame : public MapGame {
 public:
  BattleGame(int width = 6, int height = 6, int countries = 3) : MapGame(width, height, countries) {
    vh::resetSettings();
    vh::settings().showLossesInMen = false;
    static_cast<void>(
        game().consts.load(std::filesystem::path(vhtest::sourceDir()) / "data" / "scenarios" / "Sample1939"));
    for (int id = 1; id <= countries; ++id) {
      country(id).consts = game().consts;
      country(id).humanControlled = true;
    }
    war(1, 2);
    loadBattleTexts();
    vh::clearQueuedRandomDraws();
  }
  ~BattleGame() {
    vh::clearQueuedRandomDraws();
    vh::stringBase().clear();
    vh::resetSettings();
  }

  vh::cJednostkaLadowa* land(int owner, int c, int r, int type, int level, int strengthValue) {
    vh::cJednostkaLadowa* u = unit(owner, c, r);
    u->setType(type);
    u->level = level;
    u->strengthValue = strengthValue;
    u->effectiveness = 100;
    u->actionPoints = u->startingActionPoints = 10;
    return u;
  }

  // Dice in the order the battle draws them: the attacker's, the defender's, the computer
  // bonus check (0: none), then any further rolls (1..100 or 1..2 as given).
  static void dice(int attacker, int defender, std::vector<std::pair<int, int>> rolls = {}) {
    std::vector<int> draws = {drawFor(1, 6, attacker), drawFor(1, 6, defender), 0};
    for (auto [hi, v] : rolls) draws.push_back(drawFor(1, hi, v));
    vh::queueRandomDraws(draws);
  }

  // data/lang/ENG/battle.tsv into the string base.
  void loadBattleTexts() { loadTexts({"battle.tsv"}); }

  // The named files of data/lang/ENG into the string base, in place of what it held.
  void loadTexts(const std::vector<std::string>& files) {
    std::vector<vh::sLangDbRecord> records;
    for (const std::string& file : files) readTexts(file, records);
    writeFile(dir().path() / "lang_ENG.db", *vh::buildLangDb(records));
    vh::stringBase().clear();
    vh::stringBase().load(vh::pathToWide(dir().path() / "lang_LANGID.db"), true);
  }

 private:
  static void readTexts(const std::string& file, std::vector<vh::sLangDbRecord>& records) {
    std::ifstream in(std::filesystem::path(vhtest::sourceDir()) / "data" / "lang" / "ENG" / file);
    std::string line;
    while (std::getline(in, line)) {
      if (line.empty() || line[0] == '#') continue;
      const size_t tab = line.find('\t');
      std::string text = line.substr(tab + 1), out;
      for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
          out += '\n';
          ++i;
        } else {
          out += text[i];
        }
      }
      records.push_back({line.substr(0, tab), vh::widen(out)});
    }
  }
};

}  // namespace vhtest
