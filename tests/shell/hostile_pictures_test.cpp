// Pictures a player may be handed in a scenario or a mod, each made to cost far more than its
// size: the game reaches its menu, and a scenario's game its screen, with each in place, under
// the budget of a hostile file, the refused ones told with the file and the reason.
#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/game_limits.h"
#include "base/text.h"
#include "platform/image.h"
#include "test_paths.h"
#include "test_util.h"

namespace {

namespace fs = std::filesystem;
using vhtest::quoted;

// A 1 x 1 grey picture, with these chunks before its pixels.
std::string greyPixel(const std::string& before) {
  const std::string header("\0\0\0\1\0\0\0\1\x08\0\0\0\0", 13);
  return std::string("\x89PNG\r\n\x1A\n", 8) + vhtest::pngChunk("IHDR", header) + before +
         vhtest::pngChunk("IDAT", vhtest::zlibCompressed(std::string("\0\x80", 2))) +
         vhtest::pngChunk("IEND", "");
}

// A copy of the built game folder without the intro, its log in dir/docs.
struct GameCopy {
  vhtest::TempDir dir;
  fs::path game = dir / "game";
  GameCopy() {
    std::error_code ec;
    fs::copy(vhtest::gameDir(), game, fs::copy_options::recursive, ec);
    vhtest::writeFile(game / "CoreSettings.ini", "[Main]\nSavesInPersonalDocuments = false\n");
    vhtest::writeFile(game / "disable_intro", "");
    fs::create_directories(dir / "docs");
  }
  std::string environment() const {
    return "cd " + quoted(game) +
           " && ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 SDL_VIDEODRIVER=dummy "
           "SDL_AUDIODRIVER=dummy XDG_DOCUMENTS_DIR=" +
           quoted(dir / "docs") + " ";
  }
  // The game until its main menu.
  vhtest::BoundedRun toTheMenu() const {
    return vhtest::runBounded(environment() + "VARNHOLD_QUIT_AT_MAIN_MENU=1 " +
                              quoted(fs::path(vhtest::binaryDir()) / "varnwar"));
  }
  // The scenario's game screen, its countries' flags loaded as a game's start loads them.
  vhtest::BoundedRun gameScreen(const std::string& scenario) const {
    return vhtest::runBounded(environment() + "VHTOOL_LOG=" + quoted(dir / "docs" / "tool.txt") + " " +
                              vhtest::kVhtool + " game-shot " + quoted(game / "data/scenarios" / scenario) +
                              " " + quoted(dir / "shot.png") + " 2>&1");
  }
  // The game's log, or the tool's.
  std::wstring log(bool tool = false) const {
    const std::string bytes = vhtest::readFile(
        tool ? dir / "docs" / "tool.txt" : dir / "docs" / "My Games" / "Varnhold" / "ConsoleOut.txt");
    return vh::fromUtf16le(bytes.data(), bytes.size());
  }
};

}  // namespace

// Half the budget of a hostile file: the game's own peak with room for one picture more. The
// sanitizers' shadow memory and quarantine take the other half.
constexpr uint64_t kGameWithOnePicture = vhtest::kHostileFileBudget / (vhtest::kSanitized ? 1 : 2);

// The main menu's wallpaper a grey pixel with 999 compressed text chunks of 8 MB each (8 GB
// inflated, in a file of 8 MB): the text is skipped unread, the pixel shown.
TEST(HostileMedia, APictureOfAThousandTextChunksIsShownWithoutItsText) {
  GameCopy g;
  const std::string text = vhtest::pngChunk(
      "zTXt", std::string("Comment\0\0", 9) + vhtest::zlibCompressed(std::string(8 << 20, 't')));
  std::string texts;
  for (int i = 0; i < 999; ++i) texts += text;
  vhtest::writeFile(g.game / "data/gfx/wallpaper_main.png", greyPixel(texts));
  const vhtest::BoundedRun r = g.toTheMenu();
  ASSERT_TRUE(r.exited) << "signal " << r.signal << (r.timedOut ? ", timed out" : "");
  EXPECT_EQ(r.status, 0);
  EXPECT_LT(r.peakBytes, vhtest::kHostileFileBudget);
  EXPECT_EQ(g.log().find(L"wallpaper_main.png is not read"), std::wstring::npos) << vh::toUtf8(g.log());
}

