// Every reader of the platform layer opens its file through the one opener: a FIFO (whose
// opening would wait for a writer for good), a device or a folder in a file's place is refused
// at once with the reason, and a regular file reads whole.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio.h"
#include "platform/image.h"
#include "platform/input_file.h"
#include "platform/video.h"
#include "test_util.h"
#include "wav_bytes.h"

namespace {

TEST(InputFile, OpensRegularFilesAndRefusesEverythingElseWithTheReason) {
  vhtest::TempDir dir;
  vhtest::writeFile(dir / "file.txt", "twelve bytes");
  std::filesystem::create_symlink("file.txt", dir / "link.txt");
  std::filesystem::create_symlink("itself.txt", dir / "itself.txt");
  std::filesystem::create_directories(dir / "folder");
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  struct Case {
    std::string path;
    const char* why;  // empty: opened
    bool refused;
  } cases[] = {
      {(dir / "file.txt").string(), "", false},
      {(dir / "link.txt").string(), "", false},
      {(dir / "itself.txt").string(), "a symbolic link that leads back to itself (a loop of links)", true},
      {(dir / "fifo").string(), "not a regular file (a pipe, a device or a socket)", true},
      {"/dev/zero", "not a regular file (a pipe, a device or a socket)", true},
      {(dir / "folder").string(), "a folder, not a file", true},
      {(dir / "missing").string(), "no such file", false},
      {(dir / "file.txt/below").string(), "no such file", false},
  };
  for (const Case& c : cases) {
    const plat::InputFile f = plat::openInputFile(c.path);
    EXPECT_EQ(static_cast<bool>(f), c.why[0] == '\0') << c.path;
    EXPECT_EQ(f.why(), c.why) << c.path;
    EXPECT_EQ(f.refused(), c.refused) << c.path;
  }
  const plat::InputFile f = plat::openInputFile((dir / "file.txt").string());
  EXPECT_EQ(f.size(), 12u);
  char bytes[5] = {};
  ASSERT_TRUE(f.readAt(7, bytes, 5));
  EXPECT_EQ(std::string(bytes, 5), "bytes");
  EXPECT_FALSE(f.readAt(8, bytes, 5)) << "past the end";
}

// The effects, the music, the pictures and the movies: each reader given a FIFO, a device or a
// folder returns at once with the opener's reason.
TEST(InputFile, EveryReaderRefusesWhatIsNoFileWithTheReason) {
  vhtest::TempDir dir;
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  std::filesystem::create_directories(dir / "folder");
  ASSERT_TRUE(plat::initAudio());
  using Reader = std::function<bool(const std::string& path, std::string& why)>;  // true: read
  const std::vector<std::pair<const char*, Reader>> readers = {
      {"effect",
       [](const std::string& p, std::string& why) { return plat::loadSound(p, 1, &why) != nullptr; }},
      {"music", [](const std::string& p, std::string& why) { return plat::openMusic(p, &why) != nullptr; }},
      {"picture",
       [](const std::string& p, std::string& why) {
         plat::DecodedImage image;
         return plat::decodeImage(p, image, &why);
       }},
      {"movie", [](const std::string& p, std::string& why) { return plat::openVideo(p, &why) != nullptr; }},
  };
  const std::pair<std::string, std::string> files[] = {
      {(dir / "fifo").string(), "not a regular file (a pipe, a device or a socket)"},
      {"/dev/zero", "not a regular file (a pipe, a device or a socket)"},
      {(dir / "folder").string(), "a folder, not a file"},
  };
  for (const auto& [what, read] : readers)
    for (const auto& [path, reason] : files) {
      std::string why;
      EXPECT_FALSE(read(path, why)) << what << " " << path;
      EXPECT_EQ(why, reason) << what << " " << path;
    }
  // The same readers still read what is a file.
  vhtest::writeFile(dir / "sound.wav", vhtest::wavOfSeconds(0.1, 2));
  std::string why;
  EXPECT_TRUE(readers[0].second((dir / "sound.wav").string(), why)) << why;
  EXPECT_TRUE(readers[1].second((dir / "sound.wav").string(), why)) << why;
  plat::shutdownAudio();
}

// Every media reader keeps to the rules of a file of the game: a symbolic link out of its folder
// (to a file that would play) is refused, and so is a file past its reader's bound, unread: the
// bytes of the largest picture for a picture, 64 MiB for the rest.
TEST(InputFile, EveryMediaReaderKeepsToTheRulesOfAFileOfTheGame) {
  vhtest::TempDir dir;
  std::filesystem::create_directories(dir / "elsewhere");
  std::filesystem::create_directories(dir / "data");
  vhtest::writeFile(dir / "elsewhere" / "sound.wav", vhtest::wavOfSeconds(0.1, 2));
  const std::vector<uint32_t> grey(16, 0xFF808080u);
  ASSERT_TRUE(plat::savePng((dir / "elsewhere" / "picture.png").string(), grey.data(), 4, 4));
  plat::MovieFormat movie;
  movie.width = 16;
  movie.height = 16;
  movie.frames = 2;
  ASSERT_TRUE(plat::encodeMovie((dir / "elsewhere" / "movie.avi").string(), movie,
                                [](int, std::vector<uint32_t>&, int, int, void*) {}, nullptr, {}));
  ASSERT_TRUE(plat::initAudio());
  using Reader = std::function<bool(const std::string& path, std::string& why)>;  // true: read
  const struct {
    const char* what;
    const char* file;  // what the link leads to, in the other folder
    uint64_t mostBytes;
    Reader read;
  } readers[] = {
      {"effect", "sound.wav", uint64_t{64} << 20,
       [](const std::string& p, std::string& why) { return plat::loadSound(p, 1, &why) != nullptr; }},
      {"music", "sound.wav", uint64_t{64} << 20,
       [](const std::string& p, std::string& why) { return plat::openMusic(p, &why) != nullptr; }},
      {"picture", "picture.png", 83890176,
       [](const std::string& p, std::string& why) {
         plat::DecodedImage image;
         return plat::decodeImage(p, image, &why);
       }},
      {"movie", "movie.avi", uint64_t{64} << 20,
       [](const std::string& p, std::string& why) { return plat::openVideo(p, &why) != nullptr; }},
  };
  for (const auto& r : readers) {
    SCOPED_TRACE(r.what);
    const std::string real = (dir / "elsewhere" / r.file).string();
    std::string why;
    ASSERT_TRUE(r.read(real, why)) << why;  // the file itself plays
    const std::filesystem::path link = dir / "data" / (std::string(r.what) + "-link-" + r.file);
    std::filesystem::create_symlink(std::filesystem::path("..") / "elsewhere" / r.file, link);
    EXPECT_FALSE(r.read(link.string(), why));
    EXPECT_EQ(why, "a symbolic link that leads out of its folder");
    const std::filesystem::path big = dir / "data" / (std::string(r.what) + "-big-" + r.file);
    std::filesystem::copy_file(real, big);
    std::filesystem::resize_file(big, r.mostBytes + 1);  // the rest a hole
    why.clear();
    EXPECT_FALSE(r.read(big.string(), why));
    EXPECT_EQ(why, "larger than " + std::to_string(r.mostBytes) + " bytes");
  }
  plat::shutdownAudio();
}

// What a media file may name for the media library to open by itself, watched from outside:
// whether anything opened it by the time the reader returned.
class cNamedThing {
 public:
  virtual ~cNamedThing() = default;
  virtual std::string name() const = 0;  // as the file names it
  virtual bool opened() = 0;
};

// A thread of the test's looking out until it is asked what it saw.
class cLookout {
 public:
  ~cLookout() { finish(); }
  // look() runs over and over; true when it saw something.
  void start(std::function<bool()> look) {
    thread_ = std::thread([this, look] {
      while (!stop_)
        if (look()) seen_ = true;
    });
  }
  bool finish() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    return seen_;
  }

