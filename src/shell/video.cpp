/*
 * Plays one movie at a time through plat's video playback and gives the menus their movie players
 * and music. open() replaces the held playback, and play, stop, present and draw pass to it or do
 * nothing when no movie is open. What the decoder refused is logged before a playback goes away,
 * by the next open() or the destructor. Menu code reaches all this through the object that
 * installMenuMedia puts in the menu media slot.
 */
#include "shell/video.h"

#include <algorithm>

#include "base/log.h"
#include "base/paths.h"
#include "base/text.h"
#include "platform/video.h"
#include "shell/music.h"

namespace vh {

void logCodecLines() {
  for (const std::string& line : plat::takeCodecLogLines())
    logLine(L"Movie and music codec: %S", line.c_str());
}

cVideoPlayer::cVideoPlayer() = default;
cVideoPlayer::~cVideoPlayer() { tellStopReason(); }

void cVideoPlayer::tellStopReason() {
  // What the decoder left out (a broken frame, a frame past the bound that ended the movie): said
  // once, the first reason, when the movie is put away.
  if (!playback_ || toldStop_) return;
  logCodecLines();
  // Known once its decoder has opened it, which is done beside the playing.
  if (const std::string silent = playback_->soundRefusal(); !silent.empty()) {
    toldStop_ = true;
    logLine(L"WARNING: %s plays without its sound: %S", pathToWide(file_), silent.c_str());
  }
  if (const std::string why = playback_->stopReason(); !why.empty()) {
    toldStop_ = true;
    logLine(L"WARNING: %s: %S", pathToWide(file_), why.c_str());
  }
}

bool cVideoPlayer::open(const std::wstring& gamePath) {
  // The old movie's reasons are read from its playback, so they must be told before the reset.
  tellStopReason();
  playback_.reset();
  const std::filesystem::path real = resolvePath(gamePath);
  std::string why;
  playback_ = plat::openVideoPlayback(real.string(), &why);
  logCodecLines();
  if (!playback_) {
    logLine(L"-----Could not open video file: %ls", gamePath);
    if (!why.empty()) logFileRefusal(real, widen(why));
    return false;
  }
  playback_->setVolume(volume_);
  file_ = real;
  toldStop_ = false;
  return true;
}

void cVideoPlayer::play() {
  if (playback_ && !playback_->play()) logLine(L"-----Error when trying to play video");
}

void cVideoPlayer::stop() {
  if (playback_) playback_->stop();
}

bool cVideoPlayer::isPlaying() { return playback_ && playback_->isPlaying(); }

// At 75 percent volume_ becomes 75 * 100 - 10000 = -2500, which is 25 dB below full. Without an
// open movie the call is dropped; a volume once set is applied again by the next open().
void cVideoPlayer::setVolume(int percent) {
  if (!playback_) return;
  volume_ = std::clamp(percent, 0, 100) * 100 - 10000;
  playback_->setVolume(volume_);
}

void cVideoPlayer::present() {
  if (playback_) playback_->present();
}

void cVideoPlayer::draw() {
  if (playback_) {
    playback_->update();
    playback_->draw();
  }
}

namespace {
class cShellMenuMedia final : public iMenuMedia {
 public:
  std::unique_ptr<iMoviePlayer> createMoviePlayer() override { return std::make_unique<cVideoPlayer>(); }
  void playSpecificFile(const std::string& path, bool repeat) override {
    if (MusicManager* m = gMusicManager()) m->playSpecificFile(path, repeat);
  }
  void stopSpecificFile() override {
    if (MusicManager* m = gMusicManager()) m->stopSpecificFile();
  }
};
}  // namespace

void installMenuMedia() {
  // Static, because the slot keeps using the object after this function returns.
  static cShellMenuMedia media;
  menuMediaSlot().install(media);
}

}  // namespace vh
