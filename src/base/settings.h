#pragma once
// Program settings: "Settings.ini" in the user data folder (the settings store, kept loaded for
// the whole run) and the start-up switch of "CoreSettings.ini" in the working folder, read once
// by loadSettings into the process-wide values below. Both threads read the values; only the
// main thread changes them (and the store), so the scalars are atomics and the skin names are
// read on the main thread only.
#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vh {

class cIniFile;

// The delay table: 15 pauses in milliseconds, indexed as below.
enum eDelay : int {
  DELAY_CONTROL_HINT = 0,
  DELAY_AI_COMBAT_RESULT = 1,     // 0: the computer's combat result dialog is not shown
  DELAY_HUMAN_COMBAT_RESULT = 2,  // 0: the human combat result dialog is not shown
  DELAY_HUMAN_DEPLOY_AFTER = 3,
  DELAY_HUMAN_RECON_AFTER = 4,
  DELAY_AI_MOVE_BEFORE = 5,
  DELAY_AI_MOVE_BETWEEN = 6,
  DELAY_AI_MOVE_AFTER = 7,
  DELAY_AI_COMBAT_BEFORE = 8,
  DELAY_AI_COMBAT_AFTER = 9,
  DELAY_AI_DEPLOY_BEFORE = 10,
  DELAY_AI_DEPLOY_AFTER = 11,
  DELAY_AI_REPLACEMENT_BEFORE = 12,
  DELAY_AI_REPLACEMENT_AFTER = 13,
  DELAY_HUMAN_MOVE_BETWEEN = 14,
  DELAY_COUNT = 15
};

struct sDelayRow {
  const char* iniKey;    // "Delay/ControlHint"
  const char* labelKey;  // string-base key of the settings dialog's label
  int controlId;         // the row's value field in the settings dialog (the two ids below are the row's too)
};
extern const std::array<sDelayRow, DELAY_COUNT> kDelayTable;
// The ranges the settings dialog offers: a delay of -1 to 20 seconds (-1, "wait for a click",
// only for the two combat results) and a spotting range of up to 20 hexes. A value read from
// Settings.ini is clamped to them: beyond, the pauses and ranges overflow their arithmetic.
constexpr float kMaxDelayMs = 20000.0f;
constexpr int kMaxFogOfWarRange = 20;

struct sSettings {
  std::atomic<int> screenWidth{0};
  std::atomic<int> screenHeight{0};
  std::atomic<bool> windowed{false};      // the opposite of Main/Fullscreen
  std::atomic<unsigned> framePauseMs{0};  // slept before every frame
  std::atomic<bool> showUnits{true};
  std::atomic<bool> showUnitNames{true};
  std::wstring unitsSkin;  // main thread only
  std::atomic<bool> dynamicAppearance{true};
  std::wstring mapSkin;              // main thread only
  std::atomic<float> mapZoom{1.0f};  // the map's zoom factor, MapDisplay/Zoom / 100
  std::atomic<bool> showGrid{true};
  std::atomic<bool> showCityNames{false};
  std::atomic<bool> showApLeft{false};
  std::atomic<bool> showWeather{false};
  std::atomic<bool> showSeaZoneNames{false};
  std::atomic<int> ownershipMode{0};
  std::atomic<int> mapMode{0};  // at most 2
  std::atomic<bool> showFlyingLettersAI{true};
  std::atomic<bool> showAirSuperiority{true};
  std::atomic<int> borderMode{2};
  std::atomic<bool> showSeaZonesBorders{true};
  std::atomic<uint32_t> borderColor{0xFFFFFFFFu};  // ARGB
  std::atomic<bool> hideFleetPopup{false};
  std::atomic<int> fogOfWar{3};
  std::atomic<bool> reportEventsDescription{false};
  // F12 opens the developer console (Gameplay/DeveloperConsole); off unless the file turns it on.
  std::atomic<bool> developerConsole{false};
  std::atomic<bool> advancedRecon{false};
  std::atomic<bool> autoShowingPanels{true};
  std::atomic<bool> showFow{true};
  std::atomic<bool> showAlliesActions{true};
  std::atomic<bool> showAlliesNavalActions{true};
  std::atomic<bool> autoConvoys{false};
  std::atomic<bool> autoSeaBattle{false};            // read through isAutoSeaBattleEnabled()
  std::atomic<int> minimapOwnershipMode{0};          // 1 controller, 2 owner
  std::atomic<bool> skipEndTurnConfirmation{false};  // the opposite of InterfaceSettings/ConfirmEndTurn
  std::atomic<int> seaBattleTimeout{2};
  std::atomic<float> musicVolume{0.0f};                  // 0..1
  std::atomic<float> sfxVolume{0.0f};                    // 0..1
  std::array<std::atomic<float>, DELAY_COUNT> delays{};  // milliseconds
  std::atomic<bool> showLossesInMen{true};
  // The hex drawing's second display switch (F9); never stored.
  std::atomic<bool> secondHexDisplay{false};
};

// The process-wide settings values and the settings store (Settings.ini).
sSettings& settings();
cIniFile& settingsStore();

// Reads CoreSettings.ini and Settings.ini (start-up, main thread, before any other thread).
// Settings.ini missing from the user data folder is copied from the working folder; missing
// from both, the defaults apply and are written at the next save. A Settings.ini that is there
// but refused is moved aside (never overwritten, never lost), the game starts with the defaults
// as if it were missing, and the refusal waits to be told (takeSettingsRefusal). A Settings.ini
// that is a link to a regular file is read and saved at that file, and stays a link.
void loadSettings();

// A Settings.ini the last loadSettings refused: the file, the reason, and where it was kept.
struct sSettingsRefusal {
  std::wstring file;
  std::wstring reason;
  // The file's new name; empty when it could not be moved aside: it is then left in place
  // unread, and this run's preferences are not saved over it.
  std::wstring keptAs;
};
// The refusal to tell the player, once: the first call after loadSettings takes it.
std::optional<sSettingsRefusal> takeSettingsRefusal();
// Stores the current map zoom into MapDisplay/Zoom and saves the store: the one writer of
// Settings.ini, called after changing values in the store.
bool saveMapZoomSetting();

float getDelay(eDelay which);
void setDelay(eDelay which, float milliseconds);
// One step of a unit's move animation: the computer's or the human's pace.
inline eDelay moveStepDelay(bool computerControlled) {
  return computerControlled ? DELAY_AI_MOVE_BETWEEN : DELAY_HUMAN_MOVE_BETWEEN;
}

// The conversions loadSettings applies, for the settings dialog that changes the same values.
unsigned framePauseForLimit(int fpsLimit);             // 1000 / limit, 0 below 1
uint32_t packBorderColor(int a, int r, int g, int b);  // ((a*256+r)*256+g)*256+b, not clamped

// Back to the start values with an empty, unloaded store (tests).
void resetSettings();

}  // namespace vh
