// Program settings: CoreSettings.ini, Settings.ini and the delay table.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>

#include "base/ini_file.h"
#include "base/paths.h"
#include "base/settings.h"
#include "base/userfolder.h"
#include "game/gra.h"
#include "test_paths.h"
#include "test_util.h"

using namespace vh;

namespace {

// A working folder with settings files of the test's own; the settings start from scratch.
struct SettingsFolder {
  vhtest::TempDir dir{true};
  explicit SettingsFolder(const std::string& settingsIni, bool personal = false) {
    resetSettings();
    vhtest::resetLog(dir);
    vhtest::writeFile("CoreSettings.ini", personal ? "[Main]\r\nSavesInPersonalDocuments = true\r\n"
                                                   : "[Main]\r\nSavesInPersonalDocuments = false\r\n");
    if (!settingsIni.empty()) vhtest::writeFile("Settings.ini", settingsIni);
  }
  ~SettingsFolder() { resetSettings(); }
};

}  // namespace

TEST(Settings, DefaultsFromAnEmptyFileAndTheirSave) {
  SettingsFolder f("[Main]\r\n");
  loadSettings();
  const sSettings& s = settings();
  EXPECT_EQ(s.screenWidth, 1024);
  EXPECT_EQ(s.screenHeight, 768);
  EXPECT_TRUE(s.windowed);
  EXPECT_EQ(s.framePauseMs, 0u);
  EXPECT_FLOAT_EQ(s.mapZoom, 1.0f);
  EXPECT_EQ(s.unitsSkin, L"Counters");
  EXPECT_EQ(s.mapSkin, L"Normal");
  EXPECT_FLOAT_EQ(s.musicVolume, 1.0f);
  EXPECT_FLOAT_EQ(s.sfxVolume, 1.0f);
  EXPECT_EQ(s.borderColor, 0xFFFFFFFFu);
  EXPECT_EQ(s.borderMode, 0);
  EXPECT_EQ(s.fogOfWar, 0);
  EXPECT_FALSE(s.showLossesInMen);
  EXPECT_FALSE(s.skipEndTurnConfirmation);
  for (int i = 0; i < DELAY_COUNT; ++i) EXPECT_FLOAT_EQ(getDelay(static_cast<eDelay>(i)), 1000.0f) << i;
  EXPECT_NE(vhtest::readLogText().find(L"Loading settings..."), std::wstring::npos);

  // The save writes every key at its default: the shipped template, but for the one value it
  // sets apart (a combat result a newcomer has time to read).
  ASSERT_TRUE(saveMapZoomSetting());
  cIniFile written(L"Settings.ini");
  cIniFile shipped(widen(vhtest::sourceDir() + "/data/Settings.ini"));
  ASSERT_TRUE(shipped.loaded);
  std::vector<std::pair<std::string, std::string>> a, b;
  for (auto& [k, e] : written.entries()) a.emplace_back(k, e.value.value_or("[section]"));
  for (auto& [k, e] : shipped.entries())
    b.emplace_back(k, k == "Delay/HumanCombatResult" ? std::string("1000") : e.value.value_or("[section]"));
  EXPECT_EQ(a, b);
  EXPECT_EQ(a.size(), 9u + 57u);  // 9 sections, 57 keys
}

TEST(Settings, ValuesAndConversions) {
  SettingsFolder f(
      "[Main]\r\nResolutionX = 1280\r\nResolutionY = 1024\r\nFullscreen = yes\r\nFPSLimit = 30\r\n"
      "[MapDisplay]\r\nZoom = 150\r\nMode = 7\r\nSkin = Winter\r\n"
      "[Border]\r\nColorA = 128\r\nColorR = 0\r\nColorG = 0\r\nColorB = 0\r\n"
      "[InterfaceSettings]\r\nConfirmEndTurn = false\r\n"
      "[Audio]\r\nMusicVolume = 25\r\n"
      "[Delay]\r\nAIMoveBetween = 250\r\nHumanCombatResult = 0\r\n");
  loadSettings();
  const sSettings& s = settings();
  EXPECT_EQ(s.screenWidth, 1280);
  EXPECT_EQ(s.screenHeight, 1024);
  EXPECT_FALSE(s.windowed);
  EXPECT_EQ(s.framePauseMs, 33u);
  EXPECT_FLOAT_EQ(s.mapZoom, 1.5f);
  EXPECT_EQ(s.mapMode, 2);
  EXPECT_EQ(s.mapSkin, L"Winter");
  EXPECT_EQ(s.borderColor, 0x80000000u);
  EXPECT_TRUE(s.skipEndTurnConfirmation);
  EXPECT_FLOAT_EQ(s.musicVolume, 0.25f);
  EXPECT_FLOAT_EQ(getDelay(moveStepDelay(true)), 250.0f);
  EXPECT_FLOAT_EQ(getDelay(moveStepDelay(false)), 1000.0f);
  EXPECT_FLOAT_EQ(getDelay(DELAY_HUMAN_COMBAT_RESULT), 0.0f);
}

