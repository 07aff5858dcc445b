#pragma once
// What the menus and screens use of the movie player and the music. Both belong to the
// application shell, which installs them at start-up; until then no movie opens and no music
// plays, and the menus go on without them.
#include <memory>
#include <string>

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
using MoviePlayerFactory = std::unique_ptr<iMoviePlayer> (*)();
void setMoviePlayerFactory(MoviePlayerFactory factory);
// A new player, or null while none is installed.
std::unique_ptr<iMoviePlayer> createMoviePlayer();

// The music manager's specific-file operations; each does nothing while none is installed.
struct sMenuMusic {
  void (*playSpecificFile)(const std::string& path, bool repeat) = nullptr;
  void (*stopSpecificFile)() = nullptr;
};
void setMenuMusic(const sMenuMusic& music);
void menuPlaySpecificMusic(const std::string& path, bool repeat);
void menuStopSpecificMusic();

}  // namespace vh
