#include "shell/video.h"

#include <algorithm>

#include "base/log.h"
#include "base/paths.h"
#include "base/text.h"
#include "platform/video.h"
#include "shell/music.h"

namespace vh {

cVideoPlayer::cVideoPlayer() = default;
cVideoPlayer::~cVideoPlayer() { tellStopReason(); }

void cVideoPlayer::tellStopReason() {
  // Frames the decoder refused (past the bound, or broken): the movie ended there, said once
  // the movie is put away.
  if (!playback_ || toldStop_) return;
  if (const std::string why = playback_->stopReason(); !why.empty()) {
    toldStop_ = true;
    logFileRefusal(file_, widen(why));
  }
}

bool cVideoPlayer::open(const std::wstring& gamePath) {
  tellStopReason();
  playback_.reset();
  const std::filesystem::path real = resolvePath(gamePath);
  std::string why;
  playback_ = plat::openVideoPlayback(real.string(), &why);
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
  static cShellMenuMedia media;
  menuMediaSlot().install(media);
}

}  // namespace vh
