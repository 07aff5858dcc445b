// Flying captions: styles, the visible window, the alpha curve and the worker's waits.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "base/helpers.h"
#include "base/settings.h"
#include "countries/world.h"
#include "game/flying_text.h"
#include "game/game_hooks_fallbacks.h"
#include "game/gra.h"
#include "test_util.h"

using namespace vh;
using vhtest::readLogText;

namespace {

// The calling thread counts as the worker while one lives.
struct AsWorker {
  struct Link : cNoWorkerLink {
    bool onWorkerThread() override { return true; }
  } link;
  tScopedService<iWorkerLink> scoped{workerLinkSlot(), link};
};

// A wait that returned before its limit did not wait it out: the most a loaded machine may take
// to return at once.
constexpr std::chrono::milliseconds kCaptionWaitLimit{cFlyingTextManager::kAiWaitLimitMs};

// A line of 17 fields (the default style's values) with the name replaced.
std::string styleLine(const std::string& name) {
  sFlyingTextStyle s;
  s.name = name;
  return cFlyingTextManager::styleLine(s);
}

}  // namespace

TEST(FlyingTextTest, VisibleWindowFollowsDelayAndLife) {
  cFlyingTextManager m;
  m.add(L"no such style", L"-3", nullptr, 2, 3, 500.0f);
  ASSERT_EQ(m.pendingCount(), 1);
  EXPECT_EQ(m.snapshot()[0].style, &m.defaultStyle());
  EXPECT_TRUE(m.captionAdded());

  // (frame time in ms, whether it is still alive after the frame, whether it is drawn)
  struct Step {
    float advanceMs;
    bool alive;
    bool drawn;
  };
  // At 500 ms the delay runs out, and that frame does not shorten the life: drawn from 500 ms,
  // gone at 3500 ms after adding.
  const Step steps[] = {{400, true, false}, {100, true, true}, {2990, true, true}, {10, false, false}};
  for (const Step& s : steps) {
    m.update(s.advanceMs / 1000.0f);
    EXPECT_EQ(m.pendingCount(), s.alive ? 1 : 0) << s.advanceMs;
    if (s.alive) {
      EXPECT_EQ(m.snapshot()[0].delayMs <= 0, s.drawn) << s.advanceMs;
    }
  }
}

