/*
 * Reads caption styles from text rows, keeps the list of live captions, draws them and can hold
 * the worker thread until they have run out. One table of reader and writer pairs serves both
 * parsing and writing a style line. A caption enters through add, loses time in update and is
 * drawn by drawFor with the look captionLook computes. The list changes under lock_, and the
 * atomic pending_ follows its size so that the worker can poll without the lock.
 * waitBeforeAiAction and waitAfterAiAction bracket one action through captionAdded_.
 */
#include "game/flying_text.h"

#include <array>
#include <charconv>
#include <cmath>
#include <optional>

#include "base/csv_rows.h"
#include "base/helpers.h"
#include "base/locks.h"
#include "base/log.h"
#include "base/number_field.h"
#include "base/paths.h"
#include "base/settings.h"
#include "base/text.h"
#include "countries/country.h"
#include "game/game_hooks.h"
#include "game/pbem.h"
#include "platform/font.h"
#include "world/model.h"

namespace vh {

namespace {
bool onWorker() { return workerLink().onWorkerThread(); }

// Captions of the computer's actions are shown only with MapDisplay/ShowFlyingLettersAI on.
bool workerCaptionsOff() { return onWorker() && !settings().showFlyingLettersAI; }

// The file's numbers go through the one strict parser, each within the range its field can take,
// so that no sum or product of them overflows (a position plus a width, 8 x the weight code).
constexpr int kMaxScreenSpan = 16384;
std::optional<int> parseInt(std::string_view field, int lo, int hi) {
  int v = 0;
  if (parseIntField(field, lo, hi, v) != eNumberError::None) return std::nullopt;
  return v;
}
std::optional<float> parseFloat(std::string_view field) {
  float v = 0;
  auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), v);
  // from_chars stops at the first character it cannot use and accepts "inf" and "nan", so "12x" is
  // caught by the end test and the other two by isfinite.
  if (ec != std::errc() || end != field.data() + field.size() || field.empty() || !std::isfinite(v))
    return std::nullopt;
  return v;
}
std::optional<int> parseByte(std::string_view field) { return parseInt(field, 0, 255); }
// The value must be 0 to 255, or its upper bits would spill into the neighbouring bytes. With
// colour 0xFFFF0000, shift 8 and value 128 the result is 0xFFFF8000.
uint32_t withByte(uint32_t colour, int shift, int value) {
  return (colour & ~(0xFFu << shift)) | (static_cast<uint32_t>(value) << shift);
}
std::string intText(int v) { return std::to_string(v); }
std::string floatText(float v) {
  // to_chars without a precision gives the shortest text that reads back as the same float, which
  // fits easily in 32 characters.
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, end);
}

// One field of a style line: how it is read into the style and written from it. A reader
// that answers false refuses the line.
struct sStyleField {
  bool (*read)(sFlyingTextStyle& s, std::string_view field);
  std::string (*write)(const sFlyingTextStyle& s);
};

// The readers and writers are plain function pointers, so their lambdas cannot capture; the member
// and its bounds come in as template arguments instead.
template <int sFlyingTextStyle::*Member, int Lo, int Hi>
sStyleField intField() {
  return {[](sFlyingTextStyle& s, std::string_view f) {
            auto v = parseInt(f, Lo, Hi);
            if (v) s.*Member = *v;
            return v.has_value();
          },
          [](const sFlyingTextStyle& s) { return intText(s.*Member); }};
}
template <float sFlyingTextStyle::*Member>
sStyleField floatField() {
  return {[](sFlyingTextStyle& s, std::string_view f) {
            auto v = parseFloat(f);
            if (v) s.*Member = *v;
            return v.has_value();
          },
          [](const sFlyingTextStyle& s) { return floatText(s.*Member); }};
}
// A colour byte: red at shift 16, green 8, blue 0; the alpha is always 255.
template <uint32_t sFlyingTextStyle::*Member, int Shift>
sStyleField colourField() {
  return {[](sFlyingTextStyle& s, std::string_view f) {
            auto v = parseByte(f);
            if (v) s.*Member = withByte(s.*Member | 0xFF000000u, Shift, *v);
            return v.has_value();
          },
          [](const sFlyingTextStyle& s) { return intText(static_cast<int>((s.*Member >> Shift) & 0xFF)); }};
}

