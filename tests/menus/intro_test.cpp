// The intro: its logos pass on a key or a click, or by themselves with "disable_intro".
#include <gtest/gtest.h>

#include <vector>

#include "base/locks.h"
#include "base/settings.h"
#include "gui/layout.h"
#include "gui/texture_slot.h"
#include "menus/intro.h"
#include "menus/main_menu.h"
#include "menus/media.h"
#include "platform/detail/decoder.h"
#include "platform/framework.h"
#include "platform/graphics.h"
#include "platform/messages.h"
#include "platform/video.h"
#include "shell/framework.h"
#include "shell/input_routing.h"
#include "shell/video.h"
#include "test_paths.h"
#include "test_util.h"

using namespace vh;

namespace {
class IntroTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vhtest::resetLog(dir_);
    vhtest::provideGuiAtlas(dir_);
    createAppLock();
    registerFrameworkCallbacks();
    ASSERT_TRUE(plat::createWindow(L"intro", 320, 240, false));
    ASSERT_FALSE(plat::failed(plat::createDevice()));
  }
  void TearDown() override {
    // The main menu that a finished intro opens goes with the test.
    deleteCurrentMenu();
    for (int i = 0; i < kGlobalTextureSlots; ++i) globalTextureSlot(i).release();
    plat::setFrameMoveCallback(nullptr);
    plat::setFrameRenderCallback(nullptr);
    plat::setKeyboardCallback(nullptr);
    plat::setMouseCallback(nullptr);
    plat::destroyWindowAndDevice();
    // The program's device callbacks go with the test: the next test's device has its own.
    plat::setDeviceCallbacks(nullptr, nullptr, nullptr, nullptr);
    deleteAppLock();
  }
  bool anyLitPixel() {
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    if (!plat::readBackBuffer(pixels, &w, &h)) return false;
    for (uint32_t p : pixels)
      if (p & 0x00FFFFFFu) return true;
    return false;
  }
  vhtest::TempDir dir_{true};
};
}  // namespace

TEST_F(IntroTest, DisableIntroPassesTheLogosWithinThreeFrames) {
  std::filesystem::create_directories(dir_ / "data");
  std::error_code ec;
  std::filesystem::copy(std::filesystem::path(vhtest::gameDir()) / "data" / "gfx", dir_ / "data" / "gfx",
                        std::filesystem::copy_options::recursive, ec);
  std::filesystem::create_directories(dir_ / "disable_intro");  // a folder of that name will do
  showIntro();
  int frames = 0;
  while (!introFinished() && frames < 10) {
    plat::frameStep();
    ++frames;
  }
  EXPECT_TRUE(introFinished());
  EXPECT_LE(frames, 3);
  // The main menu follows, with the menus' callbacks in place of the intro's.
  EXPECT_NE(dynamic_cast<cMainMenu*>(currentMenu()), nullptr);
  EXPECT_EQ(plat::frameMoveCallback(), &MenuFrameMoveCallback);
  // The logo slots now hold the cursor and the console; the atlas is loaded for the menus.
  EXPECT_EQ(globalTextureSlot(0).path, L"data\\gfx\\cur.png");
  EXPECT_EQ(globalTextureSlot(1).path, L"data\\gfx\\console.png");
  EXPECT_NE(globalTextureSlot(kSlotAtlas).texture, nullptr);
  guiLayoutTable[1] = sGuiLayoutEntry{0, 0, 1024, 768};  // the wallpapers' design rectangle
  ASSERT_TRUE(vhtest::finishPictureLoads());             // decoded beside the frames, a frame or more later
  plat::frameStep();
  EXPECT_TRUE(anyLitPixel());  // the main menu's wallpaper
  deleteCurrentMenu();
}

TEST_F(IntroTest, KeysAndClicksMoveTheLogosOn) {
  showIntro();
  plat::frameStep();
  EXPECT_EQ(introLogoState(), 1);
  IntroKeyboardCallback('A', false, false);  // a release does nothing
  EXPECT_EQ(introLogoState(), 1);
  IntroKeyboardCallback('A', true, false);
  EXPECT_EQ(introLogoState(), 2);
  IntroMouseCallback(false, true, false, false, false, 0, 5, 5);  // only the left button counts
  EXPECT_EQ(introLogoState(), 2);
  IntroMouseCallback(true, false, false, false, false, 0, 5, 5);
  EXPECT_EQ(introLogoState(), 3);
  plat::frameStep();
  EXPECT_TRUE(introFinished());
}