// The seven pictures the start-up prefetches, each 4096 x 4096 (64 MiB decoded): each is counted
// from its header with the pictures held (decoding, waiting for their upload, and textures)
// before it is decoded, and those past the bound are refused undecoded and told. The menu's
// peak is the game's own with its pictures, the bound, and one picture more at its upload.
TEST(HostileMedia, SevenLargestStartUpPicturesKeepToThePicturesBound) {
  GameCopy own;
  const vhtest::BoundedRun ownRun = own.toTheMenu();
  ASSERT_TRUE(ownRun.exited) << "signal " << ownRun.signal << (ownRun.timedOut ? ", timed out" : "");
  GameCopy g;
  const int side = plat::kLargestPictureSide;
  const std::vector<uint32_t> pixels(static_cast<size_t>(side) * side, 0xFF406080u);
  const fs::path gfx = g.game / "data/gfx";
  ASSERT_TRUE(plat::savePng((gfx / "GUI.png").string(), pixels.data(), side, side));
  for (const char* name :
       {"logof.png", "logog.png", "cur.png", "console.png", "Flags/unknown.png", "wallpaper_main.png"})
    fs::copy_file(gfx / "GUI.png", gfx / name, fs::copy_options::overwrite_existing);
  const vhtest::BoundedRun r = g.toTheMenu();
  ASSERT_TRUE(r.exited) << "signal " << r.signal << (r.timedOut ? ", timed out" : "");
  EXPECT_EQ(r.status, 0);
  const uint64_t onePicture = uint64_t(side) * side * 4;
  // The sanitizers hold what is freed a while (their quarantine): the intro's two logos, let go
  // for the cursor and the console.
  const uint64_t quarantined = vhtest::kSanitized ? 2 * onePicture : 0;
  const uint64_t pictures = vh::limits::kMostPictureBytes + onePicture + quarantined;
  // AddressSanitizer keeps a byte of shadow for each eight bytes, written as a picture's memory is
  // handed out, freed and reused: the game's peak may hold up to an eighth of the pictures' bytes
  // more. Measured with this test on two cores at nice 10 beside two busy loops on them (taskset
  // -c 6,7): the seven's peaks spread over 20 MiB in eight runs (549 to 570 MB, 98 to 118 MiB
  // under the pictures alone, as the decoding and uploads fell); a loaded CI run came 2 MiB over.
  const uint64_t shadow = vhtest::kSanitized ? pictures / 8 : 0;
  EXPECT_LE(r.peakBytes, ownRun.peakBytes + pictures + shadow)
      << "own pictures " << (ownRun.peakBytes >> 20) << " MiB, the seven " << (r.peakBytes >> 20) << " MiB";
  EXPECT_NE(
      g.log().find(L"4096 x 4096 pixels, more than the pictures the game holds in all have room left for"),
      std::wstring::npos)
      << vh::toUtf8(g.log());
}

// Every country's flag of a scenario a link to one file that is refused at its end, after 16 MB
// of a chunk of no meaning: read once, refused for each flag with the reason; and a
// scenario whose folder of flags is a link out of it: refused, the game's own flags shown.
TEST(HostileMedia, FlagsLinkedToOneRefusedFileOrOutOfTheScenarioAreRefusedOnce) {
  GameCopy g;
  const fs::path flags = g.game / "data/scenarios/Sample1939/Flags";
  const std::string refused = greyPixel(vhtest::pngChunk("juNk", std::string(16 << 20, 'j')));
  vhtest::writeFile(g.dir / "refused.png",
                    refused.substr(0, refused.size() - 30) + vhtest::pngChunk("IEND", ""));
  int linked = 0;
  for (const auto& e : fs::directory_iterator(flags)) {
    fs::remove(e.path());
    fs::create_hard_link(g.dir / "refused.png", e.path());
    ++linked;
  }
  ASSERT_GT(linked, 5);
  const vhtest::BoundedRun linkedRun = g.gameScreen("Sample1939");
  EXPECT_TRUE(linkedRun.exited) << linkedRun.out;
  EXPECT_EQ(linkedRun.status, 0) << linkedRun.out;
  EXPECT_LT(linkedRun.peakBytes, kGameWithOnePicture);
  EXPECT_NE(g.log(true).find(L"Flags/Britannia.png is not read: a chunk runs past the end of the file"),
            std::wstring::npos)
      << vh::toUtf8(g.log(true));

  const fs::path other = g.game / "data/scenarios/Invasion";
  fs::rename(other / "Flags", g.dir / "elsewhere");
  fs::create_directory_symlink(g.dir / "elsewhere", other / "Flags");
  const vhtest::BoundedRun outRun = g.gameScreen("Invasion");
  EXPECT_TRUE(outRun.exited) << outRun.out;
  EXPECT_EQ(outRun.status, 0) << outRun.out;
  EXPECT_NE(
      g.log(true).find(L"a folder on its way is a symbolic link that leads out of the folder holding it"),
      std::wstring::npos)
      << vh::toUtf8(g.log(true));
}
