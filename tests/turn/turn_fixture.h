#pragma once
// A small running game for the end of an impulse, supply and convoys: the map game of the world
// tests with the sample scenario's rule constants in the global record and every country.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "../world/world_fixture.h"
#include "base/log.h"
#include "base/random.h"
#include "game/game_hooks.h"
#include "game/game_hooks_fallbacks.h"
#include "test_paths.h"
#include "turn/convoys.h"
#include "turn/supply.h"

namespace vhtest {

struct TurnGame : MapGame {
  TurnGame(int width, int height, int countries) : MapGame(width, height, countries) {
    // The end-of-turn phases show no information dialog here (none would be closed): as
    // without the dialogs layer. The hooks come back whole afterwards.
    messages_.emplace(vh::gameMessagesSlot(), noMessages_);
    endOfTurnDialogs_.emplace(vh::endOfTurnDialogsSlot(), noEndOfTurnDialogs_);
    eventDialogs_.emplace(vh::eventDialogsSlot(), noEventDialogs_);
    static_cast<void>(
        game().consts.load(std::filesystem::path(vhtest::sourceDir()) / "data" / "scenarios" / "Sample1939"));
    for (auto& c : game().countries) c->consts = game().consts;
    game().convoys->resize(countries);
    game().turnsLeft = 100;
  }
  ~TurnGame() { vh::clearQueuedRandomDraws(); }
  TurnGame(const TurnGame&) = delete;
  TurnGame& operator=(const TurnGame&) = delete;
  void setConst(const char* name, const char* value) {
    game().consts.setByName(name, value);
    for (auto& c : game().countries) c->consts.setByName(name, value);
  }
  // Every line of the log, in order.
  static std::vector<std::wstring> logLines() {
    std::vector<std::wstring> out;
    std::wstring text = readLogText();
    size_t at = 0;
    while (at < text.size()) {
      size_t end = text.find(L'\n', at);
      if (end == std::wstring::npos) end = text.size();
      std::wstring line = text.substr(at, end - at);
      if (!line.empty() && line.back() == L'\r') line.pop_back();
      out.push_back(line);
      at = end + 1;
    }
    return out;
  }
  // The log lines since the start that contain one of the markers, in log order (each line
  // reported as the first marker it contains).
  static std::vector<std::wstring> trace(const std::vector<std::wstring>& markers) {
    std::vector<std::wstring> out;
    for (const std::wstring& line : logLines())
      for (const std::wstring& m : markers)
        if (line.find(m) != std::wstring::npos) {
          out.push_back(m);
          break;
        }
    return out;
  }
  // Two blocs with leaders at peace and a human country: no game over, no surrender.
  void twoBlocs() {
    alliance(1, 4);
    alliance(2, 5);
    country(1).humanControlled = true;
  }

 private:
  vh::cLoggedGameMessages noMessages_;
  std::optional<vh::tScopedService<vh::iGameMessages>> messages_;
  vh::cNoEndOfTurnDialogs noEndOfTurnDialogs_;
  std::optional<vh::tScopedService<vh::iEndOfTurnDialogs>> endOfTurnDialogs_;
  vh::cNoEventDialogs noEventDialogs_;
  std::optional<vh::tScopedService<vh::iEventDialogs>> eventDialogs_;
};

}  // namespace vhtest
