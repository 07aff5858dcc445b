#pragma once
// What the menus and screens use of the movie player and the music. Both belong to the
// application shell, which installs them at start-up; without it no movie opens and no music
// plays, and the menus go on without them.
#include <memory>
#include <string>

#include "base/service.h"

namespace vh {

// One movie into the game window; used for one file.
class iMoviePlayer {
 public:
  virtual ~iMoviePlayer() = default;
  virtual bool open(const std::wstring& gamePath) = 0;  // logs and returns false on failure
  virtual void play() = 0;
  virtual void stop() = 0;
  virtual bool isPlaying() = 0;  // false once the movie has ended or was stopped
  virtual void setVolume(int percent) = 0;
  // Shows the frame that is due in the window, for a movie played outside the frame loop.
  virtual void present() = 0;
};
// The movie player and the music manager's specific-file operations (the shell's).
class iMenuMedia {
 public:
  virtual ~iMenuMedia() = default;
  // A new player; null when movies cannot be played.
  virtual std::unique_ptr<iMoviePlayer> createMoviePlayer() = 0;
  virtual void playSpecificFile(const std::string& path, bool repeat) = 0;
  virtual void stopSpecificFile() = 0;
};
VH_DECLARE_SERVICE(iMenuMedia, menuMedia);

std::unique_ptr<iMoviePlayer> createMoviePlayer();
void menuPlaySpecificMusic(const std::string& path, bool repeat);
void menuStopSpecificMusic();

}  // namespace vh
