#include "shell/video.h"

#include <algorithm>

#include "base/log.h"
#include "base/paths.h"
#include "platform/video.h"
#include "shell/music.h"

namespace vh {

cVideoPlayer::cVideoPlayer() = default;
cVideoPlayer::~cVideoPlayer() = default;

bool cVideoPlayer::open(const std::wstring& gamePath) {
  playback_.reset();
  std::error_code ec;
  const std::filesystem::path real = resolvePath(gamePath);
  if (std::filesystem::is_regular_file(real, ec)) playback_ = plat::openVideoPlayback(real.string());
  if (!playback_) {
    logLine(L"-----Could not open video file: %ls", gamePath);
    return false;
  }
  playback_->setVolume(volume_);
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

void installMenuMedia() {
  setMoviePlayerFactory([]() -> std::unique_ptr<iMoviePlayer> { return std::make_unique<cVideoPlayer>(); });
  sMenuMusic music;
  music.playSpecificFile = [](const std::string& path, bool repeat) {
    if (MusicManager* m = gMusicManager()) m->playSpecificFile(path, repeat);
  };
  music.stopSpecificFile = [] {
    if (MusicManager* m = gMusicManager()) m->stopSpecificFile();
  };
  setMenuMusic(music);
}

}  // namespace vh
