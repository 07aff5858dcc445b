// Every reader of the platform layer opens its file through the one opener: a FIFO (whose
// opening would wait for a writer for good), a device or a folder in a file's place is refused
// at once with the reason, and a regular file reads as before.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <string>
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
  std::filesystem::create_directories(dir / "folder");
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  struct Case {
    std::string path;
    const char* why;  // empty: opened
    bool refused;
  } cases[] = {
      {(dir / "file.txt").string(), "", false},
      {(dir / "link.txt").string(), "", false},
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

}  // namespace
