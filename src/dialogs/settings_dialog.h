#pragma once
// cDialogUstawien: the preferences, six tabs of controls over the settings of Settings.ini.
// Every change is applied at once to the in-memory setting and to the settings store; OK
// writes Settings.ini (a failure is told) and closes the dialog, first telling the player to
// restart when the resolution or the window mode changed. It is opened by the preferences
// screen, the pause menu and the game screen's F1. There is no cancel.
#include <cstdint>
#include <string>
#include <vector>

#include "base/service.h"
#include "dialogs/dialog.h"

namespace vh {

// The music player of the shell, as the settings dialog sets its volume. The shell installs
// it at start-up; without it (tools, tests) only the setting changes.
class iMusicVolume {
 public:
  virtual ~iMusicVolume() = default;
  virtual void setMusicVolume(float volume) = 0;  // 0..1
};
VH_DECLARE_SERVICE(iMusicVolume, musicVolume);

struct sBorderColour {
  uint32_t value;  // ARGB
  const wchar_t* name;
};
// "Default" and the 147 colour keywords, in the order the box lists them.
const std::vector<sBorderColour>& borderColours();

struct sResolution {
  int index = 0, width = 0, height = 0;
  bool displayMode = true;  // the display lists it (full screen needs that; a window does not)
};
// The resolutions to offer: each mode once, only those with a layout file (hasLayout), sorted
// by width, then height, indexed by position.
std::vector<sResolution> offeredResolutions(const std::vector<std::pair<int, int>>& modes,
                                            bool (*hasLayout)(int width, int height));
// Windowed, every size that fits on the desktop (the running one always); full screen, the
// display's own modes.
std::vector<sResolution> fittingResolutions(const std::vector<sResolution>& modes, bool windowed,
                                            int desktopWidth, int desktopHeight, int currentWidth = 0,
                                            int currentHeight = 0);
// The sizes that a GUI layout file of the game folder exists for.
std::vector<std::pair<int, int>> layoutSizes();
// Every size the display lists or a layout is made for, that has a layout (offeredResolutions),
// each marked whether the display lists it.
std::vector<sResolution> displayResolutions();
// The size a game saved at width x height starts at: that one when the display shows it
// (fittingResolutions), else the largest one it shows, by area; that one too when it shows
// none or the desktop is unknown (0).
std::pair<int, int> startingResolution(int width, int height, const std::vector<sResolution>& modes,
                                       bool windowed, int desktopWidth, int desktopHeight);
// The value text of a delay row (milliseconds; index into the delay table).
std::wstring delayText(int index, float milliseconds);

struct cDialogUstawien : cDialog {
  static constexpr int kId = 82;
  enum : int {
    kTabs = 83,
    kResolutionLabel = 84,
    kResolution = 85,
    kWindowed = 86,
    kFpsLabel = 87,
    kFps = 88,
    kUnitsSkinLabel = 90,
    kUnitsSkins = 91,
    kMapSkinLabel = 97,
    kMapSkins = 98,
    kBorderLabel = 104,
    kBorderColour = 105,
    kFirstPreview = 106,
    kLastPreview = 111,
    kVisibility = 114,
    kSeaBattleDelay = 148,
    kSoundVolume = 157,
    kMusicVolume = 160,
    kOk = 180,
  };
  // The resolutions offered, rebuilt by every constructor.
  static std::vector<sResolution> displayModes;

  cDialogUstawien();
  void onGuiEvent(int event, int controlId, CDXUTControl* control) override;
  void onKeyboard(unsigned key, bool keyDown, bool altDown) override;

  // The resolution or the window mode chosen differs from the one the game runs with: the
  // restart notice is for a change, not for picking what is in use.
  bool restartNeeded = false;
  int chosenWidth = 0, chosenHeight = 0;  // the running screen's until a resolution is picked
  bool chosenWindowed = false;

  // OK: writes Settings.ini, then the restart notice or the finishing action.
  void finish();

 private:
  void fillResolutions();
  bool screenChoiceDiffers() const;
  void refreshValueTexts();
  void applyBorderColour(uint32_t colour);
  // Closes the dialog and goes back to the game or to a new main menu.
  static void finishingAction();
};

}  // namespace vh