 private:
  std::atomic<bool> stop_{false}, seen_{false};
  std::thread thread_;
};

// A FIFO beside the file. Its other end is opened for writing whenever a reader waits at it, so
// a reader that opens it goes on instead of waiting for good, and is found out.
class cNamedFifo final : public cNamedThing {
 public:
  explicit cNamedFifo(const std::filesystem::path& dir) : path_(dir / "pipe") {
    EXPECT_EQ(mkfifo(path_.c_str(), 0600), 0);
    writer_.start([this] {
      const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);  // fails without a reader
      if (fd >= 0) ::close(fd);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      return fd >= 0;
    });
  }
  std::string name() const override { return "pipe"; }
  bool opened() override { return writer_.finish(); }

 private:
  std::filesystem::path path_;
  cLookout writer_;
};

// A plain sound file beside the file, which every reader would play: the kernel tells of any
// opening.
class cNamedFile final : public cNamedThing {
 public:
  explicit cNamedFile(const std::filesystem::path& dir) {
    vhtest::writeFile(dir / "named.wav", vhtest::wavOfSeconds(0.2));
    watch_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    EXPECT_GE(inotify_add_watch(watch_, (dir / "named.wav").c_str(), IN_OPEN), 0);
  }
  ~cNamedFile() override { ::close(watch_); }
  std::string name() const override { return "named.wav"; }
  bool opened() override {
    char events[4096];
    return ::read(watch_, events, sizeof events) > 0;
  }

