// The air strike on a hex: the order of its steps, the interception over land and sea, and the
// land interceptor search.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/random.h"
#include "countries/country.h"
#include "units/unit_fixture.h"
#include "world/combat_result.h"
#include "world/hex.h"
#include "world/sea_graph.h"

using namespace vh;
using vhtest::UnitWorld;

namespace {

using Calls = std::vector<std::wstring>;

// A bomber whose interception is scripted and noted.
class ScriptedBomber : public cJednostkaLotnicza {
 public:
  // Stands in for the real interception: the scripted loss is taken whatever the answer, and
  // result is left untouched.
  bool tryIntercept(cUnit* interceptor, sCombatResult* result) override {
    calls->push_back(L"intercept by " + interceptor->name);
    strengthValue -= lossWhenIntercepted;
    return intercepted;
  }
  Calls* calls = nullptr;
  bool intercepted = false;
  int lossWhenIntercepted = 0;
};

// A land unit that notes the strike and loses a fixed share.
class NotingLand : public cJednostkaLadowa {
 public:
  // With killAttacker set it only raises the flag in result; taking the bomber out of the game is
  // left to airStrike.
  void sufferAirStrike(sCombatResult* result, cUnit* attacker, sHex*) override {
    calls->push_back(L"unit hit by " + attacker->name);
    strengthValue -= 20;
    if (killAttacker) result->attackerUnitDestroyed = true;
  }
  Calls* calls = nullptr;
  bool killAttacker = false;
};

struct CaptionLine {
  std::wstring text;
  float delay;
};

class CaptionHost : public iModelHost {
 public:
  int getGameState() const override { return 0; }
  void setGameState(int) override {}
  void hostAddCaption(std::wstring_view, std::wstring_view text, const cUnit*, int, int,
                      float delayMs) override {
    // The text arrives as a view, so it is copied to outlast the call.
    captions.push_back({std::wstring(text), delayMs});
  }
  std::vector<CaptionLine> captions;
};

class StrikeHexWorld : public UnitWorld {
 public:
  // Queued draws are shared between tests, so they are cleared here and again in the destructor.
  // Only countries 1 and 2 are at war, which leaves 3 as a neutral.
  StrikeHexWorld() {
    clearQueuedRandomDraws();
    model().setHost(&host);
    model().relations.setWar(1, 2, true);
    model().relations.setWar(2, 1, true);
  }
  ~StrikeHexWorld() {
    // The host is a member and dies before the UnitWorld base, so the model must drop its pointer
    // first.
    model().setHost(nullptr);
    clearQueuedRandomDraws();
  }
  // The model's list takes over the new bomber, while the hex and the caller hold plain pointers.
  // A test must not use the returned one after a strike that destroys the bomber.
  ScriptedBomber* bomber(int owner, int c, int r, int type) {
    auto* u = new ScriptedBomber();
    u->setType(type);
    u->ownerId = owner;
    u->col = c;
    u->row = r;
    u->supply = 5;
    u->strengthValue = 10;
    u->actionPoints = 3;
    u->name = L"Bomber";
    u->calls = &calls;
    model().airUnits.emplace_back(u);
    hex(c, r).unit = u;
    return u;
  }
  NotingLand* target(int owner, int c, int r) {
    auto* u = new NotingLand();
    u->setType(UT_INFANTRY_DIVISION);
    u->ownerId = owner;
    u->col = c;
    u->row = r;
    u->level = 2;
    u->name = L"Target";
    u->calls = &calls;
    model().landUnits.emplace_back(u);
    hex(c, r).unit = u;
    return u;
  }
  // A water hex of a new sea zone.
  int zoneAt(int c, int r) {
    int id = seaNode(SNK_SEA_ZONE);
    model().seaGraph.getNode(id)->name = L"Zone" + std::to_wstring(id);
    hex(c, r).terrain = HT_WATER;
    hex(c, r).seaZoneId = static_cast<uint16_t>(id);
    hex(c, r).controllerId = 0;
    return id;
  }
  static size_t at(const std::wstring& text, const wchar_t* key) { return text.find(key); }

