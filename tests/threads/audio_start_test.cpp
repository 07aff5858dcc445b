// The sound device opens on a thread of its own while music and sounds are asked for.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/audio.h"
#include "platform/detail/sdl_setup.h"
#include "wav_bytes.h"

namespace fs = std::filesystem;

namespace {

// A folder of the test's own, removed at its end.
struct Folder {
  fs::path path = fs::temp_directory_path() / ("vh-audio-start-" + std::to_string(getpid()));
  Folder() { fs::create_directories(path); }
  ~Folder() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  fs::path operator/(const char* name) const { return path / name; }
};

void writeFile(const fs::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary) << bytes;
}

// The device opens on a thread of its own; music opened and played meanwhile waits for it and
// then starts as its play asked, while what was stopped or never played stays silent. The
// start is held at SDL's set-up lock, where it opens the device.
TEST(AudioStart, MusicPlayedWhileTheDeviceOpensStartsOnceItIsOpen) {
  plat::shutdownAudio();
  const Folder dir;
  writeFile(dir / "a.wav", vhtest::wavOfSeconds(3.0));
  writeFile(dir / "b.wav", vhtest::wavOfSeconds(3.0));
  struct Case {
    const char* name;
    bool playA, stopA, playB;
    bool aPlays, bPlays;
  };
  const Case cases[] = {
      {"played", true, false, false, true, false},
      {"played then stopped", true, true, false, false, false},
      {"the last played", true, false, true, false, true},
      {"none played", false, false, false, false, false},
  };
  for (const Case& c : cases) {
    std::unique_ptr<plat::MusicStream> a, b;
    {
      std::lock_guard<std::mutex> held(plat::detail::sdlSetupLock());
      plat::initAudioInBackground();
      a = plat::openMusic((dir / "a.wav").string());
      b = plat::openMusic((dir / "b.wav").string());
      ASSERT_TRUE(a && b) << c.name;
      EXPECT_FALSE(plat::audioReady()) << c.name;
      a->setRepeat(true);
      a->setVolume(0.0f);
      if (c.playA) a->play();
      if (c.stopA) a->stop();
      if (c.playB) b->play();
      a->setRepeat(false);  // from the next play on: the waiting play keeps its repeat
      EXPECT_EQ(a->isPlaying(), c.playA && !c.stopA && !c.playB) << c.name;  // it will
    }
    plat::waitForAudio();
    ASSERT_TRUE(plat::audioReady()) << c.name;
    EXPECT_EQ(a->isPlaying(), c.aPlays) << c.name;
    EXPECT_EQ(b->isPlaying(), c.bPlays) << c.name;
    // Opened on the device: a stream played now starts at once.
    b->play();
    EXPECT_TRUE(b->isPlaying()) << c.name;
    EXPECT_FALSE(a->isPlaying()) << c.name;
    a.reset();
    b.reset();
    plat::shutdownAudio();
  }
}

TEST(AudioStart, SoundsLoadOnceTheDeviceIsOpen) {
  plat::shutdownAudio();
  const Folder dir;
  writeFile(dir / "s.wav", vhtest::wavOfSeconds(0.2));
  std::unique_ptr<plat::Sound> sound;
  std::atomic<bool> loaded{false};
  std::unique_lock<std::mutex> held(plat::detail::sdlSetupLock());
  plat::initAudioInBackground();
  std::thread loader([&] {
    sound = plat::loadSound((dir / "s.wav").string(), 1);
    loaded = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(loaded);  // the device is not open yet: the load waits for it
  held.unlock();
  loader.join();
  ASSERT_NE(sound, nullptr);
  EXPECT_TRUE(sound->play(-10000));
  sound.reset();
  plat::shutdownAudio();
}

}  // namespace