TEST(Settings, ConversionTables) {
  struct Fps {
    int limit;
    unsigned pause;
  };
  for (auto c : {Fps{30, 33}, {60, 16}, {1, 1000}, {1000, 1}, {2000, 0}, {0, 0}, {-5, 0}})
    EXPECT_EQ(framePauseForLimit(c.limit), c.pause) << c.limit;
  struct Color {
    int a, r, g, b;
    uint32_t want;
  };
  for (auto c : {Color{128, 0, 0, 0, 0x80000000u},
                 {255, 255, 255, 255, 0xFFFFFFFFu},
                 {0, 1, 2, 3, 0x00010203u},
                 {0, 0, 256, 0, 0x00010000u},
                 {0, 0, 0, 300, 0x0000012Cu}})
    EXPECT_EQ(packBorderColor(c.a, c.r, c.g, c.b), c.want);
  struct Mode {
    const char* text;
    int want;
  };
  for (auto c : {Mode{"7", 2}, {"2", 2}, {"-1", -1}}) {
    SettingsFolder f(std::string("[MapDisplay]\r\nMode = ") + c.text + "\r\n");
    loadSettings();
    EXPECT_EQ(settings().mapMode, c.want) << c.text;
  }
  struct Path {
    const wchar_t* folder;
    const wchar_t* name;
    const wchar_t* want;
  };
  // A file of a folder takes the folder's own separator: a real path never gets a backslash.
  for (auto c : {Path{L"Saves", L"a", L"Saves\\a"},
                 {L"Saves\\", L"a", L"Saves\\a"},
                 {L"/x/", L"a", L"/x/a"},
                 {L"/home/p/Saves", L"a", L"/home/p/Saves/a"},
                 {L"", L"a", L"a"}})
    EXPECT_EQ(pathInFolder(c.folder, c.name), c.want);
}

TEST(Settings, ZoomIsSavedRoundedUp) {
  struct Zoom {
    float factor;
    const char* want;
  };
  for (auto c : {Zoom{0.755f, "76"}, {1.0f, "100"}, {0.5f, "50"}, {2.001f, "201"}}) {
    SettingsFolder f("[Main]\r\n; kept\r\nResolutionX = 800\r\n");
    loadSettings();
    settings().mapZoom = c.factor;
    ASSERT_TRUE(saveMapZoomSetting());
    cIniFile back(L"Settings.ini");
    EXPECT_EQ(back.getString("MapDisplay/Zoom", ""), c.want) << c.factor;
    EXPECT_EQ(back.getInt("Main/ResolutionX", 0), 800);
    EXPECT_NE(vhtest::readFile("Settings.ini").find("; kept\r\r\nResolutionX = 800"), std::string::npos);
  }
}

// A whole-number zoom survives saves: the seventeen values from 10 to 400 whose float times 100
// lies just above them would creep up by one at every save if rounded up; their neighbours and
// the edges keep theirs too.
TEST(Settings, WholeNumberZoomKeepsItsValueThroughSaves) {
  SettingsFolder f("[MapDisplay]\r\nZoom = 10\r\n");
  for (int zoom :
       {15, 27, 30, 54, 60, 107, 108, 119, 120, 213, 214, 215, 216, 238, 239, 240, 241, 10, 100, 400}) {
    vhtest::writeFile("Settings.ini", "[MapDisplay]\r\nZoom = " + std::to_string(zoom) + "\r\n");
    loadSettings();
    ASSERT_TRUE(saveMapZoomSetting());
    loadSettings();
    ASSERT_TRUE(saveMapZoomSetting());
    EXPECT_EQ(cIniFile(L"Settings.ini").getInt("MapDisplay/Zoom", 0), zoom);
  }
}

// Values far outside what the dialog offers are held to its range: the spotting range and the
// pauses are used in int arithmetic and casts.
TEST(Settings, CraftedValuesAreClampedToTheDialogsRanges) {
  SettingsFolder f(
      "[Gameplay]\r\nFogOfWar = 2147483647\r\n"
      "[Audio]\r\nMusicVolume = -5\r\nSFXVolume = 2147483647\r\n"
      "[InterfaceSettings]\r\nSeaBattleTimeout = 2147483647\r\n"
      "[Delay]\r\nAIMoveBetween = 2147483647\r\nAIMoveAfter = -2147483648\r\n"
      "AICombatResult = -1000\r\nHumanCombatResult = -2147483648\r\nControlHint = 750\r\n");
  loadSettings();
  const sSettings& s = settings();
  EXPECT_EQ(s.fogOfWar, kMaxFogOfWarRange);
  EXPECT_FLOAT_EQ(s.musicVolume, 0.0f);
  EXPECT_FLOAT_EQ(s.sfxVolume, 1.0f);
  EXPECT_EQ(s.seaBattleTimeout, 20);
  EXPECT_FLOAT_EQ(getDelay(DELAY_AI_MOVE_BETWEEN), kMaxDelayMs);
  EXPECT_FLOAT_EQ(getDelay(DELAY_AI_MOVE_AFTER), 0.0f);
  EXPECT_FLOAT_EQ(getDelay(DELAY_AI_COMBAT_RESULT), -1000.0f) << "the dialog's wait for a click";
  EXPECT_FLOAT_EQ(getDelay(DELAY_HUMAN_COMBAT_RESULT), -1000.0f);
  EXPECT_FLOAT_EQ(getDelay(DELAY_CONTROL_HINT), 750.0f);
}

