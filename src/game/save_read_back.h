#pragma once
// A save read back by the game's own loader before it replaces the last one: whatever the loader
// would refuse in it, the save is refused for, with the loader's reason (file, line, key and
// value), and the previous save stays. The load runs in a program of its own started fresh from
// the game's folder (varnhold_save_reader), so that nothing of the game being played (its
// threads and their locks, its screen, its services, its random draws) is touched by it.
#include <filesystem>

#include "base/load_result.h"
#include "game/load_game.h"

namespace vh {

// The most processor time a read-back may take: a save at every bound loads in some 5 s in the
// player's build. Past it the save is refused, as a load of it would take as long.
inline constexpr int kReadBackProcessorSeconds = 120;

// The program's name, in the folder of the running program.
inline constexpr const char* kSaveReaderProgram = "varnhold_save_reader";

// Loads folder (a save just written, not yet in place) as mode loads it, in the reader program.
// Success when the loader takes it, or when the reader cannot be run (no program beside the
// game's, no process: the save is then written unread, and the log says why); else the loader's
// refusal, prefixed with what it means for the save.
sLoadResult readSaveBack(const std::filesystem::path& folder, eLoadMode mode);

// The reader program's work: folder loaded headless as the game loads a save of that mode, and
// let go.
sLoadResult loadSaveAsTheGameDoes(const std::filesystem::path& folder, eLoadMode mode);

}  // namespace vh