namespace {
// A movie player that plays until stopped or until its polls run out, and says what it did.
struct FakeMovieLog {
  std::vector<std::wstring> opened;
  int stops = 0;
  int presents = 0;
  int volume = -1;
  int pollsPerMovie = 3;
};
FakeMovieLog g_movies;

class FakeMoviePlayer : public iMoviePlayer {
 public:
  bool open(const std::wstring& path) override {
    if (path.find(L"intro2") != std::wstring::npos) return false;  // as if missing
    g_movies.opened.push_back(path);
    return true;
  }
  void play() override { playing_ = true; }
  void stop() override {
    ++g_movies.stops;
    playing_ = false;
  }
  bool isPlaying() override { return playing_ && polls_++ < g_movies.pollsPerMovie; }
  void setVolume(int percent) override { g_movies.volume = percent; }
  void present() override { ++g_movies.presents; }

 private:
  bool playing_ = false;
  int polls_ = 0;
};

// Movies from the fake player; no music.
struct FakeMedia : iMenuMedia {
  bool movies = true;
  std::unique_ptr<iMoviePlayer> createMoviePlayer() override {
    return movies ? std::make_unique<FakeMoviePlayer>() : nullptr;
  }
  void playSpecificFile(const std::string&, bool) override {}
  void stopSpecificFile() override {}
};

class IntroMovies : public IntroTest {
 protected:
  FakeMedia fakeMedia;
  void SetUp() override {
    IntroTest::SetUp();
    g_movies = FakeMovieLog{};
    menuMediaSlot().install(fakeMedia);
  }
  void TearDown() override {
    menuMediaSlot().uninstall();
    plat::sendMessage(plat::WM_KEYUP, plat::VK_ESCAPE, 0);
    IntroTest::TearDown();
  }
};
}  // namespace

TEST_F(IntroMovies, PlaysTheThreeMoviesInOrderAndLogsEach) {
  settings().musicVolume = 0.7f;
  showIntro();
  EXPECT_EQ(g_movies.opened, (std::vector<std::wstring>{L"data\\intro.avi", L"data\\intro3.avi"}));
  EXPECT_EQ(g_movies.volume, 70);
  EXPECT_EQ(g_movies.stops, 0);  // each ran to its end
  EXPECT_GE(g_movies.presents, 2 * 3);
  const std::wstring log = vhtest::readLogText();
  const size_t a = log.find(L"Loading intro movie from data\\intro.avi [OK]");
  const size_t b = log.find(L"Loading intro movie from data\\intro2.avi [FAILED]");
  const size_t c = log.find(L"Loading intro movie from data\\intro3.avi [OK]");
  ASSERT_NE(a, std::wstring::npos);
  ASSERT_NE(b, std::wstring::npos);
  ASSERT_NE(c, std::wstring::npos);
  EXPECT_LT(a, b);
  EXPECT_LT(b, c);
  EXPECT_EQ(introLogoState(), 0);  // the logos start with the first frame
  settings().musicVolume = 0.0f;
}

TEST_F(IntroMovies, HoldingEscapeEndsEachMovieAtOnceAndTheNextStillStarts) {
  g_movies.pollsPerMovie = 1000000;
  plat::sendMessage(plat::WM_KEYDOWN, plat::VK_ESCAPE, 0);
  showIntro();
  EXPECT_EQ(g_movies.opened.size(), 2u);
  EXPECT_EQ(g_movies.stops, 2);
}

TEST_F(IntroMovies, AClickEndsTheMovie) {
  g_movies.pollsPerMovie = 1000000;
  plat::sendMessage(plat::WM_LBUTTONDOWN, plat::MK_LBUTTON, 0);
  showIntro();
  plat::sendMessage(plat::WM_LBUTTONUP, 0, 0);
  EXPECT_EQ(g_movies.stops, 2);
}

TEST_F(IntroMovies, DisableIntroPlaysNoMovie) {
  vhtest::writeFile(dir_ / "disable_intro", "");
  showIntro();
  EXPECT_TRUE(g_movies.opened.empty());
  EXPECT_EQ(vhtest::readLogText().find(L"Loading intro movie"), std::wstring::npos);
}

