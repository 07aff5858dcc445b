#pragma once
// MusicManager: the background music. This is its current extent, the volume and the mute
// of a paused framework; the playlists and the specific files grow here.

namespace vh {

class MusicManager {
 public:
  explicit MusicManager(float volume);  // volume 0..1: Audio/MusicVolume / 100
  MusicManager(const MusicManager&) = delete;
  MusicManager& operator=(const MusicManager&) = delete;

  // Stores the volume and sets it on everything that plays.
  void setVolume(float volume);
  float getVolume() const { return volume_; }

 private:
  float volume_;
};

// The process-wide instance, null until start-up creates it.
MusicManager* gMusicManager();
void setMusicManager(MusicManager* manager);

// Silences the music (volume 0) or brings back the configured music volume.
void muteMusic(bool mute);
// The configured music volume (0..1) that muteMusic(false) restores.
float configuredMusicVolume();

}  // namespace vh
