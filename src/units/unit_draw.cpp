/*
 * Draws unit counters on the map, in sea battles and in panels, in two stages. The layout
 * functions read a unit and one level of a sprite set and append pieces, pictures or texts with
 * place, colour and depth, to a list. drawCounter then plays that list in order through a sprite
 * and puts the sprite's transform back. Land and air units share one layout through tables of
 * rectangle indexes, while ships have their own. The entry points choose the set level, the
 * viewer, the blink phase and any extra scaling.
 */
#include "units/unit_draw.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <tuple>

#include "base/format.h"
#include "base/log.h"
#include "base/settings.h"
#include "countries/country.h"
#include "gui/device_objects.h"
#include "gui/texture_slot.h"
#include "platform/clock.h"
#include "platform/font.h"
#include "platform/graphics.h"
#include "units/unit.h"
#include "world/camera.h"
#include "world/fleet.h"
#include "world/map_render.h"
#include "world/model.h"
#include "world/skin.h"

namespace vh {

namespace {

// While this is null, unitBlinkPhase reads the platform's tick count.
BlinkClockFn g_blinkClock = nullptr;

// Size of one unit picture on the unit sheet, in pixels.
constexpr int kCellW = 128, kCellH = 100;

plat::Rect cell(int left, int top) { return {left, top, left + kCellW, top + kCellH}; }

// A skin leaves a part out by a missing or empty rectangle; the layouts ask this before they place
// the part.
bool on(const sSpriteSetLevel& set, size_t i) { return i < set.rects.size() && !set.rects[i].empty(); }
// Gives a shared empty rectangle for an index past the end, so callers can hold a reference for
// any index; drawCounter skips a piece whose source is empty.
const plat::Rect& rectAt(const sSpriteSetLevel& set, size_t i) {
  static const plat::Rect none{};
  return i < set.rects.size() ? set.rects[i] : none;
}

// Perceived lightness 0..255 of an ARGB colour.
int lightness(uint32_t c) {
  const int r = static_cast<int>((c >> 16) & 0xFF), g = static_cast<int>((c >> 8) & 0xFF),
            b = static_cast<int>(c & 0xFF);
  // The weights add up to 1000, so white gives 255 and black 0; pure red gives 76 and pure green
  // 149.
  return (299 * r + 587 * g + 114 * b) / 1000;
}
int lightnessDistance(uint32_t a, uint32_t b) { return std::abs(lightness(a) - lightness(b)); }
// Smallest lightness difference at which a text keeps its own colours. White text (255) on grey
// 204 differs by 51 and is recoloured.
constexpr int kMinTextContrast = 90;

// Ties the output list to the counter's corner: the rectangles of a sprite set are relative to
// that corner, and x and y are added here.
struct sPlacer {
  tCounter& out;
  float x, y;
  void sprite(eCounterTexture tex, const plat::Rect& src, const plat::Rect& place, float depth,
              uint32_t colour = 0xFFFFFFFFu) const {
    sCounterPiece p;
    p.texture = tex;
    p.source = src;
    p.x = x + static_cast<float>(place.left);
    p.y = y + static_cast<float>(place.top);
    p.width = static_cast<float>(place.width());
    p.height = static_cast<float>(place.height());
    p.colour = colour;
    p.depth = depth;
    out.push_back(p);
  }
  // A marker: its source, moved down by k of its heights (the alternate picture is k = 1).
  void marker(const sSpriteSetLevel& set, size_t placeIdx, size_t srcIdx, int k, float depth) const {
    // Works on a copy, since the set's rectangle is shared. A source from 20 to 40 with k = 1
    // becomes 40 to 60.
    plat::Rect src = rectAt(set, srcIdx);
    const int h = src.height();
    src.top += k * h;
    src.bottom += k * h;
    sprite(COUNTER_INFO_SHEET, src, rectAt(set, placeIdx), depth);
  }
  // A text: the shadow one pixel right and down, then the text. On a counter of about the
  // text's own lightness (a white country's digits on its white counter) the text turns dark
  // or light, with the opposite shadow, so that it stays readable.
  void text(const std::wstring& s, const sLabelStyle& style, float depth, uint32_t background = 0) const {
    // A background of 0 means "unknown" and switches the contrast test off; the names are written
    // that way.
    uint32_t colour = style.color, shadow = style.shadow;
    if (background != 0 && lightnessDistance(colour, background) < kMinTextContrast) {
      const bool lightBackground = lightness(background) >= 128;
      colour = lightBackground ? 0xFF000000u : 0xFFFFFFFFu;
      shadow = lightBackground ? 0xC0FFFFFFu : 0xC0000000u;
    }
    // Both passes have the same depth, so the shadow must enter the list first to lie under the
    // text.
    for (int pass = 0; pass < 2; ++pass) {
      sCounterPiece p;
      p.text = s;
      p.style = &style;
      p.shadow = pass == 0;
      p.x = x + static_cast<float>(style.rect.left + (pass == 0 ? 1 : 0));
      p.y = y + static_cast<float>(style.rect.top + (pass == 0 ? 1 : 0));
      p.width = static_cast<float>(style.rect.width());
      p.height = static_cast<float>(style.rect.height());
      p.colour = pass == 0 ? shadow : colour;
      p.depth = depth;
      out.push_back(p);
    }
  }
};

// Null for a missing or empty label, which lets the layouts skip that text.
const sLabelStyle* labelAt(const sSpriteSetLevel& set, size_t i) {
  return i < set.labels.size() && !set.labels[i].rect.empty() ? &set.labels[i] : nullptr;
}

// Indexes of the roles, by kind (see the header).
struct sRoles {
  // Each role holds the index of its place rectangle. The source is the next index, except where a
  // separate Src member names it.
  size_t counter, flag, spotting, level, size, readiness, commander, experience, ap, supply, supplySrc,
      reinforcement, reinforcementSrc, frozen, frozenSrc;
};
// Marks a role that a kind of unit lacks; the layout compares with it before it uses the index.
constexpr size_t kNone = 999;
constexpr sRoles kLandRoles{0, 2, 4, 6, 8, 10, 12, 14, 16, 21, 22, 23, 24, 0, 1};
// Air counters have no size, experience or frozen marker.
constexpr sRoles kAirRoles{0, 2, 4, 6, kNone, 8, 10, kNone, 12, 17, 18, 3, 1, kNone, kNone};

// Replaces the alpha byte: 0x00336699 becomes 0xFF336699.
uint32_t opaque(uint32_t c) { return 0xFF000000u | (c & 0xFFFFFFu); }

// Level 0 is the largest set. Otherwise the skin's current index is clamped to the levels present,
// so 7 with three levels gives index 2; a kind without levels gives null.
const sSpriteSetLevel* currentSet(eUnitKind kind, bool largest) {
  const sUnitsSkin& skin = unitsSkin();
  const auto& levels = skin.levels[kind];
  if (levels.empty()) return nullptr;
  const int i = largest ? 0 : std::clamp(skin.current[kind], 0, static_cast<int>(levels.size()) - 1);
  return &levels[static_cast<size_t>(i)];
}

// Common path of the map and portrait drawing of land and air units: find the viewer, settle the
// set, lay out, draw. A null set means the current level.
void drawLandOrAir(const cJednostka& unit, plat::Sprite* sprite, float x, float y, float depth, int blink,
                   const sSpriteSetLevel* set, bool withName) {
  const bool land = unit.category != UC_AIR;
  const int viewer = counterViewerId(land);
  // Without a viewer the layout can't tell own units from foreign ones, so nothing is drawn.
  if (viewer == 0) {
    logLine(land ? L"OstatniePanstwoKontrolowanePrzezCzlowieka == NULL!!! (cJednostkaLadowa::Rysuj)\n"
                 : L"OstatniePanstwoKontrolowanePrzezCzlowieka == NULL!!! (cJednostkaLotnicza::Rysuj)\n");
    return;
  }
  if (!set) set = currentSet(land ? UNITKIND_LAND : UNITKIND_AIR, false);
  if (!set || !sprite) return;
  tCounter counter;
  layoutUnitCounter(unit, *set, viewer, x, y, depth, blink, withName, counter);
  drawCounter(counter, sprite, unit.ownerId);
}

}  // namespace

// Fonts of the skin's label styles, made once per face, height and weight.
plat::Font* labelFont(const sLabelStyle& style) {
  // The cache owns the fonts and nothing is removed from it, so a returned pointer stays valid and
  // must not be deleted by the caller.
  static std::map<std::tuple<std::wstring, int, int>, std::unique_ptr<plat::Font>> fonts;
  auto key = std::make_tuple(style.face, style.height, style.weight);
  auto it = fonts.find(key);
  // An empty face becomes Arial and a height below 6 is raised to 6. The key keeps the raw values
  // of the style, so heights 4 and 6 have separate entries.
  if (it == fonts.end())
    it = fonts
             .emplace(key, plat::createFont(style.face.empty() ? L"Arial" : style.face,
                                            std::max(6, style.height), style.weight))
             .first;
  return it->second.get();
}

plat::Rect unitSheetCell(int type, int level) {
  // Levels 1 to 5 become rows 0 to 4; values outside are pulled to the nearest end.
  const int l = std::clamp(level, 1, 5) - 1;
  // Corps have odd type numbers and start below the five division rows, 5 * 100 = 500 pixels down.
  // A mechanized corps of level 2 gets the cell at 128, 600.
  const int r = (type % 2 == 1 && type <= UT_ARMOURED_CORPS) ? 500 : 0;
  switch (type) {
    case UT_INFANTRY_DIVISION:
    case UT_INFANTRY_CORPS:
      return cell(0, r + kCellH * l);
    case UT_MECHANIZED_DIVISION:
    case UT_MECHANIZED_CORPS:
      return cell(128, r + kCellH * l);
    case UT_ARMOURED_DIVISION:
    case UT_ARMOURED_CORPS:
      return cell(256, r + kCellH * l);
    case UT_AIRBORNE_DIVISION:
      return cell(384, kCellH * l);
    // The harbour and the ships have one picture each, so level plays no part for them.
    case UT_MULBERRY:
      return cell(512, 600);
    case UT_FIGHTER:
      return cell(512, kCellH * l);
    case UT_TACTICAL_BOMBER:
      return cell(640, kCellH * l);
    case UT_STRATEGIC_BOMBER:
      return cell(768, kCellH * l);
    case UT_AIRCRAFT_CARRIER:
      return cell(384, 500);
    case UT_BATTLESHIP:
      return cell(384, 600);
    case UT_CRUISER:
      return cell(384, 700);
    case UT_SUBMARINE:
      return cell(384, 800);
    case UT_CARGO:
      return cell(384, 900);
    case UT_AMPHIBIOUS:
      return cell(512, 500);
    // An unknown type yields an empty cell, so its counter shows the background without a picture.
    default:
      return {};
  }
}

void setUnitBlinkClock(BlinkClockFn fn) { g_blinkClock = fn; }

int unitBlinkPhase() {
  const uint32_t ms = g_blinkClock ? g_blinkClock() : plat::tickCount();
  // The phase steps every 100 ms and runs from 0 to 5: 750 ms give 7 % 6 = 1. The unit layout uses
  // only whether it is odd, so markers alternate with each step.
  return static_cast<int>((ms / 100) % 6);
}

// One instance for the whole program, returned by reference so that callers can change it. The
// layout uses its values as the k of the size marker, that is, which picture down the sheet to
// take.
sUnitSymbolSizes& unitSymbolSizes() {
  static sUnitSymbolSizes sizes;
  return sizes;
}

// Under land rules a human country whose turn it is sees its own units as own; in other cases the
// last player country counts. 0 means that there is no model or no last player country, even if a
// current country exists.
int counterViewerId(bool landRules) {
  cModel* model = gModel();
  if (!model) return 0;
  const cCountry* last = model->temp.lastPlayerCountry;
  if (!last) return 0;
  const cCountry* current = model->temp.currentCountry;
  if (landRules && current && current->isHumanControlled()) return current->id;
  return last->id;
}

// Appends to out without clearing it. The spotted level decides how much shows: 0 or less nothing,
// 1 and 2 an unidentified counter, 3 and 4 the unit picture, flag and name, 5 and 6 also the
// markers and numbers.
void layoutUnitCounter(const cJednostka& unit, const sSpriteSetLevel& set, int viewerId, float x, float y,
                       float depth, int blinkPhase, bool withName, tCounter& out) {
  const bool air = unit.category == UC_AIR;
  const sRoles& k = air ? kAirRoles : kLandRoles;
  const sPlacer put{out, x, y};
  const int spotted = unit.spottedLevel;
  if (spotted <= 0) return;
  const plat::Rect& background = air ? kAirBackgroundCell : kLandBackgroundCell;
  if (spotted == 1 || spotted == 2) {
    if (on(set, k.counter)) {
      // The background stays untinted here, so the owner's colour is not given away.
      put.sprite(COUNTER_UNIT_SHEET, background, rectAt(set, k.counter), depth);
      put.sprite(COUNTER_UNIT_SHEET, kUnidentifiedCell, rectAt(set, k.counter), depth);
    }
    return;
  }
  const bool own = unit.ownerId == viewerId;
  // Odd phases show the alternate picture of the markers that blink.
  const bool blinkAlt = (blinkPhase & 1) != 0;
  if (on(set, k.counter)) {
    put.sprite(COUNTER_UNIT_SHEET, background, rectAt(set, k.counter), depth,
               opaque(countryUnitColor(unit.ownerId, 0)));
    put.sprite(COUNTER_UNIT_SHEET, unitSheetCell(unit.type, unit.level), rectAt(set, k.counter), depth);
  }
  // The details get a depth of their own, 0.001 below the counter's, to keep them apart from the
  // background and the unit picture.
  const float d = depth - 0.001f;
  const bool identified = spotted == 5 || spotted == 6;
  if (on(set, k.spotting) && identified) put.marker(set, k.spotting, k.spotting + 1, 0, d);
  if (on(set, k.flag)) put.sprite(COUNTER_FLAG, {0, 90, 38, 128}, rectAt(set, k.flag), d);
  if (identified) {
    // The level pictures stand one below the other: level 1 takes the first, level 3 the one two
    // heights down.
    if (on(set, k.level)) put.marker(set, k.level, k.level + 1, unit.level - 1, d);
    if (k.size != kNone && on(set, k.size))
      put.marker(set, k.size, k.size + 1,
                 unit.type % 2 == 0 ? unitSymbolSizes().division : unitSymbolSizes().corps, d);
    if (on(set, k.readiness)) {
      // An own unit is ready while it has not attacked and still has action points. For a foreign
      // unit only wasAttacked is tested, and its marker does not blink.
      const bool ready = own ? (!unit.attacked && unit.actionPoints > 0) : !unit.wasAttacked;
      if (ready) put.marker(set, k.readiness, k.readiness + 1, own && blinkAlt ? 1 : 0, d);
    }
    // The unit's own commander takes the first picture; failing that, a commander in range takes
    // the second.
    if (on(set, k.commander)) {
      if (unit.commander)
        put.marker(set, k.commander, k.commander + 1, 0, d);
      else if (unit.getCommanderInRange())
        put.marker(set, k.commander, k.commander + 1, 1, d);
    }
    if (k.experience != kNone && on(set, k.experience) && unit.experience > 0) {
      // Place and source are cut by the same fraction, so the bar is cropped and not squeezed: 25
      // experience on a bar 40 wide leaves 10. Values above 100 count as full.
      const float f = std::min(1.0f, static_cast<float>(unit.experience) / 100.0f);
      plat::Rect place = rectAt(set, k.experience), src = rectAt(set, k.experience + 1);
      place.right = place.left + static_cast<int>(static_cast<float>(place.width()) * f);
      src.right = src.left + static_cast<int>(static_cast<float>(src.width()) * f);
      // A bar cut to one pixel or less is left out.
      if (place.width() > 1) put.sprite(COUNTER_INFO_SHEET, src, place, d);
    }
    // Action point, supply and reinforcement markers appear only to the owner; a foreign counter
    // gives none of them away.
    if (on(set, k.ap) && own && unit.actionPoints > 0) put.marker(set, k.ap, k.ap + 1, blinkAlt ? 1 : 0, d);
    if (on(set, k.supply) && own && unit.supply < 10)
      put.marker(set, k.supply, k.supplySrc, blinkAlt ? 1 : 0, d);
    if (on(set, k.reinforcement) && own && unit.getReinforceHint(nullptr))
      put.marker(set, k.reinforcement, k.reinforcementSrc, blinkAlt ? 1 : 0, d);
    const uint32_t counterColour = opaque(countryUnitColor(unit.ownerId, 0));
    // Adding 0.5 before floor rounds halves up, so 72.5 is shown as 73.
    if (const sLabelStyle* s = labelAt(set, 0))
      put.text(wformat(L"%.0f", std::floor(unit.getEffectiveStrength() + 0.5f)), *s, d, counterColour);
    // The frozen picture is stretched over the place of the whole counter, after the strength text
    // in the list.
    if (k.frozen != kNone && on(set, k.counter) && !rectAt(set, k.frozenSrc).empty() && unit.freezeTime > 0)
      put.sprite(COUNTER_INFO_SHEET, rectAt(set, k.frozenSrc), rectAt(set, k.counter), d);
    if (const sLabelStyle* s = labelAt(set, 1))
      put.text(wformat(L"%i", unit.actionPoints), *s, d, counterColour);
  }
  // Stands outside the identified block, so a unit seen at level 3 or 4 shows its name too.
  if (withName && settings().showUnitNames)
    if (const sLabelStyle* s = labelAt(set, 2)) put.text(unit.name, *s, d);
}

// A ship that is not yet available shows a grey counter in place of its owner's colour.
uint32_t shipCounterColour(const cJednostkaMorska& ship) {
  return ship.availableInTurns < 1 ? opaque(countryUnitColor(ship.ownerId, 0))
                                   : plat::argb(255, 204, 204, 204);
}

// Ships use fixed indexes: 0 counter, 2 flag, 4 and 6 markers with their sources at 5 and 7, 8
// strength bar, 1 the patch that the bar is coloured from. The spotted level is not looked at
// here; drawUnitOnMap tests it beforehand.
void layoutShipCounter(const cJednostkaMorska& ship, const sSpriteSetLevel& set, float x, float y,
                       float depth, bool withName, bool withHpBar, tCounter& out) {
  const sPlacer put{out, x, y};
  if (on(set, 0)) {
    put.sprite(COUNTER_UNIT_SHEET, kShipBackgroundCell, rectAt(set, 0), depth, shipCounterColour(ship));
    put.sprite(COUNTER_UNIT_SHEET, unitSheetCell(ship.type, 1), rectAt(set, 0), depth);
  }
  const float d = depth - 0.001f;
  if (on(set, 4)) put.marker(set, 4, 5, 0, d);
  // A maximum of 0 draws no bar, which also keeps the division by maxHp below defined.
  if (withHpBar && on(set, 8) && ship.maxHp > 0) {
    // The largest maximum of the owner's naval types scales the bar to the ship's size.
    int largest = 1;
    // Starting from 1 keeps the divisor above zero even if the ship has no country.
    if (const cCountry* c = ship.getCountry())
      for (int t = 0; t < 6; ++t)
        largest = std::max(largest, c->consts.getInt(kSlot_MaximumStrengthOfNavalUnits_UnitType40 + t));
    const plat::Rect& bar = rectAt(set, 8);
    // With a bar 100 wide, a maxHp of 50 and a largest maximum of 100, the full line is 50 long
    // and starts 25 in, so it stays centred.
    const float full =
        static_cast<float>(bar.width()) * static_cast<float>(ship.maxHp) / static_cast<float>(largest);
    const float left = static_cast<float>(bar.left) + (static_cast<float>(bar.width()) - full) / 2.0f;
    const float lw = std::ceil(static_cast<float>(bar.height()) * currentViewScale());
    const plat::Rect white = rectAt(set, 1);
    auto line = [&](float len, uint32_t colour) {
      sCounterPiece p;
      p.texture = COUNTER_INFO_SHEET;
      p.source = white;
      p.x = x + left;
      // Half the thickness is taken off, so the line is centred on the top edge of the bar
      // rectangle.
      p.y = y + static_cast<float>(bar.top) - lw / 2.0f;
      p.width = len;
      p.height = lw;
      p.colour = colour;
      p.depth = d;
      out.push_back(p);
    };
    // Red covers the full length and green is laid over it for the strength left: 20 of 50 on a
    // line of 50 gives 20 green. Both have the same depth, so the order matters.
    if (!white.empty()) {
      line(full, plat::argb(255, 255, 0, 0));
      line(full * static_cast<float>(std::clamp(ship.hp, 0, ship.maxHp)) / static_cast<float>(ship.maxHp),
           plat::argb(255, 0, 255, 0));
    }
  }
  if (on(set, 2)) put.sprite(COUNTER_FLAG, {0, 0, 128, 85}, rectAt(set, 2), d);
  if (on(set, 6)) {
    if (ship.commander)
      put.marker(set, 6, 7, 0, d);
    else if (ship.getCommanderInRange())
      put.marker(set, 6, 7, 1, d);
  }
  if (withName && settings().showUnitNames) {
    if (const sLabelStyle* s = labelAt(set, 0)) put.text(ship.name, *s, d);
    if (ship.fleet)
      if (const sLabelStyle* s = labelAt(set, 1)) put.text(ship.fleet->name, *s, d);
  }
}

// A piece with text goes through the font, any other is a picture. Pieces without a style, font or
// texture are skipped one by one, so an owner without a flag still gets the rest of the counter.
void drawCounter(const tCounter& counter, plat::Sprite* sprite, int ownerId) {
  if (!sprite) return;
  plat::Texture* sheet = unitSheet().texture.get();
  plat::Texture* info = infoSheet().texture.get();
  plat::Texture* flag = nullptr;
  if (const cCountry* c = gModel() ? gModel()->country(ownerId) : nullptr) flag = c->getFlagTexture();
  // The caller's transform is the base of every piece, which is how the portrait and battle
  // scaling reach the counter.
  const plat::Matrix2D saved = sprite->transform();
  for (const sCounterPiece& p : counter) {
    if (!p.text.empty()) {
      if (!p.style) continue;
      plat::Font* font = labelFont(*p.style);
      if (!font) continue;
      // The translation carries the position, so the text rectangle starts at 0, 0 and gives only
      // the box to centre in.
      sprite->setTransform(plat::Matrix2D::translation(p.x, p.y).then(saved));
      plat::Rect r{0, 0, static_cast<int>(p.width), static_cast<int>(p.height)};
      font->drawText(sprite, p.text, &r, plat::DT_CENTER | plat::DT_VCENTER | plat::DT_NOCLIP, p.colour);
      continue;
    }
    plat::Texture* tex = p.texture == COUNTER_UNIT_SHEET   ? sheet
                         : p.texture == COUNTER_INFO_SHEET ? info
                                                           : flag;
    // Also guards the two divisions below against a source without width or height.
    if (!tex || p.source.empty() || p.width <= 0 || p.height <= 0) continue;
    const float sx = p.width / static_cast<float>(p.source.width());
    const float sy = p.height / static_cast<float>(p.source.height());
    // Scaling must come before the translation; the other way round, the piece's position would be
    // scaled as well. A source 128 wide in a place 64 wide gets a factor of 0.5.
    sprite->setTransform(
        plat::Matrix2D::scaling(sx, sy).then(plat::Matrix2D::translation(p.x, p.y)).then(saved));
    sprite->draw(tex, &p.source, 0, 0, p.depth, p.colour);
  }
  sprite->setTransform(saved);
}

// --- the units' own drawing operations

void cJednostkaLadowa::Rysuj(float x, float y, float depth, int blinkPhase) {
  drawLandOrAir(*this, gSprite(), x, y, depth, blinkPhase, nullptr, true);
}

void cJednostkaLotnicza::Rysuj(float x, float y, float depth, int blinkPhase) {
  drawLandOrAir(*this, gSprite(), x, y, depth, blinkPhase, nullptr, true);
}

// The counter scaled into a panel rectangle: the largest set, no name, depth 0, no blinking.
void drawUnitPortrait(const cUnit& unit, int left, int top, int width) {
  plat::Sprite* sprite = gSprite();
  if (!sprite || width <= 0) return;
  const float scale = static_cast<float>(width) / 166.0f;
  const plat::Matrix2D saved = sprite->transform();
  // This replaces the caller's transform and does not add to it, so position and size are taken
  // directly in panel coordinates.
  sprite->setTransform(plat::Matrix2D::scaling(scale, scale));
  // Dividing by the scale cancels the transform for the position: at width 83 the scale is 0.5,
  // left 100 becomes 200, and drawing brings it back to 100.
  const float x = static_cast<float>(left) / scale, y = static_cast<float>(top) / scale;
  if (const auto* ship = dynamic_cast<const cJednostkaMorska*>(&unit)) {
    if (const sSpriteSetLevel* set = currentSet(UNITKIND_NAVAL, true)) {
      tCounter c;
      layoutShipCounter(*ship, *set, x, y, 0.0f, false, false, c);
      drawCounter(c, sprite, unit.ownerId);
    }
  } else if (const auto* j = dynamic_cast<const cJednostka*>(&unit)) {
    drawLandOrAir(*j, sprite, x, y, 0.0f, 0,
                  currentSet(j->category == UC_AIR ? UNITKIND_AIR : UNITKIND_LAND, true), false);
  }
  sprite->setTransform(saved);
}

// The height argument goes unused; the width alone sets the scale, so the proportions hold.
void cJednostkaLadowa::drawPortrait(int x, int y, int width, int) { drawUnitPortrait(*this, x, y, width); }
void cJednostkaLotnicza::drawPortrait(int x, int y, int width, int) { drawUnitPortrait(*this, x, y, width); }
void cJednostkaMorska::drawPortrait(int x, int y, int width, int) const {
  drawUnitPortrait(*this, x, y, width);
}

void drawShipOnMap(const cJednostkaMorska& ship, plat::Sprite* sprite, float x, float y, float depth) {
  const sSpriteSetLevel* set = currentSet(UNITKIND_NAVAL, false);
  if (!set) return;
  tCounter c;
  layoutShipCounter(ship, *set, x, y, depth, true, true, c);
  drawCounter(c, sprite, ship.ownerId);
}

// The map's counter covers half a hex beside the hex's other marks; alone in its sea-battle cell
// the ship fills it, grown about the cell's middle.
constexpr float kBattleCounterScale = 1.25f, kCellMiddle = 83.0f;

// Grows each edge exactly as the transform in drawShipInBattle does, so the two must change
// together: an edge at 43 moves to 33 and one at 123 to 133. Empty without a naval set.
plat::Rect seaBattleCounterRect() {
  const sSpriteSetLevel* set = currentSet(UNITKIND_NAVAL, false);
  if (!set) return {};
  const plat::Rect& r = rectAt(*set, 0);
  auto grown = [](int v) {
    return static_cast<int>(
        std::lround(kCellMiddle + (static_cast<float>(v) - kCellMiddle) * kBattleCounterScale));
  };
  return {grown(r.left), grown(r.top), grown(r.right), grown(r.bottom)};
}

// Lays out the ship without its name, adds the battle markers to the same list, and draws
// everything enlarged about the cell's middle, so the markers grow with the counter.
void drawShipInBattle(const cJednostkaMorska& ship, plat::Sprite* sprite, float x, float y, float depth,
                      bool attackersToMove) {
  const sSpriteSetLevel* set = currentSet(UNITKIND_NAVAL, false);
  if (!set || !sprite) return;
  tCounter c;
  layoutShipCounter(ship, *set, x, y, depth, false, true, c);
  // The two battle markers sit in the counter's top corners: "may still fire" on the side to
  // move, "may be shot at" on the other side (the attackers hold the left half). Flags 1 and 3
  // are the battle's ready-to-fire and targetable flags.
  const plat::Rect& counter = rectAt(*set, 0);
  // A fifth of the counter's width, but at least 8: a width of 100 gives 20, a width of 30 gives
  // 8.
  const int m = std::max(8, counter.width() / 5);
  // Columns below 15 belong to the attackers. The comparison also covers the defenders' turn: in
  // column 20 with attackersToMove false, both sides are false and the ship counts as moving.
  const bool moving = (ship.col < 15) == attackersToMove;
  const sPlacer put{c, x, y};
  const float d = depth - 0.002f;
  // The markers' sources follow the set's two label rows (9 and 10).
  constexpr size_t kReadyMarker = 11, kTargetMarker = 12;
  if (moving && ship.battleFlags[1] && !rectAt(*set, kReadyMarker).empty())
    put.sprite(COUNTER_INFO_SHEET, rectAt(*set, kReadyMarker),
               {counter.left, counter.top, counter.left + m, counter.top + m}, d);
  if (!moving && ship.battleFlags[3] && !rectAt(*set, kTargetMarker).empty())
    put.sprite(COUNTER_INFO_SHEET, rectAt(*set, kTargetMarker),
               {counter.right - m, counter.top, counter.right, counter.top + m}, d);
  const plat::Matrix2D saved = sprite->transform();
  const float mx = x + kCellMiddle, my = y + kCellMiddle;
  // Read in order: move the cell's middle to the origin, grow, move it back, then apply the
  // caller's transform.
  sprite->setTransform(plat::Matrix2D::translation(-mx, -my)
                           .then(plat::Matrix2D::scaling(kBattleCounterScale, kBattleCounterScale))
                           .then(plat::Matrix2D::translation(mx, my))
                           .then(saved));
  drawCounter(c, sprite, ship.ownerId);
  sprite->setTransform(saved);
}

// Draws nothing for a unit that is not spotted or when units are switched off. A land or air unit
// gets the current blink phase; the ship layout takes none.
void drawUnitOnMap(const cUnit& unit, plat::Sprite* sprite, float x, float y) {
  // The blink phase is the counters' own clock (the map's frame counts the same way).
  if (unit.spottedLevel == 0 || !settings().showUnits || !sprite) return;
  if (const auto* j = dynamic_cast<const cJednostka*>(&unit))
    drawLandOrAir(*j, sprite, x, y, layerDepths()[LAYER_UNIT].depth, unitBlinkPhase(), nullptr, true);
  else if (const auto* s = dynamic_cast<const cJednostkaMorska*>(&unit))
    drawShipOnMap(*s, sprite, x, y, layerDepths()[LAYER_UNIT].depth);
}

}  // namespace vh