// The 17 fields of a line, in file order. The width and height are stored as the right and
// bottom edges, so they are read after the left and top.
const std::array<sStyleField, 17>& styleFields() {
  // The array order is the column order for reading and writing alike. A new field also changes
  // the count here and in the message of loadStylesFromText.
  static const std::array<sStyleField, 17> fields = {
      sStyleField{[](sFlyingTextStyle& s, std::string_view f) {
                    s.name = std::string(f);
                    return true;
                  },
                  [](const sFlyingTextStyle& s) { return s.name; }},
      intField<&sFlyingTextStyle::left, -kMaxScreenSpan, kMaxScreenSpan>(),
      intField<&sFlyingTextStyle::top, -kMaxScreenSpan, kMaxScreenSpan>(),
      sStyleField{[](sFlyingTextStyle& s, std::string_view f) {
                    auto v = parseInt(f, 0, kMaxScreenSpan);
                    // Needs left to be set already: left -58 and width 280 give right 222, and the
                    // writer turns that back into 280. Both inputs are bounded, so the sum is at
                    // most 32768.
                    if (v) s.right = s.left + *v;
                    return v.has_value();
                  },
                  [](const sFlyingTextStyle& s) { return intText(s.right - s.left); }},
      sStyleField{[](sFlyingTextStyle& s, std::string_view f) {
                    auto v = parseInt(f, 0, kMaxScreenSpan);
                    if (v) s.bottom = s.top + *v;
                    return v.has_value();
                  },
                  [](const sFlyingTextStyle& s) { return intText(s.bottom - s.top); }},
      floatField<&sFlyingTextStyle::lifetimeMs>(),
      floatField<&sFlyingTextStyle::rise>(),
      sStyleField{[](sFlyingTextStyle& s, std::string_view f) {
                    auto v = parseInt(f, 0, 1);
                    if (v) s.fadeIn = *v != 0;
                    return v.has_value();
                  },
                  [](const sFlyingTextStyle& s) { return intText(s.fadeIn ? 1 : 0); }},
      sStyleField{[](sFlyingTextStyle& s, std::string_view f) {
                    s.fontFace = toWideString(f);
                    return true;
                  },
                  [](const sFlyingTextStyle& s) { return toNarrowString(s.fontFace); }},
      intField<&sFlyingTextStyle::fontHeight, 1, 1000>(),
      sStyleField{[](sFlyingTextStyle& s, std::string_view f) {
                    auto v = parseInt(f, 0, 125);  // weights 100 to 1100
                    // A field of 75 becomes weight 700, and the writer's (700 - 100) / 8 gives 75
                    // again.
                    if (v) s.fontWeight = 8 * *v + 100;
                    return v.has_value();
                  },
                  [](const sFlyingTextStyle& s) { return intText((s.fontWeight - 100) / 8); }},
      colourField<&sFlyingTextStyle::textColour, 16>(),
      colourField<&sFlyingTextStyle::textColour, 8>(),
      colourField<&sFlyingTextStyle::textColour, 0>(),
      colourField<&sFlyingTextStyle::shadowColour, 16>(),
      colourField<&sFlyingTextStyle::shadowColour, 8>(),
      colourField<&sFlyingTextStyle::shadowColour, 0>(),
  };
  return fields;
}

// The colour's own alpha is replaced. The clamp keeps the rounded value within one byte: 0.5 gives
// 127.5, which rounds to 128.
plat::Color withAlpha(uint32_t argb, float alpha) {
  auto a = static_cast<uint32_t>(std::lround(std::clamp(alpha, 0.0f, 1.0f) * 255.0f));
  return (a << 24) | (argb & 0x00FFFFFFu);
}
}  // namespace

// t is the share of life left, and cubing makes the fade uneven. With a lifetime of 3000, a rise
// of 45 and 1500 ms left, t is 0.5, alpha 0.125 and the offset 22.5. A lifetime of zero or less
// skips the division and counts as a finished life.
sCaptionLook captionLook(const sFlyingTextStyle& style, float remainingMs) {
  float t = style.lifetimeMs > 0 ? std::clamp(remainingMs / style.lifetimeMs, 0.0f, 1.0f) : 0.0f;
  float fade = style.fadeIn ? 1.0f - t : t;
  return {fade * fade * fade, style.rise * (1.0f - t)};
}

cFlyingTextManager::cFlyingTextManager() = default;

// Fonts still held are told of the loss before the members destroy them.
cFlyingTextManager::~cFlyingTextManager() { onLostDevice(); }

bool cFlyingTextManager::loadStyles() {
  logLine(L"Info: Opening \"data\\gfx\\flying_letters_appearance.csv\"...");
  std::optional<std::string> text = readWholeFile(resolvePath(kStyleFile));
  if (!text) {
    logLine(L"Warning: Unable to open \"data\\gfx\\flying_letters_appearance.csv\"");
    return false;
  }
  return loadStylesFromText(*text);
}

