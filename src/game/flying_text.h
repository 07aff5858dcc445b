#pragma once
// cFlyingTextManager: the captions that rise over a unit or a hex after an action and fade.
// Actions add them on both threads; the main thread ages them every frame and the map's draw
// code draws them. On the worker the manager also makes the computer wait until the captions
// of its actions have been seen.
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/font.h"

namespace plat {
class Sprite;
}  // namespace plat

namespace vh {

class cUnit;

struct sFlyingTextStyle {
  std::string name = "Default";
  int left = -58, top = 66, right = 222, bottom = 86;  // relative to the anchor's screen position
  float lifetimeMs = 3000.0f;
  float rise = 45.0f;   // pixels over the whole life
  bool fadeIn = false;  // false: fades out over its life
  std::wstring fontFace = L"Impact";
  int fontHeight = 20;
  int fontWeight = 100;
  uint32_t textColour = 0xFFFF0000u;  // ARGB
  uint32_t shadowColour = 0xFF000000u;
  // Made on the main thread when first drawn, so a style read before a bad line, or a font
  // released with the device, is drawn all the same.
  mutable std::unique_ptr<plat::Font> font;
};

struct sFlyingText {
  int col = -1, row = -1;       // the hex, or -1, -1 for a unit's caption
  const cUnit* unit = nullptr;  // compared, never followed: the unit may be gone
  float remainingMs = 0.0f;
  float delayMs = 0.0f;
  std::wstring text;
  const sFlyingTextStyle* style = nullptr;  // owned by the manager

  // A hex's captions show over it whether or not a unit stands there; a unit's own captions
  // show wherever the unit is drawn.
  bool shownAt(const cUnit* unitOnHex, int column, int rowOfHex) const {
    return unit ? unit == unitOnHex : col == column && row == rowOfHex;
  }
};

// How a caption looks at a moment of its life: its alpha (0..1) and how far it has risen.
struct sCaptionLook {
  float alpha = 0.0f;
  float riseOffset = 0.0f;  // pixels above its resting place
};
sCaptionLook captionLook(const sFlyingTextStyle& style, float remainingMs);

class cFlyingTextManager {
 public:
  static constexpr int kAiWaitLimitMs = 25000;
  static constexpr const wchar_t* kStyleFile = L"data\\gfx\\flying_letters_appearance.csv";

  cFlyingTextManager();
  ~cFlyingTextManager();
  cFlyingTextManager(const cFlyingTextManager&) = delete;
  cFlyingTextManager& operator=(const cFlyingTextManager&) = delete;

  // Reads the style file of the working folder; true when the whole file was read. A missing
  // file leaves every caption with the default style; a bad line stops the reading.
  bool loadStyles();
  // The same from text (tests and tools); fileName names the file in the error lines.
  bool loadStylesFromText(std::string_view text, std::wstring_view fileName = kStyleFile);
  // The file line of a style: the reader's inverse.
  static std::string styleLine(const sFlyingTextStyle& style);

  // Adds a caption over the unit (col, row -1) or the hex. On the worker with
  // MapDisplay/ShowFlyingLettersAI off nothing is added.
  void add(std::wstring_view styleName, std::wstring_view text, const cUnit* unit, int col, int row,
           float delayMs);
  // Ages the captions by the frame's time and drops the ones whose life is over.
  void update(float elapsedSeconds);
  // Drops every caption.
  void clear();

  // The style a name selects: the file's style of that name, else the default style.
  const sFlyingTextStyle& style(std::wstring_view name) const;
  const sFlyingTextStyle& defaultStyle() const { return defaultStyle_; }
  size_t styleCount() const { return styles_.size(); }
  std::vector<std::string> styleNames() const;  // the file's styles, by name

  // The caption lock: the draw code holds it while it reads the captions.
  std::unique_lock<std::mutex> lockCaptions() const { return std::unique_lock(lock_); }
  const std::vector<sFlyingText>& getEntries() const { return captions_; }  // under the lock
  std::vector<sFlyingText> snapshot() const;                                // takes the lock
  int pendingCount() const { return pending_.load(); }
  bool captionAdded() const { return captionAdded_.load(); }

  // Draws the captions of the hex and of the unit on it whose delay is over, the anchor (x, y) being
  // the counter's or the hex's screen position. The caller holds the caption lock; main thread.
  void drawFor(const cUnit* unit, int col, int row, float x, float y, plat::Sprite* sprite);

  // The worker's waits (nothing on other threads): until no caption is pending, at most maxMs
  // (then the warning line and every caption dropped); 0 is returned. They wait without the
  // application lock and end at once when the worker is told to stop.
  int waitForCaptions(int maxMs);
  void waitBeforeAiAction();
  void waitAfterAiAction();

  // The fonts follow the device: told when it is lost, released when it is destroyed (they
  // are made again when next drawn).
  void onLostDevice();
  void releaseFonts();

 private:
  bool workerShouldWait() const;
  static plat::Font* fontOf(const sFlyingTextStyle& style);

  sFlyingTextStyle defaultStyle_;
  std::map<std::string, std::unique_ptr<sFlyingTextStyle>, std::less<>> styles_;
  std::atomic<bool> captionAdded_{false};
  std::vector<sFlyingText> captions_;
  std::atomic<int> pending_{0};
  mutable std::mutex lock_;  // the caption lock: after the application and network locks
};

}  // namespace vh
