// The executor of event effects: the country operations, bloc and war changes, rule
// constants and the view. Arguments are checked here, so that a script's numbers never index
// past a list or reach an operation that would end the game.
#include "events/event_effects.h"

#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "base/format.h"
#include "base/locks.h"
#include "base/log.h"
#include "base/settings.h"
#include "base/string_base.h"
#include "countries/country.h"
#include "countries/diplomacy.h"
#include "game/gra.h"
#include "world/camera.h"
#include "world/map.h"
#include "world/model.h"

namespace vh {

namespace {

std::wstring text(std::string_view key) { return stringBase().getText(key); }

// Hex distances between columns and rows in map pixels, for a saved view.
constexpr float kColumnPixels = 83.0f;
constexpr float kRowPixels = 98.0f;

class cEffectCall {
 public:
  cEffectCall(const sEventEffect& e, cModel& game, std::vector<std::wstring>& info)
      : effect(e), model(game), infoTexts(info) {}

  // An integer argument: the parameter truncated toward zero (out-of-range doubles give 0).
  int integer(int i) const {
    double v = effect.params[static_cast<size_t>(i)];
    if (!std::isfinite(v) || v <= -2147483649.0 || v >= 2147483648.0) return 0;
    return static_cast<int>(v);
  }
  float real(int i) const { return static_cast<float>(effect.params[static_cast<size_t>(i)]); }
  bool flag(int i) const { return effect.params[static_cast<size_t>(i)] != 0.0; }

  // The country named by parameter i; null, with a message, for an ID outside the list.
  cCountry* country(int i) const {
    cCountry* c = model.country(integer(i));
    if (!c) refuse(i, L"no such country");
    return c;
  }
  bool refuse(int i, std::wstring_view why) const {
    logLine(L"[EVENT ERROR] line no. %i  method: \"%s\" - param%i(%i) invalid: %s", effect.line,
            effect.method, i, integer(i), why);
    return false;
  }
  // The technology branch of parameter i; the message names the range as the scripts know it.
  bool branch(int i, int* out) const {
    int b = integer(i);
    if (b < 0 || b >= kTechBranches) {
      logLine(L"[EVENT ERROR] line no. %i  method: \"%s\" - param%i(%i) invalid. Valid range [0,7]",
              effect.line, effect.method, i, b);
      return false;
    }
    *out = b;
    return true;
  }