  CaptionHost host;
  Calls calls;
};

TEST(HexAirStrike, LandStepsComeInOrder) {
  StrikeHexWorld w;
  // A strategic bomber, since a tactical one would skip the city and leave no city text to put in
  // order.
  ScriptedBomber* b = w.bomber(2, 0, 0, UT_STRATEGIC_BOMBER);
  NotingLand* t = w.target(1, 4, 4);
  w.city(4, 4, 2, 10.0f, CT_PORT);
  int port = w.seaNode(SNK_PORT);
  w.model().seaGraph.getNode(port)->sizeMax = w.model().seaGraph.getNode(port)->sizeCurrent = 3;
  w.hex(4, 4).seaNodeMarker = static_cast<uint16_t>(port);
  sCombatResult result;
  w.hex(4, 4).airStrike(&result, b);
  EXPECT_EQ(w.calls, (Calls{L"unit hit by Bomber"}));
  EXPECT_EQ(result.kind, CK_AIR_STRIKE_LAND);
  EXPECT_EQ(result.attackerCountryId, 2);
  EXPECT_EQ(result.defenderCountryId, 1);
  // The strike costs one of the bomber's 3 action points.
  EXPECT_EQ(b->actionPoints, 2);
  // Being attacked reveals the target: its own level rises to at least 3, and the attacker's
  // country lists it at 3.
  EXPECT_GE(t->spottedLevel, 3);
  EXPECT_EQ(w.country(2).spottedEnemies[t], 3);
  const std::wstring& text = result.defenderInfoText;
  size_t unit = w.at(text, L"report_bombardment_affected_unit"),
         city = w.at(text, L"report_bombardment_affected_city"),
         portText = w.at(text, L"report_bombardment_port_affected");
  // The position of a missing text is npos, the largest size_t, so the comparisons below could
  // pass without it. Each text must be found first.
  ASSERT_NE(unit, std::wstring::npos) << text;
  ASSERT_NE(city, std::wstring::npos) << text;
  ASSERT_NE(portText, std::wstring::npos) << text;
  EXPECT_LT(unit, city);
  EXPECT_LT(city, portText);
  ASSERT_GE(w.host.captions.size(), 2u);
  EXPECT_EQ(w.host.captions[0].text, L"air_strike");
  EXPECT_EQ(w.host.captions[0].delay, 0.0f);
  // Captions are staggered by 600 ms so they don't cover each other: the first shows at once, the
  // second at 600, a third at 1200.
  EXPECT_EQ(w.host.captions[1].delay, 600.0f);
}

TEST(HexAirStrike, WithoutUnitCityOrPortAndATacticalBomber) {
  StrikeHexWorld w;
  ScriptedBomber* b = w.bomber(2, 0, 0, UT_TACTICAL_BOMBER);
  w.city(5, 5, 2, 10.0f);  // a tactical bomber leaves the city alone
  sCombatResult result;
  w.hex(5, 5).airStrike(&result, b);
  EXPECT_TRUE(w.calls.empty());
  const std::wstring& text = result.defenderInfoText;
  // A missing unit and a missing port are each reported, whereas the spared city gets no line at
  // all.
  EXPECT_NE(w.at(text, L"report_bombardment_no_unit"), std::wstring::npos);
  EXPECT_EQ(w.at(text, L"report_bombardment_affected_city"), std::wstring::npos);
  EXPECT_NE(w.at(text, L"report_bombardment_no_port"), std::wstring::npos);
  EXPECT_FLOAT_EQ(w.model().cities[0]->productionPoints, 10.0f);
}

TEST(HexAirStrike, AttackerKilledByTheUnitStopsTheCityAndPort) {
  StrikeHexWorld w;
  ScriptedBomber* b = w.bomber(2, 0, 0, UT_STRATEGIC_BOMBER);
  // The flag is raised during the unit's step, so the later steps have to look at it before they
  // go on.
  w.target(1, 4, 4)->killAttacker = true;
  w.city(4, 4, 2, 10.0f, CT_PORT);
  sCombatResult result;
  w.hex(4, 4).airStrike(&result, b);
  EXPECT_TRUE(w.model().airUnits.empty());  // removed
  // The bomber's own hex must let go of it too, or it would keep a pointer to a removed unit. For
  // the same reason b is not read after the strike.
  EXPECT_EQ(w.hex(0, 0).unit, nullptr);
  const std::wstring& text = result.defenderInfoText;
  EXPECT_EQ(w.at(text, L"report_bombardment_affected_city"), std::wstring::npos);
  EXPECT_NE(w.at(text, L"report_bombardment_no_port"), std::wstring::npos);
  EXPECT_FLOAT_EQ(w.model().cities[0]->productionPoints, 10.0f);
}

TEST(HexAirStrike, CarrierAtTheZoneInterceptsAFarOneDoesNot) {
  // Both runs are alike except for the node the carrier's fleet is on, so the distance alone
  // explains the different outcome.
  for (bool near : {false, true}) {
    StrikeHexWorld w;
    int zone = w.zoneAt(6, 6);
    int far = w.seaNode(SNK_SEA_ZONE);
    cFleet* f = w.fleet(1, 1, near ? zone : far);
    cJednostkaMorska* carrier = w.ship(1, UT_AIRCRAFT_CARRIER, f, 8);
    carrier->name = L"Carrier";
    ScriptedBomber* b = w.bomber(2, 5, 5, UT_TACTICAL_BOMBER);
    // Scripted in the far run as well: there the empty call list shows that the bomber was never
    // asked, not that it got through.
    b->intercepted = true;
    b->lossWhenIntercepted = 2;
    sCombatResult result;
    w.hex(6, 6).airStrike(&result, b);
    if (!near) {
      EXPECT_TRUE(w.calls.empty());
      EXPECT_EQ(result.kind, CK_AIR_STRIKE_SEA_ZONE);
      EXPECT_NE(w.at(result.defenderInfoText, L"report_bombardment_sea_zone_affected"), std::wstring::npos);
      continue;
    }
    EXPECT_EQ(w.calls, (Calls{L"intercept by Carrier"}));
    // An intercepted strike still costs the action point, though it ends before the sea zone is
    // hit.
    EXPECT_EQ(b->actionPoints, 2);
    EXPECT_EQ(w.at(result.defenderInfoText, L"report_bombardment_sea_zone_affected"), std::wstring::npos);
    ASSERT_EQ(w.host.captions.size(), 3u);
    EXPECT_EQ(w.host.captions[1].text, L"air_strike_intercepted");
    // The caption shows the strength lost in the interception: 10 before, 8 after, so -2.0.
    EXPECT_EQ(w.host.captions[2].text, L"-2.0");
    EXPECT_EQ(w.host.captions[2].delay, 1200.0f);
  }
}

TEST(HexInterceptor, ThresholdsRangeLocksAndTies) {
  struct Case {
    const char* what;
    int strengthA, strengthB;
    bool lockA;
    int rangeDistanceB;  // hex distance of B from the target
    const wchar_t* best;
  } cases[] = {
      {"half is not enough", 5, 5, false, 1, L"none"},  // MaximumStrength 10: more than 5 needed
      {"above half", 6, 5, false, 1, L"A"},
      {"a tie keeps the first", 7, 7, false, 1, L"A"},
      {"more power wins", 6, 8, false, 1, L"B"},
      {"locked never intercepts", 9, 6, true, 1, L"B"},
      {"out of range", 6, 9, false, 5, L"A"},
  };
  for (const Case& c : cases) {
    StrikeHexWorld w;
    // A base of 3 with a multiplier of 1.0 lets fighters intercept up to three hexes away.
    w.setInt(kSlot_RangesBasicValue_FightersIntercept, 3);
    for (auto& country : w.model().countries)
      country->consts.setReal(kSlot_RangesMultiplierOfAirUnits_OnTechnologyLevels, 1.0f);
    // A is next to the target in every case, so only its strength and its lock can rule it out. It
    // is also added before B, which makes it the first in a tie.
    cJednostkaLotnicza* a = w.air(1, 4, 5);
    a->name = L"A";
    a->strengthValue = c.strengthA;
    a->interceptionLocked = c.lockA;
    // B shares the target's row, so the difference in columns is its distance: 1 puts it in column
    // 5, and 5 puts it in column 9, beyond the range of 3.
    cJednostkaLotnicza* b = w.air(1, 4 + c.rangeDistanceB, 4);
    b->name = L"B";
    b->strengthValue = c.strengthB;
    // This unit and the bomber below are in range and stronger, at 10 and 12, than any A or B,
    // whose highest is 9. Dropping the war check or the fighter check would make one of them win.
    w.air(3, 4, 3)->strengthValue = 10;                      // not at war with the attacker
    w.air(1, 5, 5, UT_TACTICAL_BOMBER)->strengthValue = 12;  // not a fighter
    cUnit* best = w.hex(4, 4).findInterceptor(2);
    // No interceptor comes back as null, which is turned into "none" to compare with the table.
    EXPECT_EQ(best ? best->name : std::wstring(L"none"), c.best) << c.what;
  }
}

}  // namespace
