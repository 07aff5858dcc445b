#include "menus/media.h"

namespace vh {

namespace {
// Installed once by start-up, before the menus run; main thread only.
MoviePlayerFactory g_movieFactory = nullptr;
sMenuMusic g_music;
}  // namespace

void setMoviePlayerFactory(MoviePlayerFactory factory) { g_movieFactory = factory; }

std::unique_ptr<iMoviePlayer> createMoviePlayer() { return g_movieFactory ? g_movieFactory() : nullptr; }

void setMenuMusic(const sMenuMusic& music) { g_music = music; }

void menuPlaySpecificMusic(const std::string& path, bool repeat) {
  if (g_music.playSpecificFile) g_music.playSpecificFile(path, repeat);
}

void menuStopSpecificMusic() {
  if (g_music.stopSpecificFile) g_music.stopSpecificFile();
}

}  // namespace vh