TEST(Settings, MissingEverywhereGoesOnWithDefaults) {
  SettingsFolder f("");
  loadSettings();
  EXPECT_EQ(settings().screenWidth, 1024);
  EXPECT_FLOAT_EQ(getDelay(DELAY_CONTROL_HINT), 1000.0f);
  EXPECT_FALSE(std::filesystem::exists("Settings.ini"));
  ASSERT_TRUE(saveMapZoomSetting());
  cIniFile back(L"Settings.ini");
  EXPECT_EQ(back.getInt("Main/ResolutionY", 0), 768);
  EXPECT_EQ(back.getInt("Delay/HumanMoveBetween", 0), 1000);
}

// A Settings.ini that is there but refused: the game starts with the defaults (not the start
// values: muted, no pauses, no window size), the player's file is kept whole under a free name,
// and the preferences set from now on are saved in a new Settings.ini. With no free name left the
// file stays in place, unread and never overwritten. Either way the refusal is told once.
TEST(Settings, ARefusedFileIsKeptAndTheGameStartsWithTheDefaults) {
  namespace fs = std::filesystem;
  const std::string overBound =
      "[Main]\r\nResolutionX = 640\r\n[Audio]\r\nMusicVolume = " + std::string(5000, '7') + "\r\n";
  const struct {
    const char* what;
    std::function<void()> make;
    const wchar_t* why;
    const char* keptAs;  // empty: left in place
  } cases[] = {
      {"a value past the bound", [&] { vhtest::writeFile("Settings.ini", overBound); },
       L"line 4: a value of 5000 bytes", "Settings.refused.ini"},
      {"a folder", [] { fs::create_directory("Settings.ini"); }, L"Settings.ini: ", "Settings.refused.ini"},
      {"a file kept before stays",
       [&] {
         vhtest::writeFile("Settings.ini", overBound);
         vhtest::writeFile("Settings.refused.ini", "kept before");
       },
       L"a value of 5000 bytes", "Settings.refused.2.ini"},
      {"no free name",
       [&] {
         vhtest::writeFile("Settings.ini", overBound);
         vhtest::writeFile("Settings.refused.ini", "kept before");
         for (int n = 2; n < 100; ++n)
           vhtest::writeFile("Settings.refused." + std::to_string(n) + ".ini", "x");
       },
       L"a value of 5000 bytes", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SettingsFolder f("");
    c.make();
    const bool wasFolder = fs::is_directory("Settings.ini");
    const std::string before = wasFolder ? std::string() : vhtest::readFile("Settings.ini");
    loadSettings();
    const sSettings& s = settings();
    EXPECT_EQ(s.screenWidth, 1024);
    EXPECT_EQ(s.screenHeight, 768);
    EXPECT_FLOAT_EQ(s.musicVolume, 1.0f);
    EXPECT_FLOAT_EQ(getDelay(DELAY_AI_MOVE_BETWEEN), 1000.0f);
    std::optional<sSettingsRefusal> told = takeSettingsRefusal();
    ASSERT_TRUE(told.has_value());
    EXPECT_FALSE(takeSettingsRefusal().has_value()) << "told once";
    EXPECT_NE(told->reason.find(c.why), std::wstring::npos) << toUtf8(told->reason);
    EXPECT_FALSE(told->reason.starts_with(L"ERROR"))
        << "the player's words, not the log's: " << toUtf8(told->reason);
    EXPECT_NE(told->file.find(L"Settings.ini"), std::wstring::npos);
    if (*c.keptAs) {
      EXPECT_NE(told->keptAs.find(widen(c.keptAs)), std::wstring::npos) << toUtf8(told->keptAs);
      EXPECT_EQ(fs::is_directory(c.keptAs), wasFolder);
      if (!wasFolder) {
        EXPECT_EQ(vhtest::readFile(c.keptAs), before);
      }
      if (fs::exists("Settings.refused.2.ini")) {
        EXPECT_EQ(vhtest::readFile("Settings.refused.ini"), "kept before");
      }
      ASSERT_TRUE(saveMapZoomSetting());
      EXPECT_EQ(cIniFile(L"Settings.ini").getInt("Main/ResolutionX", 0), 1024);
    } else {
      EXPECT_TRUE(told->keptAs.empty());
      EXPECT_FALSE(saveMapZoomSetting());
      EXPECT_EQ(vhtest::readFile("Settings.ini"), before);
    }
  }
}

// The player's own Settings.ini may be a link (a dotfiles checkout): it is read, and the
// preferences are saved into the file it leads to, which is replaced whole in its own folder;
// the link stays a link. A link to nothing is refused as any unreadable file.
TEST(Settings, ASettingsFileThatIsALinkIsReadAndSavedAtItsTarget) {
  namespace fs = std::filesystem;
  SettingsFolder f("");
  vhtest::TempDir dotfiles;
  const fs::path target = dotfiles / "varnhold-settings.ini";
  vhtest::writeFile(target, "[Main]\r\nResolutionX = 800\r\n");
  fs::create_symlink(target, "Settings.ini");
  loadSettings();
  EXPECT_FALSE(takeSettingsRefusal().has_value());
  EXPECT_EQ(settings().screenWidth, 800);
  settings().mapZoom = 0.5f;
  ASSERT_TRUE(saveMapZoomSetting());
  EXPECT_TRUE(fs::is_symlink("Settings.ini"));
  EXPECT_EQ(fs::read_symlink("Settings.ini"), target);
  EXPECT_NE(vhtest::readFile(target).find("Zoom = 50"), std::string::npos);
  EXPECT_NE(vhtest::readFile(target).find("ResolutionX = 800"), std::string::npos);
  for (auto it = fs::directory_iterator(dotfiles.path()); it != fs::directory_iterator(); ++it)
    EXPECT_EQ(it->path().filename(), target.filename()) << "nothing else left beside it";

  fs::remove(target);
  resetSettings();
  loadSettings();
  std::optional<sSettingsRefusal> told = takeSettingsRefusal();
  ASSERT_TRUE(told.has_value()) << "a link to nothing is told";
  EXPECT_EQ(settings().screenWidth, 1024);
}

TEST(Settings, PersonalFolderGetsACopyOfTheWorkingFoldersSettings) {
  SettingsFolder f("[Main]\r\nResolutionX = 640\r\n", true);
  vhtest::TempDir docs;
  std::string oldDocs = std::getenv("XDG_DOCUMENTS_DIR") ? std::getenv("XDG_DOCUMENTS_DIR") : "";
  setenv("XDG_DOCUMENTS_DIR", docs.path().c_str(), 1);
  loadSettings();
  const auto personal = docs / "My Games/Varnhold/Settings.ini";
  EXPECT_TRUE(savesInPersonalDocuments());
  EXPECT_EQ(settings().screenWidth, 640);
  EXPECT_EQ(vhtest::readFile(personal), "[Main]\r\nResolutionX = 640\r\n");
  settings().mapZoom = 0.5f;
  EXPECT_TRUE(saveMapZoomSetting());
  EXPECT_NE(vhtest::readFile(personal).find("Zoom = 50"), std::string::npos);
  EXPECT_EQ(vhtest::readFile("Settings.ini"), "[Main]\r\nResolutionX = 640\r\n");  // the template stays

  // A copy already there is never overwritten by the working folder's.
  vhtest::writeFile("Settings.ini", "[Main]\r\nResolutionX = 320\r\n");
  resetSettings();
  loadSettings();
  EXPECT_EQ(settings().screenWidth, 640);
  setenv("XDG_DOCUMENTS_DIR", oldDocs.c_str(), 1);
}

TEST(Settings, WorkingFolderWhenPersonalDocumentsOff) {
  SettingsFolder f("[Main]\r\nResolutionX = 800\r\n");
  loadSettings();
  EXPECT_FALSE(savesInPersonalDocuments());
  EXPECT_EQ(settings().screenWidth, 800);
  EXPECT_TRUE(saveMapZoomSetting());
  EXPECT_NE(vhtest::readFile("Settings.ini").find("ResolutionY = 768"), std::string::npos);
}

TEST(Settings, AutoSeaBattleIsOffInTutorials) {
  settings().autoSeaBattle = true;
  EXPECT_TRUE(isAutoSeaBattleEnabled());
  {
    cGra tutorial(LM_TUTORIAL);
    setGame(&tutorial);
    EXPECT_FALSE(isAutoSeaBattleEnabled());
    setGame(nullptr);
  }
  cGra scenario(LM_NEW_SCENARIO);
  setGame(&scenario);
  EXPECT_TRUE(isAutoSeaBattleEnabled());
  setGame(nullptr);
  settings().autoSeaBattle = false;
}