// Each style is stored as soon as its row is read, so after a false return the styles above the
// bad row remain usable.
bool cFlyingTextManager::loadStylesFromText(std::string_view text, std::wstring_view fileName) {
  cCsvRows rows(text, true);
  std::vector<std::string> fields;
  for (const sCsvRow& row : rows) {
    if (row.text.front() == ';') continue;  // a comment, as a line starting with '#'
    const int lineNumber = row.line;
    fields.clear();
    for (const std::wstring& f : row.fields) fields.push_back(toCp1252(f));
    auto style = std::make_unique<sFlyingTextStyle>();
    bool good = fields.size() >= styleFields().size();
    // The count is tested first, so fields[i] stays in range; fields after the 17th are ignored.
    // The loop ends at the first field refused.
    for (size_t i = 0; good && i < styleFields().size(); ++i) good = styleFields()[i].read(*style, fields[i]);
    if (!good) {
      logLine(L"ERROR: File \"data\\gfx\\flying_letters_appearance.csv\" corrupted");
      logLine(L"%s, line %d: %s", fileName, lineNumber,
              fields.size() < styleFields().size() ? L"a style needs 17 fields" : L"a number is expected");
      return false;
    }
    // A second line of the same name does not replace the first.
    std::string name = style->name;
    // The key is copied beforehand because the style is moved away in the same call. Keeping the
    // first entry also keeps valid the style pointers that captions already hold.
    styles_.emplace(std::move(name), std::move(style));
  }
  // The row reader reports its own failure apart from the rows; without this check a text it
  // refused would pass as read whole.
  if (sLoadResult r = rows.refusal(fileName); !r) {
    logLine(L"ERROR: File \"data\\gfx\\flying_letters_appearance.csv\" corrupted");
    logFailure(r);
    return false;
  }
  return true;
}

// The default style gives "Default;-58;66;280;20;3000;45;0;Impact;20;0;255;0;0;0;0;0": width and
// height in place of the edges, and 0 for weight 100.
std::string cFlyingTextManager::styleLine(const sFlyingTextStyle& style) {
  std::string line;
  for (size_t i = 0; i < styleFields().size(); ++i) {
    if (i > 0) line += ';';
    line += styleFields()[i].write(style);
  }
  return line;
}

// add stores the address of the result in the caption, so a style must not be erased or replaced
// while captions may use it.
const sFlyingTextStyle& cFlyingTextManager::style(std::wstring_view name) const {
  auto it = styles_.find(toNarrowString(name));
  return it != styles_.end() ? *it->second : defaultStyle_;
}

std::vector<std::string> cFlyingTextManager::styleNames() const {
  std::vector<std::string> names;
  for (const auto& [name, s] : styles_) names.push_back(name);
  return names;
}

void cFlyingTextManager::add(std::wstring_view styleName, std::wstring_view text, const cUnit* unit, int col,
                             int row, float delayMs) {
  if (workerCaptionsOff()) return;
  std::lock_guard guard(lock_);
  const sFlyingTextStyle& s = style(styleName);
  captions_.push_back(sFlyingText{col, row, unit, s.lifetimeMs, delayMs, std::wstring(text), &s});
  // Counted while the lock is still held, so update and clear cannot run between the push and the
  // count.
  pending_.fetch_add(1);
  captionAdded_.store(true);
}

void cFlyingTextManager::update(float elapsedSeconds) {
  if (workerCaptionsOff()) return;
  const float ms = elapsedSeconds * 1000.0f;
  std::lock_guard guard(lock_);
  for (size_t i = 0; i < captions_.size();) {
    sFlyingText& c = captions_[i];
    // Time left over when the delay ends is not taken from the life: a delay of 10 ms and a frame
    // of 16 leave remainingMs untouched until the next frame.
    if (c.delayMs > 0)
      c.delayMs -= ms;
    else
      c.remainingMs -= ms;
    // Tested during the delay too, so a caption whose style has no lifetime goes at the first
    // update. After an erase i stays, as the next caption has moved into its place.
    if (c.remainingMs <= 0) {
      captions_.erase(captions_.begin() + static_cast<std::ptrdiff_t>(i));
      pending_.fetch_sub(1);
    } else {
      ++i;
    }
  }
}

void cFlyingTextManager::clear() {
  std::lock_guard guard(lock_);
  captions_.clear();
  // A zero count also ends a wait in progress in waitForCaptions.
  pending_.store(0);
}

