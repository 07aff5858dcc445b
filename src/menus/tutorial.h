#pragma once
// cTutorial: the controller of a tutorial scenario. It reads the steps of "tutorial.csv" and
// the highlight pictures of "markers.csv" from the scenario folder; while it runs, each step
// waits for one thing (a hex click, a control, the OK of a text, a list row or a tab), the
// input routers drop what the step does not expect, and the highlight is drawn over the
// control the step waits for.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/game_hooks.h"

namespace vh {

class cMap;
class cTextureSlot;

struct sTutorialMarker {
  std::string name;
  cTextureSlot* picture = nullptr;  // shared through cTutorial's textures
  int sourceLeft = 0, sourceTop = 0, sourceRight = 0, sourceBottom = 0;
  int screenLeft = 0, screenTop = 0, screenRight = 0, screenBottom = 0;
  bool flag = false;
};

enum eTutorialStepKind : int {
  TSK_HEX = 0,
  TSK_CONTROL = 1,
  TSK_TEXT = 2,
  TSK_LIST_ROW = 3,
  TSK_TAB = 4,
  TSK_END = 666,
};

struct sTutorialStep {
  sTutorialMarker* marker = nullptr;  // null for text steps
  bool consumeInput = false;
  bool done = false;
  int kind = TSK_HEX;
  int controlId = 0;
  float x = 0, y = 0;
  float cameraX = -1, cameraY = -1;
  std::string key;
  int rectX = 0, rectY = 0, rectW = 0, rectH = 0;
  bool moveCamera = false;
};

class cTutorial : public iTutorialController {
 public:
  static constexpr int kAlwaysAllowed[3] = {272, 275, 276};
  // The OK of the step text dialog: it closes the dialog and completes a text step.
  static constexpr int kStepOkButton = 1124;

  // folderPattern: the scenario folder's game path with one "%s" for a file name.
  cTutorial(const std::wstring& folderPattern, cMap* map);
  ~cTutorial() override;
  cTutorial(const cTutorial&) = delete;
  cTutorial& operator=(const cTutorial&) = delete;

  bool loadSteps(const std::wstring& folderPattern);
  bool loadMarkers(const std::wstring& folderPattern);
  // The game has started on its screen: the first step, the camera at its target at once.
  void begin();
  void start();
  void nextStep();

  bool isActive() const { return active; }
  bool isStarted() const { return started; }
  bool isFinished() const { return finished; }
  bool isMouseCaptured() const { return false; }
  int getExpectedControlId() const;
  bool isControlAllowed(int controlId) const;
  bool isExpectedHexClick(int column, int row) const;
  // False: the input must not reach the game.
  bool handleMouse(bool left, bool right, bool middle, bool side1, bool side2, int wheelDelta, int x, int y);
  void render(void* device, float elapsed);

  const std::vector<sTutorialStep>& stepList() const { return steps; }
  const sTutorialStep* currentStep() const { return current < steps.size() ? &steps[current] : nullptr; }
  const std::map<std::string, std::unique_ptr<sTutorialMarker>>& markerList() const { return markers; }
  size_t textureCount() const { return textures.size(); }

 private:
  void beginStep(bool fromNextStep);
  // The hex under the mouse on the screen in use (the sea-battle grid or the map).
  bool hexUnderMouse(int x, int y, int* column, int* row) const;
  cTextureSlot* picture(const std::string& file, const std::wstring& folderPattern);

  int endCountdown = 0;
  cMap* map;
  bool active = false;
  bool finished = false;
  bool started = false;
  bool armed = false;
  size_t current = 0;  // steps.size() when none
  std::vector<sTutorialStep> steps;
  std::map<std::string, std::unique_ptr<sTutorialMarker>> markers;
  std::map<std::string, std::unique_ptr<cTextureSlot>> textures;
};

// The tutorial controller of a game loaded in tutorial mode, on the game's scenario folder.
std::unique_ptr<iTutorialController> createGameTutorial();
void beginGameTutorial();
// The map's hex highlight: the running tutorial waits for a click on this hex.
bool gameTutorialActive();
bool gameTutorialWantsHex(int column, int row);
bool gameTutorialHoldsCamera();

}  // namespace vh
