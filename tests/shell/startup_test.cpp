// Start-up: seed.txt, the window title, the exported zlib functions, and the whole program
// started headless in a folder of its own (with the libraries it loads).
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "game/gra.h"
#include "gui/texture_slot.h"
#include "shell/startup.h"
#include "test_paths.h"
#include "test_util.h"

using namespace vh;

namespace {
std::string le32(uint32_t v) {
  std::string s;
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  return s;
}
}  // namespace

TEST(SeedFile, ValuesPresetsAndRewrite) {
  const sSeeds computed{111, 222};
  struct Case {
    const char* name;
    std::string bytes;
    int32_t seed, aiSeed;
  };
  const std::vector<Case> cases{
      {"empty", "", 111, 222},
      {"seed only", le32(7), 7, 222},
      {"both", le32(7) + le32(0xFFFFFFFEu), 7, -2},
      {"zeroes are values", le32(0) + le32(0), 0, 0},
      {"first preset", le32(0xBAADF00Du) + le32(9), 111, 9},
      {"second preset", le32(5) + le32(0xDEADC0DEu), 5, 222},
      {"both presets", le32(0xBAADF00Du) + le32(0xDEADC0DEu), 111, 222},
      {"six bytes", le32(8) + "ab", 8, 222},
      {"longer file", le32(1) + le32(2) + "tail", 1, 2},
  };
  for (const Case& c : cases) {
    vhtest::TempDir dir;
    auto file = dir / "seed.txt";
    vhtest::writeFile(file, c.bytes);
    sSeeds used = applySeedFile(file, computed);
    EXPECT_EQ(used.seed, c.seed) << c.name;
    EXPECT_EQ(used.aiSeed, c.aiSeed) << c.name;
    // Rewritten with the seeds in use, 8 bytes.
    EXPECT_EQ(vhtest::readFile(file), le32(uint32_t(c.seed)) + le32(uint32_t(c.aiSeed))) << c.name;
  }
}

TEST(SeedFile, MissingFileIsNotCreated) {
  vhtest::TempDir dir;
  sSeeds used = applySeedFile(dir / "seed.txt", sSeeds{3, 4});
  EXPECT_EQ(used.seed, 3);
  EXPECT_EQ(used.aiSeed, 4);
  EXPECT_FALSE(std::filesystem::exists(dir / "seed.txt"));
}

TEST(DestroyGame, EndsTheGameAndReleasesTheGameGraphicsOnly) {
  vhtest::TempDir dir;
  vhtest::resetLog(dir);
  for (int i = 0; i < kGlobalTextureSlots; ++i)
    globalTextureSlot(i).load(L"data\\gfx\\x.png", cTextureSlot::KIND_NONE, 1);
  setGame(new cGra());
  destroyGame();
  EXPECT_EQ(gGame(), nullptr);
  EXPECT_NE(vhtest::readLogText().find(L"----- Ending game ----"), std::wstring::npos);
  // The cursor, console and atlas stay for the menus; the sixteen after them are emptied.
  for (int i = 0; i < kGlobalTextureSlots; ++i)
    EXPECT_EQ(globalTextureSlot(i).path.empty(), i >= 3) << "slot " << i;
  destroyGame();  // nothing to end: only the slots again
  for (int i = 0; i < kGlobalTextureSlots; ++i) globalTextureSlot(i).release();
}

TEST(WindowTitle, BuildSuffixOnlyOffTheHundreds) {
  EXPECT_EQ(windowTitle(), L"Varnhold v1.06");
  EXPECT_EQ(windowTitle(200), L"Varnhold v1.06");
  EXPECT_EQ(windowTitle(101), L"Varnhold v1.06 [build 101]");
  EXPECT_EQ(windowTitle(5), L"Varnhold v1.06 [build   5]");
}

namespace {
std::string run(const std::string& command, int* status = nullptr) {
  std::string out;
  FILE* p = ::popen(command.c_str(), "r");
  if (!p) return out;
  std::array<char, 4096> buf;
  size_t n;
  while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
  int st = ::pclose(p);
  if (status) *status = st;
  return out;
}
}  // namespace