std::vector<sFlyingText> cFlyingTextManager::snapshot() const {
  std::lock_guard guard(lock_);
  return captions_;
}

plat::Font* cFlyingTextManager::fontOf(const sFlyingTextStyle& s) {
  // When no font could be made the pointer stays null, so the next draw tries again.
  if (!s.font) s.font = plat::createFont(s.fontFace, s.fontHeight, s.fontWeight);
  return s.font.get();
}

// Does not take lock_, which the caller already holds and which is not recursive.
void cFlyingTextManager::drawFor(const cUnit* unit, int col, int row, float x, float y,
                                 plat::Sprite* sprite) {
  for (const sFlyingText& c : captions_) {
    if (c.delayMs > 0) continue;
    if (!c.shownAt(unit, col, row)) continue;
    const sFlyingTextStyle& s = *c.style;
    plat::Font* font = fontOf(s);
    if (!font) continue;
    sCaptionLook look = captionLook(s, c.remainingMs);
    const int lift = static_cast<int>(look.riseOffset);
    // Screen y grows downwards, so the lift is subtracted. For the default style at (100, 200)
    // with half its life left, the lift is 22 and the rectangle runs from (42, 244) to (322, 264).
    plat::Rect r{static_cast<int>(x) + s.left, static_cast<int>(y) + s.top - lift,
                 static_cast<int>(x) + s.right, static_cast<int>(y) + s.bottom - lift};
    plat::Rect shadow{r.left + 1, r.top + 1, r.right + 1, r.bottom + 1};
    const unsigned format = plat::DT_CENTER | plat::DT_VCENTER | plat::DT_NOCLIP;
    // The shadow is drawn first, so that the text covers it except for the pixel to the right and
    // below.
    font->drawText(sprite, c.text, &shadow, format, withAlpha(s.shadowColour, look.alpha));
    font->drawText(sprite, c.text, &r, format, withAlpha(s.textColour, look.alpha));
  }
}

bool cFlyingTextManager::workerShouldWait() const {
  if (!onWorker() || !settings().showFlyingLettersAI) return false;
  cModel* model = gModel();
  if (!model) return false;
  cCountry* current = model->temp.currentCountry;
  if (!current || current->isHumanControlled()) return false;
  // With no human left to watch, nobody waits for the captions.
  cCountry* human = model->temp.nextHumanCountry(model->countries);
  if (!human) return false;
  // The worker waits for a country that is not at war with the next human's country; the actions
  // of an enemy are not held up.
  return !model->relations.isAtWar(current->id, human->id);
}

// The caller must not hold lock_: update could then never age the captions, and clear would block
// on the same lock.
int cFlyingTextManager::waitForCaptions(int maxMs) {
  if (!onWorker()) return 0;
  if (pending_.load() == 0) return 0;
  // An action waits here holding the application lock: it is let go for the wait, so the main
  // thread draws and ages the captions meanwhile, and a window closed stops the worker at once.
  AppLockReleaseForWait release;
  // Counts the requested sleeps, not clock time: a limit of 25000 allows 1000 steps of 25 ms.
  int slept = 0;
  while (pending_.load() != 0) {
    if (slept >= maxMs) {
      logLine(L"[Warning] AI slept too long. Awakening of AI");
      // Dropping the captions brings pending_ to zero, so the next wait does not run into the same
      // ones.
      clear();
      return 0;
    }
    if (!sleepTraced(25, __FILE_NAME__, __LINE__)) return 0;  // the worker is stopping
    slept += 25;
  }
  return 0;
}

void cFlyingTextManager::waitBeforeAiAction() {
  if (!onWorker() || !settings().showFlyingLettersAI) return;
  if (workerShouldWait()) waitForCaptions(kAiWaitLimitMs);
  // Reset after the wait, so that waitAfterAiAction sees only a caption added since this call.
  captionAdded_.store(false);
}

void cFlyingTextManager::waitAfterAiAction() {
  if (captionAdded_.load() && workerShouldWait()) waitForCaptions(kAiWaitLimitMs);
}

void cFlyingTextManager::onLostDevice() {
  if (defaultStyle_.font) defaultStyle_.font->onDeviceLost();
  for (auto& [name, s] : styles_)
    if (s->font) s->font->onDeviceLost();
}

// Only the fonts go; the styles must stay, because live captions point to them.
void cFlyingTextManager::releaseFonts() {
  defaultStyle_.font.reset();
  for (auto& [name, s] : styles_) s->font.reset();
}

}  // namespace vh