 private:
  int watch_ = -1;
};

// A web server on this machine that answers nothing: it notes a connection and closes it.
class cNamedServer final : public cNamedThing {
 public:
  cNamedServer() {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof at;
    EXPECT_EQ(::bind(listener_, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
    EXPECT_EQ(::listen(listener_, 4), 0);
    EXPECT_EQ(::getsockname(listener_, reinterpret_cast<sockaddr*>(&at), &length), 0);
    port_ = ntohs(at.sin_port);
    server_.start([this] {
      pollfd wait{listener_, POLLIN, 0};
      if (::poll(&wait, 1, 10) <= 0) return false;
      const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (client >= 0) ::close(client);
      return client >= 0;
    });
  }
  ~cNamedServer() override {
    server_.finish();
    ::close(listener_);
  }
  std::string name() const override { return "http://127.0.0.1:" + std::to_string(port_) + "/segment0.ts"; }
  bool opened() override { return server_.finish(); }

 private:
  int listener_ = -1, port_ = 0;
  cLookout server_;
};

std::string concatScript(const std::string& named) { return "ffconcat version 1.0\nfile " + named + "\n"; }
std::string streamingPlaylist(const std::string& named) {
  return "#EXTM3U\n#EXT-X-TARGETDURATION:10\n#EXTINF:10,\n" + named + "\n#EXT-X-ENDLIST\n";
}

// A movie, music or effect that is a script or playlist naming other things to open is refused
// for its kind, at once, and nothing it names is opened.
TEST(InputFile, NoReaderOpensWhatAMediaFileNames) {
  ASSERT_TRUE(plat::initAudio());
  using Reader = std::function<bool(const std::string& path, std::string& why)>;  // true: read
  const struct {
    const char* what;
    const char* file;
    Reader read;
  } readers[] = {
      {"effect", "effect.wav",
       [](const std::string& p, std::string& why) { return plat::loadSound(p, 1, &why) != nullptr; }},
      // Music opens at once; its decoder reads the file beside the playing and its refusal is
      // told once known.
      {"music", "track.ogg",
       [](const std::string& p, std::string& why) {
         const std::unique_ptr<plat::MusicStream> music = plat::openMusic(p, &why);
         if (!music) return false;
         music->play();
         // Until it ends: the decoder's own deadlines end a refused read, however slow the
         // machine, so no wall time of the test's judges it.
         while (music->isPlaying() && music->refusal().empty())
           std::this_thread::sleep_for(std::chrono::milliseconds(5));
         why = music->refusal();
         return why.empty();
       }},
      {"movie", "intro.avi",
       [](const std::string& p, std::string& why) { return plat::openVideo(p, &why) != nullptr; }},
  };
  using Named = std::function<std::unique_ptr<cNamedThing>(const std::filesystem::path& dir)>;
  const struct {
    const char* what;
    std::string (*script)(const std::string& named);
    Named named;
  } files[] = {
      {"a concat script naming a FIFO", concatScript,
       [](const std::filesystem::path& dir) { return std::make_unique<cNamedFifo>(dir); }},
      {"a concat script naming a plain file", concatScript,
       [](const std::filesystem::path& dir) { return std::make_unique<cNamedFile>(dir); }},
      {"a streaming playlist naming a web address", streamingPlaylist,
       [](const std::filesystem::path&) { return std::make_unique<cNamedServer>(); }},
  };
  for (const auto& reader : readers)
    for (const auto& file : files) {
      SCOPED_TRACE(std::string(reader.what) + ", " + file.what);
      vhtest::TempDir dir;
      const std::unique_ptr<cNamedThing> named = file.named(dir.path());
      vhtest::writeFile(dir / reader.file, file.script(named->name()));
      std::string why;
      EXPECT_FALSE(reader.read((dir / reader.file).string(), why));
      EXPECT_NE(why.find("which the game does not play as"), std::string::npos) << why;
      EXPECT_FALSE(named->opened());
    }
  plat::shutdownAudio();
}

}  // namespace
