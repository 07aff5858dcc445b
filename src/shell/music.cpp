#include "shell/music.h"

#include <algorithm>

#include "base/settings.h"

namespace vh {

namespace {
MusicManager* g_musicManager = nullptr;  // main thread only
}

MusicManager::MusicManager(float volume) : volume_(std::clamp(volume, 0.0f, 1.0f)) {}

void MusicManager::setVolume(float volume) { volume_ = std::clamp(volume, 0.0f, 1.0f); }

float configuredMusicVolume() { return settings().musicVolume; }

MusicManager* gMusicManager() { return g_musicManager; }
void setMusicManager(MusicManager* manager) { g_musicManager = manager; }

void muteMusic(bool mute) {
  if (MusicManager* m = gMusicManager()) m->setVolume(mute ? 0.0f : configuredMusicVolume());
}

}  // namespace vh