TEST_F(IntroMovies, WithoutAPlayerTheMoviesAreLoggedAsFailed) {
  fakeMedia.movies = false;
  showIntro();
  EXPECT_NE(vhtest::readLogText().find(L"Loading intro movie from data\\intro3.avi [FAILED]"),
            std::wstring::npos);
}

TEST_F(IntroTest, TheRealPlayerShowsTheMovieInTheWindow) {
  installMenuMedia();
  std::filesystem::create_directories(dir_ / "data");
  // A short movie of our own as the first intro movie; the others are missing.
  plat::MovieFormat movie;
  movie.width = 32;
  movie.height = 24;
  movie.frames = 5;
  std::string why;
  ASSERT_TRUE(plat::encodeMovie((dir_ / "data" / "intro.avi").string(), movie,
                                [](int, std::vector<uint32_t>& argb, int, int, void*) {
                                  std::fill(argb.begin(), argb.end(), 0xFFE0E0E0u);
                                },
                                nullptr, {}, &why))
      << why;
  showIntro();
  menuMediaSlot().uninstall();
  EXPECT_NE(vhtest::readLogText().find(L"Loading intro movie from data\\intro.avi [OK]"), std::wstring::npos);
  EXPECT_GT(plat::readPixel(160, 120) & 0xFF, 0xC0u);  // the light movie filled the window
}

// The movies' decoder starts before the window where the intro will play a movie, and the first
// movie is opened on it: one codec decoder across the start and the intro. None starts where the
// intro is disabled or has no movie.
TEST_F(IntroTest, TheMoviesDecoderStartsEarlyOnlyWhereAMovieWillPlay) {
  installMenuMedia();
  plat::MovieFormat movie;
  movie.width = 32;
  movie.height = 24;
  movie.frames = 3;
  const struct {
    const char* name;
    bool movie, disabled;
    size_t started;
  } cases[] = {
      {"a movie to play", true, false, 1}, {"disabled", true, true, 0}, {"no movie", false, false, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    plat::detail::stopStreamDecoders();  // none kept from the case before
    std::filesystem::remove_all(dir_ / "data");
    std::filesystem::remove(dir_ / "disable_intro");
    std::filesystem::create_directories(dir_ / "data");
    std::string why;
    if (c.movie) {
      ASSERT_TRUE(plat::encodeMovie((dir_ / "data" / "intro.avi").string(), movie,
                                    [](int, std::vector<uint32_t>&, int, int, void*) {}, nullptr, {}, &why))
          << why;
    }
    if (c.disabled) vhtest::writeFile(dir_ / "disable_intro", "");
    const size_t logged = vhtest::readLogText().size();
    const std::vector<pid_t> before = vhtest::decoderProcesses();
    startIntroMovieDecoder();
    const std::vector<pid_t> early = vhtest::codecDecodersNotIn(before);
    EXPECT_EQ(early.size(), c.started);
    showIntro();
    EXPECT_EQ(vhtest::codecDecodersNotIn(before), early)
        << "the intro's movie is opened on the decoder started early";
    EXPECT_EQ(vhtest::readLogText().find(L"Loading intro movie from data\\intro.avi [OK]", logged) !=
                  std::wstring::npos,
              c.movie && !c.disabled);
  }
  plat::detail::stopStreamDecoders();
  menuMediaSlot().uninstall();
}

namespace {
std::vector<std::string> g_music;  // what the intro asked of the music, in order
}  // namespace

TEST_F(IntroTest, TheLogosPlayTheirJinglesAndTheMenuLoopFollows) {
  g_music.clear();
  struct Music : iMenuMedia {
    std::unique_ptr<iMoviePlayer> createMoviePlayer() override { return nullptr; }
    void playSpecificFile(const std::string& path, bool repeat) override {
      g_music.push_back("play " + path + (repeat ? " repeat" : ""));
    }
    void stopSpecificFile() override { g_music.push_back("stop"); }
  } music;
  tScopedService<iMenuMedia> scoped(menuMediaSlot(), music);
  vhtest::writeFile(dir_ / "disable_intro", "");
  showIntro();
  for (int frames = 0; !introFinished() && frames < 10; ++frames) plat::frameStep();
  ASSERT_TRUE(introFinished());
  const std::vector<std::string> expected = {"play data/music/IntroLogo.wav", "stop",
                                             "play data/music/IntroGameLogo.wav", "stop",
                                             "play data/music/MainMenuMusicLoop.wav repeat"};
  EXPECT_EQ(g_music, expected);
  deleteCurrentMenu();
}