  const sEventEffect& effect;
  cModel& model;
  std::vector<std::wstring>& infoTexts;
};

// The script's texts are narrowed one character at a time; anything outside ASCII names no key.
std::string narrow(std::wstring_view text) {
  std::string out;
  out.reserve(text.size());
  for (wchar_t ch : text) out.push_back(ch >= 0 && ch < 128 ? static_cast<char>(ch) : '?');
  return out;
}

// When the alliance entry has reached 100 the country joins the bloc its orientation leans to.
void applyFullEntry(cCountry& c, std::vector<std::wstring>& infoTexts) {
  if (c.allianceEntry < 100) return;
  int bloc = orientationBloc(c.orientation);
  if (bloc == 0) return;  // no bloc to lean to: getOrientationAlliance would end the game
  std::wstring blocName;
  c.formatOrientationAlliance(blocName);
  infoTexts.push_back(text("alliance_entry_level_in_") + c.getDisplayName() + text("_reaches_100%%_and_") +
                      formatText("%s_joins_%s", c.getDisplayName(), blocName));
  c.joinAlliance(bloc);
}

using Effect = std::function<bool(const cEffectCall&)>;

// The event flags the conditions read: param0 the flag (0..59999), param1 the value or delta.
bool setFlag(const cEffectCall& call, bool add) {
  cGra* game = gGame();
  int i = call.integer(0);
  if (!game || i < 0 || i >= static_cast<int>(game->eventFlags.size()))
    return call.refuse(0, L"flag outside 0..59999");
  int& flag = game->eventFlags[static_cast<size_t>(i)];
  flag = add ? flag + call.integer(1) : call.integer(1);
  return true;
}

// One country argument (param0) and the operation on it.
Effect onCountry(void (*op)(cCountry&, const cEffectCall&)) {
  return [op](const cEffectCall& call) {
    cCountry* c = call.country(0);
    if (!c) return false;
    op(*c, call);
    return true;
  };
}

const std::map<std::wstring_view, Effect>& effects() {
  static const std::map<std::wstring_view, Effect> table = {
      {L"Country.ChangeAllianceEntry", onCountry([](cCountry& c, const cEffectCall& call) {
         c.addAllianceEntry(call.integer(1));
         applyFullEntry(c, call.infoTexts);
       })},
      {L"Country.ChangePoliticalStrength",
       onCountry([](cCountry& c, const cEffectCall& call) { c.addPoliticalStrength(call.integer(1)); })},
      {L"Country.ChangeSocialUnrest",
       onCountry([](cCountry& c, const cEffectCall& call) { c.addSocialUnrest(call.real(1)); })},
      {L"Country.SetSocialUnrest",
       onCountry([](cCountry& c, const cEffectCall& call) { c.setSocialUnrest(call.real(1)); })},
      {L"Country.SetTechLevel",
       [](const cEffectCall& call) {
         cCountry* c = call.country(0);
         int b = 0;
         if (!c || !call.branch(1, &b)) return false;
         c->setTechLevel(b, call.integer(2));
         return true;
       }},
      {L"Country.ChangeTechLevel",
       [](const cEffectCall& call) {
         cCountry* c = call.country(0);
         int b = 0;
         if (!c || !call.branch(1, &b)) return false;
         c->setTechLevel(b, c->getTechLevel(b) + call.integer(2));
         return true;
       }},
      {L"Country.SetAlliance",
       [](const cEffectCall& call) {
         cCountry* c = call.country(0);
         if (!c) return false;
         // Only a member's code: any other would find no bloc leader and end the game.
         int code = call.integer(1);
         if (code < AL_ALLIES || code > AL_COMINTERN) return call.refuse(1, L"alliance code outside 1..3");
         c->joinAlliance(code);
         return true;
       }},
      {L"Country.DeclareWarOnCountry",
       [](const cEffectCall& call) {
         cCountry* attacker = call.country(0);
         cCountry* target = call.country(1);
         if (!attacker || !target) return false;
         if (attacker == target) return call.refuse(1, L"a country cannot declare war on itself");
         declareWar(attacker->id, target->id, false);
         call.infoTexts.push_back(
             wformat(L"%s declares war on %s!", attacker->getDisplayName(), target->getDisplayName()));
         return true;
       }},
      {L"View.CenterAt",
       [](const cEffectCall& call) {
         int col = call.integer(0), row = call.integer(1);
         if (!call.model.map || !call.model.map->isInside(col, row))
           return call.refuse(0, L"hex outside the map");
         CenterAtHex(col, row, false);
         if (cCountry* next = call.model.temp.nextHumanCountry(call.model.countries))
           next->setSavedView(static_cast<float>(col) * kColumnPixels, static_cast<float>(row) * kRowPixels,
                              settings().mapZoom.load());
         return true;
       }},
      {L"Country.KillAllLandUnits", onCountry([](cCountry& c, const cEffectCall&) { c.killAllLandUnits(); })},
      {L"Country.KillAllAirUnits", onCountry([](cCountry& c, const cEffectCall&) { c.killAllAirUnits(); })},
      {L"Country.KillAllNavalUnits",
       onCountry([](cCountry& c, const cEffectCall&) { c.killAllNavalUnits(); })},
      {L"Country.UnFreezeAllUnits",
       onCountry([](cCountry& c, const cEffectCall&) { c.unfreezeLandUnits(); })},
      {L"Country.SetFreezeLevelForAllFreezedUnits",
       [](const cEffectCall& call) {
         cCountry* c = call.country(0);
         if (!c) return false;
         int turns = call.integer(1);
         if (turns < 0) return call.refuse(1, L"a freeze time cannot be negative");
         c->setFreezeTimeOfFrozenUnits(turns);
         return true;
       }},
      {L"AI.RemoveDoNotAttackCity", onCountry([](cCountry& c, const cEffectCall& call) {
         c.removeAiCoordinate(call.integer(1), call.integer(2));
       })},
      {L"Country.ChangeOwnershipOfAllNavalUnits",
       [](const cEffectCall& call) {
         cCountry* c = call.country(0);
         cCountry* to = call.country(1);
         if (!c || !to) return false;
         c->transferNavalUnitsTo(to->id);
         return true;
       }},
      {L"Country.ChangeOwnershipOfAllAirUnits",
       [](const cEffectCall& call) {
         cCountry* c = call.country(0);
         cCountry* to = call.country(1);
         if (!c || !to) return false;
         c->transferAirUnitsTo(to->id);
         return true;
       }},
      {L"Country.MakePeace",
       onCountry([](cCountry& c, const cEffectCall& call) { c.becomeNeutral(call.integer(1) == 1); })},
      {L"Flag.SetValue", [](const cEffectCall& call) { return setFlag(call, false); }},
      {L"Flag.ChangeValue", [](const cEffectCall& call) { return setFlag(call, true); }},
      {L"Country.SetConst",
       [](const cEffectCall& call) {
         cCountry* c = call.country(0);
         if (!c) return false;
         std::string name = narrow(call.effect.paramString0);
         if (!c->consts.findKey(name)) return call.refuse(0, L"no rule constant of that name");
         c->consts.setByName(name, narrow(call.effect.paramString1));
         return true;
       }},
      {L"Country.ChangeConst",
       [](const cEffectCall& call) {
         cCountry* c = call.country(0);
         if (!c) return false;
         std::string name = narrow(call.effect.paramString0);
         std::optional<sConstKey> key = c->consts.findKey(name);
         if (!key) return call.refuse(0, L"no rule constant of that name");
         if (key->type == 0) {
           c->consts.setByName(name, std::to_string(c->consts.readInt(*key) + call.integer(1)));
         } else {
           float sum = static_cast<float>(c->consts.readValue(*key) + call.effect.params[1]);
           c->consts.setByName(name, narrow(wformat(L"%g", static_cast<double>(sum))));
         }
         return true;
       }},
  };
  return table;
}

}  // namespace

namespace {
thread_local cEventMessageCapture* t_capture = nullptr;
}

cEventMessageCapture::cEventMessageCapture() : outer_(t_capture) { t_capture = this; }
// An enclosing capture gets the lines too.
cEventMessageCapture::~cEventMessageCapture() {
  t_capture = outer_;
  if (outer_) outer_->lines.insert(outer_->lines.end(), lines.begin(), lines.end());
}

void logEventMessage(const std::wstring& line) {
  logLine(L"%s", line);
  if (t_capture) t_capture->lines.push_back(line);
}

bool isBuiltEventEffect(std::wstring_view method) { return effects().count(method) != 0; }

bool sEventEffect::requireParam(int index) const {
  if (index < 0 || index > 9) return false;
  if (params[static_cast<size_t>(index)] != kUndefinedEventParam) return true;
  logEventMessage(wformat(L"ERROR: param%i for effect at line %i is not defined!", index, line));
  return false;
}

bool sEventEffect::requireParams(int n) const {
  if (n > 9) return false;
  for (int i = 0; i < n; ++i)
    if (!requireParam(i)) return false;
  return true;
}

bool sEventEffect::requireParamStrings(int s) const {
  if (s > 3) return false;
  const std::wstring* texts[] = {&paramString0, &paramString1, &paramString2, &paramString3};
  for (int i = 0; i < s; ++i)
    if (texts[i]->empty()) {
      logEventMessage(wformat(L"ERROR: paramString%i for effect at line %i is not defined!", i, line));
      return false;
    }
  return true;
}

bool executeEventEffect(const sEventEffect& effect, std::vector<std::wstring>& infoTexts) {
  cModel* game = gModel();
  if (!game) return false;
  AppLockGuard lock("zdarzenia", 1033);
  const auto& table = effects();
  auto it = table.find(effect.method);
  if (it == table.end()) return false;
  return it->second(cEffectCall(effect, *game, infoTexts));
}

}  // namespace vh
