#include "game/gra.h"

#include <atomic>

#include "ai/country_ai.h"
#include "base/log.h"
#include "countries/country.h"
#include "gui/control.h"
#include "gui/hint_box.h"
#include "menus/tutorial.h"
#include "shell/worker.h"
#include "units/unit.h"
#include "world/city.h"
#include "world/fleet.h"
#include "world/map.h"

namespace vh {

namespace {
std::atomic<cGra*> g_game{nullptr};
}

cGra* gGame() { return g_game.load(); }
void setGame(cGra* game) { g_game.store(game); }

cGra::cGra(eLoadMode mode) : loadMode_(mode) {}

cGra::~cGra() {
  logLine(L"----- Ending game ----");
  setGameState(GS_ENDING);
  stopAiThread();
  for (cCountryAI* ai : aiPlayers) delete ai;
  aiPlayers.clear();
  delete tutorial;
  tutorial = nullptr;
  for (cFleet* f : fleets) delete f;
  for (cJednostkaLadowa* u : landUnits) delete u;
  for (cJednostkaLotnicza* u : airUnits) delete u;
  for (cJednostka* u : reservePool) delete u;
  for (cCity* c : cities) delete c;
  seaGraph.clear();
  delete map;
  map = nullptr;
  countries.clear();
  relations.freeBuffers();
  // The hint box may show one of this game's objects, and the registry names its controls.
  hintBox().setHoverable(nullptr);
  controlRegistry().clear();
  logLine(L"---- Destroying done");
}

void cGra::render(float /*elapsed*/) { ++renderedFrames_; }

cCountry* cGra::country(int id) const {
  if (id < 1 || id > countryCount()) return nullptr;
  return countries[static_cast<size_t>(id - 1)].get();
}

cCountry* cGra::getAllianceLeader(int alliance) const {
  int leader = alliance >= 1 && alliance <= 3 ? alliance + 3 : alliance;
  for (const auto& c : countries)
    if (c->alliance == leader) return c.get();
  return nullptr;
}

void cGra::setGameState(int state) {
  state_.store(state);
  logLine(L"---- Game state = %i", state);
}

}  // namespace vh
