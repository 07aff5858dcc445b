#pragma once
// cVideoPlayer: one movie file played into the game window, stretched over it. The intro and
// the credits each create one, poll it until the movie ends or the player skips it, and
// destroy it. Main thread only.
#include <filesystem>
#include <memory>
#include <string>

#include "menus/media.h"

namespace plat {
class VideoPlayback;
}

namespace vh {

class cVideoPlayer : public iMoviePlayer {
 public:
  cVideoPlayer();
  ~cVideoPlayer() override;
  cVideoPlayer(const cVideoPlayer&) = delete;
  cVideoPlayer& operator=(const cVideoPlayer&) = delete;

  // A game path ("data\\intro.avi"). Logs "-----Could not open video file: PATH" and returns
  // false when it is missing or cannot be decoded; the other operations then do nothing.
  bool open(const std::wstring& gamePath) override;
  void play() override;
  void stop() override;
  // Asks only: frames the decoder refused are logged once the movie is put away (its player
  // destroyed, or another movie opened).
  bool isPlaying() override;
  // Percent 0..100 (clamped) as hundredths of a decibel: percent × 100 − 10000.
  void setVolume(int percent) override;
  void present() override;
  // Draws the current frame over the back buffer, inside a scene of the caller's.
  void draw();

  bool opened() const { return playback_ != nullptr; }
  int volumeHundredthsDb() const { return volume_; }
  plat::VideoPlayback* playback() { return playback_.get(); }

 private:
  void tellStopReason();

  std::unique_ptr<plat::VideoPlayback> playback_;
  std::filesystem::path file_;  // the one playing, named when its frames are refused
  bool toldStop_ = false;
  int volume_ = 0;
};

// Installs the movie player and the music for the menus (start-up).
void installMenuMedia();

// The movie and music codec's own error lines since the last call, into the log (a few dozen at
// most, see plat::takeCodecLogLines): every frame, and when a movie opens and ends.
void logCodecLines();

}  // namespace vh
