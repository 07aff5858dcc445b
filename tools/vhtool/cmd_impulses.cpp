// vhtool impulses: ends impulses headless with every country passing, printing the figures of
// each impulse (date, production points, units in supply, cut off, out of supply, convoys).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "base/string_base.h"
#include "base/text.h"
#include "game/gra.h"
#include "turn/generated_game.h"
#include "vhtool.h"

namespace {

int run(const vhtool::Args& args) {
  if (args.size() < 2) {
    std::fprintf(stderr, "usage: vhtool impulses --generated N [CONSTS_FOLDER]\n");
    return 2;
  }
  int count = std::atoi(args[1].c_str());
  if (count < 0) count = 0;
  if (args[0] != "--generated") {
    // A scenario folder needs the game's loader, which this tool does not link yet.
    std::fprintf(stderr,
                 "vhtool impulses: loading a scenario folder is not available yet; use --generated\n");
    return 2;
  }
  std::filesystem::path consts = args.size() > 2 ? std::filesystem::path(args[2])
                                                 : std::filesystem::path("data") / "scenarios" / "Sample1939";
  std::wstring error;
  auto game = vh::makeGeneratedGame({}, consts, &error);
  if (!game) {
    std::fprintf(stderr, "vhtool impulses: %s\n", vh::toUtf8(error).c_str());
    return 1;
  }
  game->endImpulse(false);
  std::printf("%s", vh::toUtf8(vh::impulseSummary(*game)).c_str());
  for (int i = 0; i < count && !game->gameOver; ++i) {
    game->setGameStateQuiet(vh::GS_BETWEEN_TURNS);
    game->endImpulse(true);
    std::printf("%s", vh::toUtf8(vh::impulseSummary(*game)).c_str());
  }
  vh::setGame(nullptr);
  return game->gameOver ? 3 : 0;
}

const bool registered = vhtool::registerCommand("impulses", "impulses --generated N [CONSTS_FOLDER]", &run);

}  // namespace
