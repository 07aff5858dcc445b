// The message dispatch, the frame step, pausing and closing the window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/framework.h"
#include "platform/graphics.h"
#include "platform/input.h"
#include "platform/messages.h"

namespace {

// Drives the framework with made-up messages and single frame steps, and checks what its callbacks
// hear and in which order. Callbacks and hooks write short texts to one shared event list, which a
// test compares with the full expected sequence, so an extra, lost or swapped call fails it. The
// framework's state is global, so the fixture clears the callbacks and the list before a test and
// takes down the window and device after it. Tests that need a device call open() themselves; the
// packing and clipboard tests at the end use no fixture.
std::vector<std::string> g_events;

// Callbacks are registered globally, so one left behind would go on writing events during the next
// test. g_stop is not reset here: a test that registers recordMsg sets it first.
void resetCallbacks() {
  plat::setDeviceCallbacks(nullptr, nullptr, nullptr, nullptr);
  plat::setMsgProc(nullptr);
  plat::setKeyboardCallback(nullptr);
  plat::setMouseCallback(nullptr);
  plat::setFrameMoveCallback(nullptr);
  plat::setFrameRenderCallback(nullptr);
  plat::setPauseHook(nullptr);
  plat::setFrameSleepHook(nullptr);
  plat::setCloseHook(nullptr);
  g_events.clear();
}

class Framework : public ::testing::Test {
 protected:
  void SetUp() override { resetCallbacks(); }
  void TearDown() override {
    // The device goes first, while its callbacks are still registered; the events this adds are
    // cleared by the reset after it.
    plat::destroyWindowAndDevice();
    resetCallbacks();
  }
  static void open() {
    ASSERT_TRUE(plat::createWindow(L"Varnhold v1.06", 160, 120, false));
    ASSERT_EQ(plat::createDevice(), plat::kOk);
  }
};

bool g_stop = false;
plat::LParam recordMsg(unsigned msg, plat::WParam w, plat::LParam l, bool* stop) {
  g_events.push_back("msg " + std::to_string(msg));
  *stop = g_stop;
  return 0;
}

TEST_F(Framework, KeyboardAndMouseCallbacksRunBeforeTheMessageProcedure) {
  g_stop = false;
  plat::setMsgProc(&recordMsg);
  // The unary plus turns the lambda into a plain function pointer, which works only without
  // captures. That is why the tests keep what they record in globals or statics.
  plat::setKeyboardCallback(+[](unsigned key, bool down, bool alt) {
    g_events.push_back("key " + std::to_string(key) + (down ? " down" : " up") + (alt ? " alt" : ""));
  });
  plat::setMouseCallback(+[](bool l, bool r, bool m, bool s1, bool s2, int wheel, int x, int y) {
    g_events.push_back("mouse " + std::to_string(l) + std::to_string(r) + std::to_string(m) +
                       std::to_string(s1) + std::to_string(s2) + " " + std::to_string(wheel) + " " +
                       std::to_string(x) + "," + std::to_string(y));
    // After a true result the mouse messages still reach recordMsg, as 513 and 522 in the expected
    // list show.
    return true;
  });
  plat::sendMessage(plat::WM_KEYDOWN, 'A', 1);
  // 261 is the system key-up message; with the Alt flag set, F1 (code 112) arrives as "key 112 up
  // alt".
  plat::sendMessage(plat::WM_SYSKEYUP, plat::VK_F1, plat::KF_ALTDOWN | plat::KF_UP | plat::KF_REPEAT);
  plat::sendMessage(plat::WM_LBUTTONDOWN, plat::MK_LBUTTON | plat::MK_XBUTTON2, plat::makeLParam(12, 34));
  // The wheel turn travels in the high word: -240 is stored as 0xFF10 and must be read back as a
  // signed 16-bit number, as must the x of -5.
  plat::sendMessage(plat::WM_MOUSEWHEEL, plat::makeWParam(plat::MK_RBUTTON, static_cast<unsigned>(-240)),
                    plat::makeLParam(-5, 7));
  // A character message calls neither input callback, so it leaves just "msg 258".
  plat::sendMessage(plat::WM_CHAR, 'a', 1);
  const std::vector<std::string> expected = {
      "key 65 down",           "msg 256", "key 112 up alt", "msg 261", "mouse 10001 0 12,34", "msg 513",
      "mouse 01000 -240 -5,7", "msg 522", "msg 258"};
  EXPECT_EQ(g_events, expected);
}

TEST_F(Framework, KeyAndButtonStateFollowTheMessages) {
  plat::sendMessage(plat::WM_KEYDOWN, plat::VK_SHIFT, 1);
  EXPECT_TRUE(plat::isKeyDown(plat::VK_SHIFT));
  // Only the high bit, 0x8000, tells that the key is down, so the other bits are masked off.
  EXPECT_EQ(plat::asyncKeyState(plat::VK_SHIFT) & 0x8000, 0x8000);
  plat::sendMessage(plat::WM_KEYUP, plat::VK_SHIFT, plat::KF_UP | plat::KF_REPEAT);
  EXPECT_FALSE(plat::isKeyDown(plat::VK_SHIFT));
  plat::sendMessage(plat::WM_RBUTTONDOWN, plat::MK_RBUTTON, plat::makeLParam(40, 50));
  EXPECT_TRUE(plat::isKeyDown(plat::VK_RBUTTON));
  int x = 0, y = 0;
  plat::getCursorPos(&x, &y);
  EXPECT_EQ(x, 40);
  EXPECT_EQ(y, 50);
  plat::sendMessage(plat::WM_RBUTTONUP, 0, plat::makeLParam(41, 50));
  EXPECT_FALSE(plat::isKeyDown(plat::VK_RBUTTON));
  // A code far outside the 0 to 255 of virtual keys must read as not down.
  EXPECT_FALSE(plat::isKeyDown(100000));
}

TEST_F(Framework, CloseRunsTheHookWhileTheDeviceExistsThenEndsTheLoop) {
  open();
  plat::setDeviceCallbacks(
      nullptr, nullptr, +[] { g_events.push_back("lost"); }, +[] { g_events.push_back("destroyed"); });
  plat::setCloseHook(
      +[] { g_events.push_back(plat::hasDevice() ? "close with device" : "close without device"); });
  g_stop = true;  // a message procedure that stops processing keeps the window
  plat::setMsgProc(&recordMsg);
  plat::sendMessage(plat::WM_CLOSE, 0, 0);
  EXPECT_TRUE(plat::hasDevice());
  EXPECT_FALSE(plat::quitRequested());
  g_stop = false;
  plat::sendMessage(plat::WM_CLOSE, 0, 0);
  EXPECT_FALSE(plat::hasDevice());
  EXPECT_TRUE(plat::quitRequested());
  EXPECT_EQ(plat::exitCode(), 0);
  // 16 is WM_CLOSE. The first one is stopped by the procedure and leaves only its own entry; the
  // second goes on to the hook, and only then is the device lost and destroyed.
  const std::vector<std::string> expected = {"msg 16", "msg 16", "close with device", "lost", "destroyed"};
  EXPECT_EQ(g_events, expected);
}

TEST_F(Framework, PostedCloseEndsTheLoop) {
  open();
  plat::setCloseHook(+[] { g_events.push_back("close"); });
  // The close is posted from inside a frame, so the loop itself has to pick it up, or
  // runMessageLoop would not return.
  plat::setFrameMoveCallback(+[](double, float) { plat::postClose(); });
  EXPECT_EQ(plat::runMessageLoop(), 0);
  EXPECT_EQ(g_events, std::vector<std::string>{"close"});
}

TEST_F(Framework, QuitLoopGivesItsExitCode) {
  open();
  static int frames = 0;
  // A static is initialised only once, so the count is set back here for a repeated run in the
  // same process.
  frames = 0;
  plat::setFrameRenderCallback(+[](double, float) {
    if (++frames == 3) plat::quitLoop(7);
  });
  EXPECT_EQ(plat::runMessageLoop(), 7);
  EXPECT_EQ(frames, 3);
}

TEST_F(Framework, FrameStepOrderAndCallbacksReplacedFromInside) {
  open();
  plat::setFrameSleepHook(+[] { g_events.push_back("sleep"); });
  plat::setFrameMoveCallback(+[](double, float) {
    g_events.push_back("move A");
    // A screen change inside the frame move takes effect for this frame's render.
    plat::setFrameMoveCallback(+[](double, float) { g_events.push_back("move B"); });
    plat::setFrameRenderCallback(+[](double, float) { g_events.push_back("render B"); });
  });
  plat::setFrameRenderCallback(+[](double, float) { g_events.push_back("render A"); });
  plat::frameStep();
  plat::frameStep();
  // "render A" is missing because the render callback is looked up after the move has run, not at
  // the start of the step.
  const std::vector<std::string> expected = {"sleep", "move A", "render B", "sleep", "move B", "render B"};
  EXPECT_EQ(g_events, expected);
}

TEST_F(Framework, DeviceLifecycleAndFailedReset) {
  plat::setDeviceCallbacks(
      +[] {
        g_events.push_back("created");
        return plat::kOk;
      },
      +[] {
        g_events.push_back("reset");
        return plat::kOk;
      },
      +[] { g_events.push_back("lost"); }, +[] { g_events.push_back("destroyed"); });
  open();
  EXPECT_EQ(plat::resetDevice(), plat::kOk);
  plat::setDeviceCallbacks(
      nullptr, +[] { return plat::kOutOfMemory; }, nullptr, nullptr);
  EXPECT_EQ(plat::resetDevice(), plat::kOutOfMemory);
  // Creating the device gives "created" and "reset", and the good reset gives "lost" and "reset".
  // The failing reset adds nothing, since its callbacks record no events.
  const std::vector<std::string> expected = {"created", "reset", "lost", "reset"};
  EXPECT_EQ(g_events, expected);
}

TEST_F(Framework, BeginSceneFailsWithoutDeviceOrTwice) {
  EXPECT_NE(plat::beginScene(), plat::kOk);
  open();
  EXPECT_EQ(plat::beginScene(), plat::kOk);
  // A second begin inside an open scene fails but leaves that scene open, so one endScene is
  // enough to begin again.
  EXPECT_NE(plat::beginScene(), plat::kOk);
  plat::endScene();
  EXPECT_EQ(plat::beginScene(), plat::kOk);
  plat::endScene();
}

std::vector<bool> g_pauseHeard;

TEST_F(Framework, PauseCountersNeverGoBelowZero) {
  open();
  g_pauseHeard.clear();
  // The hook hears the time state after every call, even one that changes nothing: seven steps
  // give seven entries.
  plat::setPauseHook(+[](bool paused) { g_pauseHeard.push_back(paused); });
  struct Step {
    bool time, rendering;
    int timeCount, renderCount;
  };
  // True adds one to its counter and false takes one off, each counter on its own. {true, true}
  // moves 1,0 to 2,1, and {false, true} at 0,0 leaves time at 0 and raises rendering to 1.
  const Step steps[] = {
      {false, false, 0, 0},  // resuming what is not paused stays at 0
      {true, false, 1, 0},  {true, true, 2, 1},  {false, false, 1, 0},
      {false, false, 0, 0}, {false, true, 0, 1}, {false, false, 0, 0},
  };
  std::vector<bool> expectedHeard;
  for (const Step& s : steps) {
    plat::pauseTimeAndRendering(s.time, s.rendering);
    EXPECT_EQ(plat::timePauseCount(), s.timeCount);
    EXPECT_EQ(plat::renderingPauseCount(), s.renderCount);
    EXPECT_EQ(plat::isTimePaused(), s.timeCount > 0);
    expectedHeard.push_back(s.timeCount > 0);
  }
  EXPECT_EQ(g_pauseHeard, expectedHeard);
}

TEST_F(Framework, PausedTimeStandsStillAndPausedRenderingDrawsNothing) {
  open();
  static int renders = 0;
  renders = 0;
  plat::setFrameRenderCallback(+[](double, float) { ++renders; });
  plat::frameStep();
  plat::pauseTimeAndRendering(true, false);
  const double t = plat::frameTime();
  plat::frameStep();
  EXPECT_EQ(plat::frameTime(), t);
  EXPECT_EQ(plat::frameElapsed(), 0.0f);
  // Paused time alone does not stop drawing: the second step still renders.
  EXPECT_EQ(renders, 2);
  // This one call resumes time and pauses rendering, so the next step leaves the count at 2.
  plat::pauseTimeAndRendering(false, true);
  plat::frameStep();
  EXPECT_EQ(renders, 2);
  plat::pauseTimeAndRendering(false, false);
  plat::frameStep();
  EXPECT_EQ(renders, 3);
}

TEST(Messages, Packing) {
  // A negative x of -3 fills the low word as 0xFFFD; it must come back signed and leave the 700 in
  // the high word untouched.
  EXPECT_EQ(plat::xFromLParam(plat::makeLParam(-3, 700)), -3);
  EXPECT_EQ(plat::yFromLParam(plat::makeLParam(-3, 700)), 700);
  EXPECT_EQ(plat::wheelDeltaFromWParam(plat::makeWParam(plat::MK_SHIFT, static_cast<unsigned>(-120))), -120);
  EXPECT_EQ(plat::loWord(plat::makeWParam(plat::MK_SHIFT, 5)), plat::MK_SHIFT);
  EXPECT_EQ(plat::WM_KEYDOWN, 0x0100u);
  EXPECT_EQ(plat::WM_CLOSE, 0x0010u);
}

TEST(Clipboard, WideTextRoundTrips) {
  // Letters outside ASCII show that the text is not narrowed on the way. The space after \x20AC
  // ends the escape; a digit there would be read as part of it.
  const std::wstring text = L"Zażółć \x20AC 1939";
  EXPECT_TRUE(plat::setClipboardText(text));
  EXPECT_EQ(plat::clipboardText(), text);
}

}  // namespace