TEST(Executables, ExportTheZlibFunctionsAndReplaceNewAndDelete) {
  const std::set<std::string> expected{"adler32",
                                       "adler32_combine",
                                       "crc32",
                                       "crc32_combine",
                                       "get_crc_table",
                                       "deflate",
                                       "deflateBound",
                                       "deflateCopy",
                                       "deflateEnd",
                                       "deflateInit2_",
                                       "deflateInit_",
                                       "deflateParams",
                                       "deflatePrime",
                                       "deflateReset",
                                       "deflateSetDictionary",
                                       "deflateSetHeader",
                                       "deflateTune",
                                       "inflate",
                                       "inflateBack",
                                       "inflateBackEnd",
                                       "inflateBackInit_",
                                       "inflateCopy",
                                       "inflateEnd",
                                       "inflateGetHeader",
                                       "inflateInit2_",
                                       "inflateInit_",
                                       "inflateMark",
                                       "inflatePrime",
                                       "inflateReset",
                                       "inflateReset2",
                                       "inflateSetDictionary",
                                       "inflateSync",
                                       "inflateSyncPoint",
                                       "inflateUndermine",
                                       "zlibCompileFlags",
                                       "zlibVersion"};
  ASSERT_EQ(expected.size(), 36u);
  for (const char* exe : {"varnwar", "varnwar_pe"}) {
    std::string path = std::string(vhtest::binaryDir()) + "/" + exe;
    ASSERT_TRUE(std::filesystem::exists(path)) << path;
    int status = 0;
    std::string table = run("nm -D --defined-only '" + path + "'", &status);
    ASSERT_EQ(status, 0) << "nm failed on " << path;
    std::set<std::string> functions, zlibLike;
    size_t start = 0;
    while (start < table.size()) {
      size_t end = table.find('\n', start);
      if (end == std::string::npos) end = table.size();
      std::string line = table.substr(start, end - start);
      start = end + 1;
      // "address type name"
      size_t a = line.find(' '), b = line.find(' ', a + 1);
      if (a == std::string::npos || b == std::string::npos) continue;
      std::string type = line.substr(a + 1, b - a - 1), name = line.substr(b + 1);
      if (type == "T") functions.insert(name);
      if (name.rfind("gz", 0) == 0 || name == "compress" || name == "compress2" || name == "uncompress")
        zlibLike.insert(name);
    }
    for (const std::string& name : expected) EXPECT_TRUE(functions.count(name)) << exe << " lacks " << name;
    // The program's own new and delete (the memory gateway) replace the runtime's.
    for (const char* name : {"_Znwm", "_ZnwmRKSt9nothrow_t", "_ZdlPv", "_ZdaPv"})
      EXPECT_TRUE(functions.count(name)) << exe << " does not replace " << name;
    EXPECT_TRUE(zlibLike.empty()) << exe << " exports " << *zlibLike.begin();
  }
}

namespace {
// A copy of the built game folder in dir that keeps its saves in the game folder and its log in
// dir/docs (the documents folder the runs below name), with or without the intro movies.
void copyGameFolder(const vhtest::TempDir& dir, bool intro) {
  std::error_code ec;
  if (std::filesystem::exists(vhtest::gameDir()))
    std::filesystem::copy(vhtest::gameDir(), dir.path(), std::filesystem::copy_options::recursive, ec);
  vhtest::writeFile(dir / "CoreSettings.ini", "[Main]\nSavesInPersonalDocuments = false\n");
  if (!intro) vhtest::writeFile(dir / "disable_intro", "");
  std::filesystem::create_directories(dir / "docs");
}

// The start of a script that runs in such a folder beside a virtual X server of its own ($x its
// process), and the game's command line on it (its output in out.txt, at most 300 s); extra
// names environment variables of the run.
std::string scriptWithXvfb(const vhtest::TempDir& dir) {
  return "cd '" + dir.path().string() +
         "' || exit 2\n"
         "Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>display 2>/dev/null & x=$!\n"
         "for i in $(seq 300); do [ -s display ] && break; sleep 0.1; done\n";
}
std::string gameOnXvfb(const vhtest::TempDir& dir, const std::string& extra = "") {
  return extra +
         "DISPLAY=:$(cat display) SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy "
         "ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 XDG_DOCUMENTS_DIR='" +
         (dir / "docs").string() + "' timeout 300 '" + vhtest::binaryDir() + "/varnwar' >out.txt 2>&1";
}

// The log's bytes of a run in such a folder.
std::string logBytes(const vhtest::TempDir& dir) {
  return vhtest::readFile(dir / "docs" / "My Games" / "Varnhold" / "ConsoleOut.txt");
}
}  // namespace

