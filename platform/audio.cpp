// Interface stubs; the SDL implementation follows.
#include "platform/audio.h"

namespace plat {
bool initAudio() { return false; }
bool audioReady() { return false; }
void shutdownAudio() {}
int mixerVolumeFromHundredthsDb(int) { return 0; }
struct Sound::Impl {};
Sound::Sound(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Sound::~Sound() = default;
bool Sound::play(int) { return false; }
void Sound::stop() {}
int Sound::buffers() const { return 0; }
int Sound::buffersPlaying() const { return 0; }
std::unique_ptr<Sound> loadSound(const std::string&, int) { return nullptr; }
struct MusicStream::Impl {};
MusicStream::MusicStream(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
MusicStream::~MusicStream() = default;
void MusicStream::play() {}
void MusicStream::stop() {}
bool MusicStream::isPlaying() const { return false; }
void MusicStream::setRepeat(bool) {}
bool MusicStream::repeat() const { return false; }
void MusicStream::setVolume(float) {}
float MusicStream::volume() const { return 0; }
std::unique_ptr<MusicStream> openMusic(const std::string&) { return nullptr; }
}  // namespace plat
