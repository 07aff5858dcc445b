/*
 * Answers the map drawing's and the cities' questions from the running game through two stateless
 * adapter objects. Each call asks gGame() afresh and keeps nothing between calls, so the adapters
 * can be handed out before a game exists and stay valid when it is replaced. Without a game they
 * give 0, null or false, or do nothing.
 */
#include "game/map_overlays.h"

#include "countries/country.h"
#include "game/flying_text.h"
#include "game/game_hooks.h"
#include "game/gra.h"
#include "world/hex.h"

namespace vh {

namespace {
class cGameMapOverlays final : public iMapOverlays {
 public:
  // The fog follows the human whose turn it is, else the last human who played: the computer's
  // turns are watched from that side.
  int viewingCountry() override {
    const cGra* game = gGame();
    if (!game) return 0;
    const cTemp& t = game->temp;
    if (t.currentCountry && t.currentCountry->isHumanControlled()) return t.currentCountry->id;
    return t.lastPlayerCountry ? t.lastPlayerCountry->id : 0;
  }
  const cUnit* movingUnit() override {
    const cGra* game = gGame();
    return game ? game->temp.movingUnit : nullptr;
  }
  const sHex* hoveredHex() override {
    const cGra* game = gGame();
    return game ? game->temp.hoveredHex : nullptr;
  }
  void drawCaptions(const sHex& hex, const sHexDrawContext& ctx, float x, float y) override {
    cGra* game = gGame();
    if (!game || !game->flyingTexts) return;
    game->flyingTexts->drawFor(hex.unit, hex.column, hex.row, x, y, ctx.sprite);
  }
  bool tutorialWantsHex(int column, int row) override { return tutorial().tutorialWantsHex(column, row); }
  // False lets the caller treat the map as having no captions: it takes a game, a text list and at
  // least one entry to give true.
  bool hasPerHexOverlays() override {
    const cGra* game = gGame();
    if (!game) return false;
    // The caller holds the caption lock.
    return game->flyingTexts && !game->flyingTexts->getEntries().empty();
  }
};

class cGameCityReports final : public iCityReports {
 public:
  void addReport(int type, int countryId, int column, int row, const std::wstring& text) override {
    cGra* game = gGame();
    // Without a game or a reports list the report is dropped silently. Its date and turn are not
    // filled in here.
    if (!game || !game->reports) return;
    sReport report;
    report.type = type;
    report.countryId = countryId;
    report.col = column;
    report.row = row;
    report.text = text;
    game->addReport(report);
  }
};
}  // namespace

iMapOverlays& gameMapOverlays() {
  // Built at the first call and kept to the end of the process, so callers may hold the reference.
  static cGameMapOverlays overlays;
  return overlays;
}

iCityReports& gameCityReports() {
  static cGameCityReports reports;
  return reports;
}

}  // namespace vh