TEST(Program, StartsHeadlessAndClosesCleanly) {
  vhtest::TempDir dir;
  copyGameFolder(dir, true);
  vhtest::writeFile(dir / "seed.txt", le32(1234) + le32(5678));
  // Process-wide services live until the process ends: no leak report for them.
  std::string command = "cd '" + dir.path().string() +
                        "' && ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 "
                        "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy XDG_DOCUMENTS_DIR='" +
                        (dir / "docs").string() + "' VARNHOLD_AUTOCLOSE_FRAMES=5 '" + vhtest::binaryDir() +
                        "/varnwar' >/dev/null 2>&1";
  int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);

  // The log is created before the settings are read, so it lies in the personal folder.
  std::string bytes = logBytes(dir);
  ASSERT_GE(bytes.size(), 2u);
  EXPECT_EQ(bytes.substr(0, 2), std::string("[\0", 2));  // UTF-16LE without a byte-order mark
  std::wstring text = fromUtf16le(bytes.data(), bytes.size());
  std::vector<std::wstring> lines;
  for (size_t start = 0, end; (end = text.find(L"\r\n", start)) != std::wstring::npos; start = end + 2) {
    std::wstring line = text.substr(start, end - start);
    lines.push_back(line.substr(line.find(L"]   ") + 4));
  }
  ASSERT_GE(lines.size(), 6u);
  EXPECT_EQ(lines[0], L"Running Varnhold v1.06");
  EXPECT_EQ(lines[1], L"Seed: 1234, ai seed: 5678");
  // The settings log their loading before the window and the device exist.
  auto device = std::find(lines.begin(), lines.end(), L"Device create");
  ASSERT_LE(device + 4, lines.end());
  const std::vector<std::wstring> deviceLines{L"Device create", L"Device create end", L"Device reset",
                                              L"Device reset end"};
  EXPECT_EQ(std::vector<std::wstring>(device, device + 4), deviceLines);
  EXPECT_EQ(vhtest::readFile(dir / "seed.txt"), le32(1234) + le32(5678));
  // The intro movies of the game folder play before the logos.
  auto movie = std::find(lines.begin(), lines.end(), L"Loading intro movie from data\\intro.avi [OK]");
  ASSERT_LE(movie + 3, lines.end());
  EXPECT_EQ(movie[1], L"Loading intro movie from data\\intro2.avi [OK]");
  EXPECT_EQ(movie[2], L"Loading intro movie from data\\intro3.avi [OK]");
  EXPECT_LT(movie, std::find(lines.begin(), lines.end(), L"Loading file \"data\\gfx\\logof.png\" (1) [OK]"));
}

TEST(Program, PlaysOnSilentlyWithoutASoundDevice) {
  vhtest::TempDir dir;
  copyGameFolder(dir, false);
  std::string command = "cd '" + dir.path().string() +
                        "' && ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 "
                        "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=no_such_sound_card XDG_DOCUMENTS_DIR='" +
                        (dir / "docs").string() + "' VARNHOLD_AUTOCLOSE_FRAMES=5 '" + vhtest::binaryDir() +
                        "/varnwar' >/dev/null 2>&1";
  int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  std::string bytes = logBytes(dir);
  std::wstring text = fromUtf16le(bytes.data(), bytes.size());
  EXPECT_NE(text.find(L"No sound device could be opened ("), std::wstring::npos);
  EXPECT_NE(text.find(L"): the game plays without sound\r\n"), std::wstring::npos);
  EXPECT_EQ(text.find(L"Error initialising the sound output"), std::wstring::npos);
}