// A strike's captions name the hex; the defender standing on it must not hide them.
TEST(FlyingTextTest, HexCaptionsShowOverAUnitAndUnitCaptionsFollowTheUnit) {
  const auto* unitA = reinterpret_cast<const cUnit*>(0x10);
  const auto* unitB = reinterpret_cast<const cUnit*>(0x20);
  sFlyingText hexCaption;
  hexCaption.col = 4;
  hexCaption.row = 7;
  sFlyingText unitCaption;
  unitCaption.unit = unitA;
  struct Case {
    const sFlyingText* caption;
    const cUnit* unitOnHex;
    int col, row;
    bool shown;
  };
  const Case cases[] = {
      {&hexCaption, nullptr, 4, 7, true}, {&hexCaption, unitA, 4, 7, true},
      {&hexCaption, unitA, 4, 8, false},  {&unitCaption, unitA, 9, 9, true},
      {&unitCaption, unitB, 9, 9, false}, {&unitCaption, nullptr, -1, -1, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.caption->shownAt(c.unitOnHex, c.col, c.row), c.shown)
        << (c.caption == &hexCaption ? "hex" : "unit") << " caption at " << c.col << "," << c.row;
}

TEST(FlyingTextTest, AlphaCurveAndRise) {
  sFlyingTextStyle out;  // fades out, rises 45 over 3000 ms
  struct Case {
    float remaining;
    float alpha;
    float rise;
  };
  for (const Case& c : {Case{3000, 1.0f, 0.0f}, Case{1500, 0.125f, 22.5f}, Case{750, 0.015625f, 33.75f},
                        Case{0, 0.0f, 45.0f}}) {
    sCaptionLook look = captionLook(out, c.remaining);
    EXPECT_NEAR(look.alpha, c.alpha, 1e-6) << c.remaining;
    EXPECT_NEAR(look.riseOffset, c.rise, 1e-4) << c.remaining;
  }
  sFlyingTextStyle in;
  in.fadeIn = true;
  EXPECT_NEAR(captionLook(in, 3000).alpha, 0.0f, 1e-6);
  EXPECT_NEAR(captionLook(in, 1500).alpha, 0.125f, 1e-6);
  EXPECT_NEAR(captionLook(in, 0).alpha, 1.0f, 1e-6);
}

TEST(FlyingTextTest, StyleFileLines) {
  vhtest::TempDir dir;
  vhtest::resetLog(dir);
  cFlyingTextManager m;
  const std::string text =
      "# name;left;top;width;height;life;rise;fadein;face;height;weight;r;g;b;r;g;b\n"
      "\n"
      ";a comment too\r\n"
      "land combat;-50;60;200;30;2500.5;40;1;Impact;18;75;255;255;0;10;20;30\r\n"
      "Default;-10;5;100;20;1000;10;0;Arial;12;0;1;2;3;4;5;6;extra;fields\n";
  ASSERT_TRUE(m.loadStylesFromText(text));
  EXPECT_EQ(m.styleCount(), 2u);
  const sFlyingTextStyle& land = m.style(L"land combat");
  EXPECT_EQ(land.left, -50);
  EXPECT_EQ(land.top, 60);
  EXPECT_EQ(land.right, 150);
  EXPECT_EQ(land.bottom, 90);
  EXPECT_FLOAT_EQ(land.lifetimeMs, 2500.5f);
  EXPECT_FLOAT_EQ(land.rise, 40.0f);
  EXPECT_TRUE(land.fadeIn);
  EXPECT_EQ(land.fontFace, L"Impact");
  EXPECT_EQ(land.fontHeight, 18);
  EXPECT_EQ(land.fontWeight, 700);
  EXPECT_EQ(land.textColour, 0xFFFFFF00u);
  EXPECT_EQ(land.shadowColour, 0xFF0A141Eu);
  // The file's "Default" serves captions that ask for it; unknown names get the built-in one.
  EXPECT_EQ(m.style(L"Default").fontFace, L"Arial");
  EXPECT_EQ(&m.style(L"recon"), &m.defaultStyle());
  EXPECT_EQ(m.defaultStyle().fontFace, L"Impact");
  // The writer is the reader's inverse.
  EXPECT_EQ(cFlyingTextManager::styleLine(land),
            "land combat;-50;60;200;30;2500.5;40;1;Impact;18;75;255;255;0;10;20;30");
}

TEST(FlyingTextTest, BadStyleLineStopsTheReading) {
  std::string sixteen = styleLine("short");
  sixteen.erase(sixteen.rfind(';'));
  std::string badNumber = styleLine("word");
  badNumber.replace(badNumber.find(";-58;"), 5, ";x;");
  std::string badColour = styleLine("colour");
  badColour.replace(badColour.rfind(";0"), 2, ";256");
  // Extreme numbers, whose sums and products once overflowed: a huge left plus a width, a huge
  // weight code.
  std::string hugeLeft = styleLine("left");
  hugeLeft.replace(hugeLeft.find(";-58;"), 5, ";2147483647;");
  std::string hugeWidth = styleLine("width");
  hugeWidth.replace(hugeWidth.find(";280;"), 5, ";2147483647;");
  std::string hugeWeight = styleLine("weight");
  hugeWeight.replace(hugeWeight.find(";Impact;20;0;"), 13, ";Impact;20;2147483647;");
  std::string tooBig = styleLine("range");
  tooBig.replace(tooBig.find(";-58;"), 5, ";99999999999;");
  for (const std::string& bad : {sixteen, badNumber, badColour, hugeLeft, hugeWidth, hugeWeight, tooBig}) {
    vhtest::TempDir dir;
    vhtest::resetLog(dir);
    cFlyingTextManager m;
    EXPECT_FALSE(m.loadStylesFromText(styleLine("first") + "\n" + bad + "\n" + styleLine("after") + "\n"));
    const std::wstring log = readLogText();
    EXPECT_NE(log.find(L"ERROR: File \"data\\gfx\\flying_letters_appearance.csv\" corrupted"),
              std::wstring::npos);
    EXPECT_NE(log.find(L"line 2"), std::wstring::npos) << "names the line";
    EXPECT_EQ(m.styleCount(), 1u) << "the earlier style stays, the later is not read";
    EXPECT_NE(&m.style(L"first"), &m.defaultStyle());
  }
}

TEST(FlyingTextTest, MissingStyleFileWarns) {
  vhtest::TempDir dir(true);
  vhtest::resetLog(dir);
  cFlyingTextManager m;
  EXPECT_FALSE(m.loadStyles());
  EXPECT_NE(readLogText().find(L"Warning: Unable to open \"data\\gfx\\flying_letters_appearance.csv\""),
            std::wstring::npos);
  EXPECT_EQ(m.styleCount(), 0u);
}

TEST(FlyingTextTest, WorkerCaptionsFollowTheSetting) {
  cFlyingTextManager m;
  settings().showFlyingLettersAI = false;
  {
    AsWorker worker;
    m.add(L"Default", L"ai", nullptr, 1, 1, 0.0f);
    EXPECT_EQ(m.pendingCount(), 0) << "the computer's captions are off";
  }
  m.add(L"Default", L"human", nullptr, 1, 1, 0.0f);
  EXPECT_EQ(m.pendingCount(), 1) << "the human player's captions still appear";
  settings().showFlyingLettersAI = true;
}

TEST(FlyingTextTest, WaitEndsWhenNothingIsPendingOrAfterItsLimit) {
  vhtest::TempDir dir;
  vhtest::resetLog(dir);
  AsWorker worker;
  cFlyingTextManager m;
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(m.waitForCaptions(cFlyingTextManager::kAiWaitLimitMs), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - start, kCaptionWaitLimit) << "nothing pending: no wait";

  m.add(L"Default", L"stuck", nullptr, 1, 1, 0.0f);
  EXPECT_EQ(m.waitForCaptions(50), 0);
  EXPECT_NE(readLogText().find(L"[Warning] AI slept too long. Awakening of AI"), std::wstring::npos);
  EXPECT_EQ(m.pendingCount(), 0);
  EXPECT_TRUE(m.snapshot().empty());
}

TEST(FlyingTextTest, WaitEndsWhenTheMainThreadAgesTheCaptions) {
  AsWorker worker;
  cFlyingTextManager m;
  m.add(L"Default", L"x", nullptr, 1, 1, 0.0f);
  std::atomic<bool> done{false};
  std::thread main([&] {
    while (!done) {
      m.update(0.5f);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });
  vhtest::TempDir dir;
  vhtest::resetLog(dir);
  m.waitForCaptions(cFlyingTextManager::kAiWaitLimitMs);
  done = true;
  main.join();
  EXPECT_EQ(m.pendingCount(), 0);
  EXPECT_EQ(readLogText().find(L"AI slept too long"), std::wstring::npos);
}

TEST(FlyingTextTest, WaitEndsAtOnceWhenTheWorkerStops) {
  vhtest::TempDir dir;
  vhtest::resetLog(dir);
  AsWorker worker;
  cFlyingTextManager m;
  m.add(L"Default", L"x", nullptr, 1, 1, 0.0f);
  std::atomic<bool> stop{true};
  setThreadStopFlag(&stop);
  auto start = std::chrono::steady_clock::now();
  m.waitForCaptions(cFlyingTextManager::kAiWaitLimitMs);
  setThreadStopFlag(nullptr);
  EXPECT_LT(std::chrono::steady_clock::now() - start, kCaptionWaitLimit);
  EXPECT_EQ(readLogText().find(L"AI slept too long"), std::wstring::npos);
  EXPECT_EQ(m.pendingCount(), 1) << "the captions stay for the main thread";
}

TEST(FlyingTextTest, WaitsOnlyOnTheWorker) {
  cFlyingTextManager m;
  m.add(L"Default", L"x", nullptr, 1, 1, 0.0f);
  EXPECT_EQ(m.waitForCaptions(100000), 0);  // the main thread never waits
  EXPECT_EQ(m.pendingCount(), 1);
}

TEST(FlyingTextTest, ComputerWaitsOnlyWhenAtPeaceWithTheNextHuman) {
  vhtest::World w;
  w.add({{L"Alba", 1, 0, 0, 10, 0}, {L"Bria", 2, 0, 0, 10, 0}});
  w.c(1).humanControlled = true;
  w.game->temp.currentCountry = &w.c(2);
  cFlyingTextManager& m = *w.game->flyingTexts;
  AsWorker worker;
  // At peace the computer waits until the main thread has aged its captions away; at war it
  // goes on at once with its captions still showing.
  for (bool war : {false, true}) {
    w.game->relations.setWar(1, 2, war);
    w.game->relations.setWar(2, 1, war);
    for (bool after : {false, true}) {
      m.clear();
      m.add(L"Default", L"x", nullptr, 1, 1, 0.0f);
      std::atomic<bool> done{false};
      std::thread main;
      if (!war)
        main = std::thread([&] {
          while (!done) {
            m.update(0.5f);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
          }
        });
      // Through the model, as the unit rules call them.
      if (after)
        gModel()->waitAfterAiAction();
      else
        gModel()->waitBeforeAiAction();
      done = true;
      if (main.joinable()) main.join();
      EXPECT_EQ(m.pendingCount(), war ? 1 : 0) << "war " << war << " after " << after;
      EXPECT_EQ(m.captionAdded(), after) << "only the wait before an action clears the flag";
    }
  }
}