// FFmpeg's libraries come with the movie codec module, loaded on the first movie or compressed
// music file: a start-up without the intro, whose menu music is a WAV file, loads neither (the
// dynamic loader's own account); nor any sound library besides SDL, which the program's own mixer
// plays through. That the intro's movies do load is StartsHeadlessAndClosesCleanly's.
TEST(Program, LoadsNoMovieLibraryBeforeTheFirstMovie) {
  vhtest::TempDir dir;
  copyGameFolder(dir, false);
  std::filesystem::create_directories(dir / "ld");
  std::string command =
      "cd '" + dir.path().string() +
      "' && ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 "
      "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy VARNHOLD_QUIT_AT_MAIN_MENU=1 XDG_DOCUMENTS_DIR='" +
      (dir / "docs").string() + "' LD_DEBUG=files LD_DEBUG_OUTPUT='" + (dir / "ld" / "files").string() +
      "' '" + vhtest::binaryDir() + "/varnwar' >/dev/null 2>&1";
  int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  std::string loaded;
  for (const auto& e : std::filesystem::directory_iterator(dir / "ld")) loaded += vhtest::readFile(e.path());
  ASSERT_NE(loaded.find("libSDL2-2.0.so"), std::string::npos);  // the account is there
  EXPECT_EQ(loaded.find("varnhold_media.so"), std::string::npos);
  EXPECT_EQ(loaded.find("libavcodec.so"), std::string::npos);
  EXPECT_EQ(loaded.find("libavformat.so"), std::string::npos);
  EXPECT_EQ(loaded.find("libSDL2_mixer"), std::string::npos);
}

// A window system whose server goes away under the game (a session closed): the game ends by its
// own fatal path, logged, with code 1, not by the exit Xlib would make while the worker plays.
TEST(Program, EndsByItsOwnPathWhenTheDisplayIsLost) {
  if (std::system("command -v Xvfb >/dev/null 2>&1") != 0) GTEST_SKIP() << "no Xvfb";
  vhtest::TempDir dir;
  copyGameFolder(dir, false);
  const std::string log = (dir / "docs" / "My Games" / "Varnhold" / "ConsoleOut.txt").string();
  const std::string script = scriptWithXvfb(dir) + gameOnXvfb(dir) +
                             " & g=$!\n"
                             // Once the window, the device and the main menu are there.
                             "for i in $(seq 1200); do iconv -f UTF-16LE -t UTF-8 '" +
                             log +
                             "' 2>/dev/null | grep -q 'Main Menu -----' && break; sleep 0.1; done\n"
                             "kill $x\n"
                             "wait $g; echo $? >rc.txt\n";
  vhtest::writeFile(dir / "lose_display.sh", script);
  ASSERT_EQ(std::system(("bash '" + (dir / "lose_display.sh").string() + "'").c_str()), 0);
  EXPECT_EQ(vhtest::readFile(dir / "rc.txt"), "1\n") << vhtest::readFile(dir / "out.txt");
  const std::string bytes = logBytes(dir);
  const std::wstring text = fromUtf16le(bytes.data(), bytes.size());
  EXPECT_NE(text.find(L"The connection to the display was lost: the game ends"), std::wstring::npos);
}

// SDL's start under a window system asks for the session bus; with none to find, the bus library
// would launch one by forking the game (whose other threads may hold a lock the child then waits
// for) and running "dbus-launch" found along PATH. The game launches none: a stand-in on PATH
// would leave its mark.
TEST(Program, LaunchesNoSessionBus) {
  if (std::system("command -v Xvfb >/dev/null 2>&1") != 0) GTEST_SKIP() << "no Xvfb";
  vhtest::TempDir dir;
  copyGameFolder(dir, false);
  std::filesystem::create_directories(dir / "bin");
  vhtest::writeFile(dir / "bin" / "dbus-launch", "#!/bin/sh\ntouch '" + (dir / "launched").string() + "'\n");
  std::filesystem::permissions(dir / "bin" / "dbus-launch", std::filesystem::perms::owner_all);
  const std::string script =
      scriptWithXvfb(dir) + "unset DBUS_SESSION_BUS_ADDRESS XDG_RUNTIME_DIR\n" +
      gameOnXvfb(dir, "PATH='" + (dir / "bin").string() + "':$PATH VARNHOLD_QUIT_AT_MAIN_MENU=1 ") +
      "; echo $? >rc.txt\n"
      "kill $x\n";
  vhtest::writeFile(dir / "start.sh", script);
  ASSERT_EQ(std::system(("bash '" + (dir / "start.sh").string() + "'").c_str()), 0);
  EXPECT_EQ(vhtest::readFile(dir / "rc.txt"), "0\n") << vhtest::readFile(dir / "out.txt");
  EXPECT_FALSE(std::filesystem::exists(dir / "launched"));
}
