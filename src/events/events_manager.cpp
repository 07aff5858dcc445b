// The events of a running game: the search for the next event to fire, the computer's choice,
// the running of an option, and the automatic choices kept with saved games.
#include "events/events_manager.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>

#include "base/csv_rows.h"
#include "base/format.h"
#include "base/game_date.h"
#include "base/game_limits.h"
#include "base/log.h"
#include "base/paths.h"
#include "base/random.h"
#include "base/safe_folder.h"
#include "base/string_base.h"
#include "countries/country.h"
#include "events/event_methods.h"
#include "game/events_factory.h"
#include "game/gra.h"

namespace vh {

namespace {
std::wstring eventsText(std::string_view key) { return stringBase().getText(key); }

// The work of a check's steps (kMostEventWorkPerCheck), in units of about a logged line.
constexpr int64_t kTestWork = 4;
constexpr int64_t kFiringWork = 8;
constexpr int64_t kEffectWork = 1;
}  // namespace

// --- event records

bool sEvent::isInDateRange(const sGameDate& now) const {
  const bool hasBegin = beginDay != kUndefinedEventInt, hasEnd = endDay != kUndefinedEventInt;
  auto cmp = [&now](int d, int m, int y) {
    return now.equals(d, m, y) ? 0 : (now.isBefore(d, m, y) ? -1 : 1);
  };
  if (!hasBegin && !hasEnd) return true;
  if (hasBegin && !hasEnd) return cmp(beginDay, beginMonth, beginYear) >= 0;
  if (!hasBegin) return cmp(endDay, endMonth, endYear) <= 0;
  int b = cmp(beginDay, beginMonth, beginYear), e = cmp(endDay, endMonth, endYear);
  return b == 0 || e == 0 || (b > 0 && e < 0);
}

void sEvent::getOptionTexts(int option, std::wstring& desc, std::wstring& tip) const {
  if (option < 1 || option > static_cast<int>(options.size())) return;
  desc = options[static_cast<size_t>(option - 1)].description;
  tip = options[static_cast<size_t>(option - 1)].tooltip;
}

int chooseEventOption(const sEvent& event) {
  // Wide sums: crafted weights near the int limit must not overflow. The roll is drawn through
  // a float, exact up to 2^24: a larger total is held there (no real weight comes near it).
  constexpr int64_t kLargestRoll = int64_t{1} << 24;
  int64_t total = 0;
  for (const sEventOption& o : event.options) total += o.chanceAI;
  const int roll = randomInt(0, static_cast<int>(std::clamp<int64_t>(total, -kLargestRoll, kLargestRoll)));
  int64_t sum = 0;
  int k = 0;
  for (const sEventOption& o : event.options) {
    ++k;
    // A roll of 0 belongs to the first option of positive weight: every roll picks one.
    if (o.chanceAI > 0 && (roll == 0 || (sum < roll && roll <= sum + o.chanceAI))) return k;
    sum += o.chanceAI;
  }
  return -1;
}

// --- the manager

cEventsManager::cEventsManager() = default;
cEventsManager::~cEventsManager() { pendingInfoTexts.clear(); }

void cEventsManager::clearCheckMarks() {
  std::fill(checked_.begin(), checked_.end(), false);
  std::fill(fired_.begin(), fired_.end(), false);
  scan_.fresh = true;
}

// A search finds the first event of the list that passes, as a scan from the first event does;
// it does not test again what cannot have changed since the scan passed it. Within one check only
// options' effects change the game (the date, the countries' list and their play-by-e-mail
// players never), and a test changes nothing but the random numbers a condition draws. So an
// event passed with a false condition stays false until an effect changes what it reads: an event
// flag it names, or (any other effect) the rest of the game. Conditions that draw random numbers
// are tested again at every search, so the draws come in the same order. A check that ran out of
// work leaves the next one to begin where it stopped, the list taken round from there.
void cEventsManager::indexEventReads() {
  reads_.clear();
  reads_.reserve(events_.size());
  for (const sEvent& ev : events_) reads_.push_back(conditionReads(ev.condition));
}

void cEventsManager::restartScan(const cGra& game) {
  scan_ = sScan{};
  scan_.fresh = false;
  scan_.game = &game;
  scan_.impulse = game.date.impulse;
  scan_.month = game.date.month;
  scan_.year = game.date.year;
  scan_.start = resumeAt_ < events_.size() ? resumeAt_ : 0;
  scan_.isPending.assign(events_.size(), 0);
  scan_.testsOf.assign(events_.size(), 0);
}

uint32_t cEventsManager::eventAt(size_t position) const {
  return static_cast<uint32_t>((scan_.start + position) % events_.size());
}

uint32_t cEventsManager::positionOf(uint32_t event) const {
  return static_cast<uint32_t>((event + events_.size() - scan_.start) % events_.size());
}

void cEventsManager::addWork(int64_t work) {
  scan_.work += work;
  if (!scan_.outOfWork && scan_.work >= kMostEventWorkPerCheck) scan_.outOfWork = true;
}

void cEventsManager::wait(std::vector<sWaiting>& list, uint32_t event) {
  list.push_back({event, scan_.testsOf[event]});
}

void cEventsManager::requeue(const std::vector<sWaiting>& list) {
  for (const sWaiting& w : list) {
    if (scan_.testsOf[w.event] != w.tests || scan_.isPending[w.event]) continue;
    scan_.isPending[w.event] = 1;
    scan_.pending.push_back(positionOf(w.event));
    std::push_heap(scan_.pending.begin(), scan_.pending.end(), std::greater<>());
  }
}

void cEventsManager::gameChanged() {
  requeue(scan_.onGame);
  scan_.onGame.clear();
}

void cEventsManager::flagChanged(int flag) {
  auto it = scan_.onFlag.find(flag);
  if (it == scan_.onFlag.end()) return;
  requeue(it->second);
  scan_.onFlag.erase(it);
}

// One event as the scan visits it: the skips, then the date and the condition. True when it fires.
bool cEventsManager::testEvent(uint32_t event, const cGra& game) {
  const sEvent& ev = events_[event];
  const size_t id = static_cast<size_t>(ev.eventID);
  const cCountry* owner = game.country(ev.countryID);
  if (!owner) {
    logEventMessage(wformat(L"[EVENT ERROR] event %i at line %i: countryID %i names no country", ev.eventID,
                            ev.line, ev.countryID));
    return false;
  }
  if (!owner->isActive) {
    wait(scan_.onGame, event);  // an effect may make the country active
    return false;
  }
  if (game.playByEmail && ev.enableInPbem == 0 && owner->pbemPlayerId > 0) return false;
  if (ev.oneTimeChecking != 0 && checked_[id]) return false;
  // Each event fires at most once per check, so an event whose condition stays true cannot
  // keep the end of an impulse going for ever.
  if (fired_[id]) return false;
  logLine(L"Checking event %d", ev.eventID);
  checked_[id] = true;
  ++scan_.testsOf[event];
  ++scan_.tests;
  const uint64_t workBefore = eventConditionWork();
  bool fires = false;
  if (!ev.isInDateRange(game.date)) {
    logLine(L"Event %i: Current date is outside date range for event", ev.eventID);
  } else if (ev.condition.evaluate()) {
    logLine(L"Condition for event with ID=%i is true. Firing...", ev.eventID);
    eventToFire_ = ev;
    fired_[id] = true;
    fires = true;
  } else {
    logLine(L"Condition for event with ID=%i is false.", ev.eventID);
    if (ev.oneTimeChecking == 0) {
      const sConditionReads& reads = reads_[event];
      if (reads.random) wait(scan_.onRandom, event);
      if (reads.game) wait(scan_.onGame, event);
      for (int flag : reads.flags) wait(scan_.onFlag[flag], event);
    }
  }
  addWork(kTestWork + static_cast<int64_t>(eventConditionWork() - workBefore) + (fires ? kFiringWork : 0));
  if (!fires) logLine(L"Event checked with no luck");
  return fires;
}

// The next check begins at the first event this one has not settled: the first pending one, or
// the frontier.
bool cEventsManager::endCheckOutOfWork() {
  size_t stop = scan_.frontier;
  if (!scan_.pending.empty()) stop = std::min<size_t>(stop, scan_.pending.front());
  resumeAt_ = stop < events_.size() ? eventAt(stop) : 0;
  logLine(L"Event check: %lld units of work after %lld condition tests; the next check begins at event %i",
          static_cast<long long>(scan_.work), static_cast<long long>(scan_.tests),
          events_[resumeAt_].eventID);
  return false;
}

bool cEventsManager::findNextEventToFire() {
  logLine(L"NEW ITERATION FOR EVENTS...");
  cGra* game = gGame();
  if (events_.empty() || !game) {
    logLine(L"New event search iteration ended with no results");
    return false;
  }
  // What the scan knows holds within one check of one game.
  if (scan_.fresh || scan_.game != game || scan_.impulse != game->date.impulse ||
      scan_.month != game->date.month || scan_.year != game->date.year)
    restartScan(*game);
  if (scan_.outOfWork) return endCheckOutOfWork();
  requeue(scan_.onRandom);
  scan_.onRandom.clear();
  while (!scan_.pending.empty() && !scan_.outOfWork) {
    std::pop_heap(scan_.pending.begin(), scan_.pending.end(), std::greater<>());
    const uint32_t event = eventAt(scan_.pending.back());
    scan_.pending.pop_back();
    scan_.isPending[event] = 0;
    if (testEvent(event, *game)) return true;
  }
  while (scan_.frontier < events_.size() && !scan_.outOfWork)
    if (testEvent(eventAt(scan_.frontier++), *game)) return true;
  if (scan_.outOfWork) return endCheckOutOfWork();
  resumeAt_ = 0;
  logLine(L"New event search iteration ended with no results");
  return false;
}

sEventCheckPlace cEventsManager::nextCheckPlace() const {
  if (resumeAt_ == 0 || resumeAt_ >= events_.size()) return {};  // the first event
  const int id = events_[resumeAt_].eventID;
  const auto earlier =
      std::count_if(events_.begin(), events_.begin() + static_cast<std::ptrdiff_t>(resumeAt_),
                    [id](const sEvent& e) { return e.eventID == id; });
  return {id, static_cast<int>(earlier)};
}

void cEventsManager::resumeChecksAt(const sEventCheckPlace& place) {
  resumeAt_ = 0;
  if (place.eventId < 0) return;
  int seen = 0;
  for (size_t i = 0; i < events_.size(); ++i)
    if (events_[i].eventID == place.eventId && seen++ == place.repeat) {
      resumeAt_ = i;
      return;
    }
  logLine(L"The events hold no event %i (repeat %i) to begin the next check at: it begins at the first",
          place.eventId, place.repeat);
}

sEventView cEventsManager::eventToFire() const {
  sEventView v;
  v.eventID = eventToFire_.eventID;
  v.countryID = eventToFire_.countryID;
  v.visibleByPlayer = eventToFire_.visibleByPlayer != 0;
  v.title = eventToFire_.title;
  v.description = eventToFire_.description;
  v.image = eventToFire_.image;
  for (const sEventOption& o : eventToFire_.options) v.options.push_back({o.description, o.tooltip});
  return v;
}

int cEventsManager::chooseOptionByAI() {
  int k = chooseEventOption(eventToFire_);
  logLine(L"Event %i: the computer chose option %i", eventToFire_.eventID, k);
  if (k < 0) history_.emplace_back(eventToFire_.eventID, k);  // no option: shown in the history all the same
  return k;
}

bool cEventsManager::executeOption(int option) {
  if (option < 1 || option > static_cast<int>(eventToFire_.options.size())) return false;
  pendingInfoTexts.clear();
  logLine(L"Event %i: option %i runs", eventToFire_.eventID, option);
  for (const sEventEffect& effect : eventToFire_.options[static_cast<size_t>(option - 1)].effects) {
    // What the effect changes brings the events that read it back into the check's scan.
    cGra* game = gGame();
    const int flag = flagChangedBy(effect);
    const bool isFlag = game && flag >= 0 && flag < static_cast<int>(game->eventFlags.size());
    const int before = isFlag ? game->eventFlags[static_cast<size_t>(flag)] : 0;
    dispatchEventEffect(effect, pendingInfoTexts);
    if (flag < 0)
      gameChanged();
    else if (isFlag && game->eventFlags[static_cast<size_t>(flag)] != before)
      flagChanged(flag);
    addWork(kEffectWork);
  }
  ++executedOptions_;
  history_.emplace_back(eventToFire_.eventID, option);
  return true;
}

void cEventsManager::getOptionTexts(int option, std::wstring& description, std::wstring& tooltip) const {
  eventToFire_.getOptionTexts(option, description, tooltip);
}

bool cEventsManager::forceFireEvent(int eventID) {
  logLine(L"USER FORCED FIRING OF EVENT ID=%i. Searching for this event...", eventID);
  for (const sEvent& ev : events_)
    if (ev.eventID == eventID) {
      logLine(L"Event found! Returning...");
      eventToFire_ = ev;
      return true;
    }
  logLine(L"Event was not found!");
  return false;
}

std::vector<std::pair<int, int>> preferredOptionsOf(const std::vector<sEvent>& events) {
  std::vector<std::pair<int, int>> out;
  for (const sEvent& ev : events) {
    // No option the computer would take: -1 (no option), never the option of the event before.
    int best = -1, id = -1;
    for (const sEventOption& o : ev.options)
      if (o.chanceAI > best) {
        best = o.chanceAI;
        id = o.optionID;
      }
    out.emplace_back(ev.eventID, id);
  }
  return out;
}

std::vector<std::pair<int, int>> cEventsManager::preferredOptions() const {
  return preferredOptionsOf(events_);
}

// --- automatic choices

bool cAutoEventsRepository::addIfAbsent(int eventId, int optionId) {
  if (!events_.insert(eventId).second) return false;
  pairs_.emplace_back(eventId, optionId);
  return true;
}

std::string cAutoEventsRepository::csvText() const {
  std::string out;
  for (const auto& [e, o] : pairs_) out += std::to_string(e) + ";" + std::to_string(o) + "\n";
  return out;
}

sLoadResult cAutoEventsRepository::saveCsv(const std::filesystem::path& folder) const {
  const std::filesystem::path file = folder / "auto_events.csv";
  logLine(L"%s", eventsText("opening_file_for_writing..."));
  logLine(L"%s", pathToWide(file));
  sLoadResult r = writeFileChecked(file, csvText());
  logLine(L"%s", eventsText(r ? "file_opened_ok" : "error_opening_file_for_writing"));
  return r;
}

sLoadResult cAutoEventsRepository::readCsvText(std::string_view data, std::wstring_view fileName) {
  std::vector<std::pair<int, int>> read;
  cCsvRows rows(data, true,
                {static_cast<size_t>(limits::kMostAutoEventRows), L"automatic choices of events"});
  std::vector<std::string> fields;
  for (const sCsvRow& row : rows) {
    const int lineNo = row.line;
    fields.clear();
    for (const std::wstring& f : row.fields) fields.push_back(toCp1252(f));
    // Spaces at the end of the line are none of its last field, and a ';' that ends the line
    // starts no field.
    while (!fields.back().empty() && fields.back().back() == ' ') fields.back().pop_back();
    if (fields.back().empty()) fields.pop_back();
    if (fields.empty()) continue;
    if (fields.size() > 2) {
      std::wstring m = formatText("error:_cannot_handle_word_from_column_%i_for_auto_events_repository.", 3);
      logLine(L"%s", m);
      return sLoadResult::malformed(wformat(L"%s line %i: %s", std::wstring(fileName), lineNo, m));
    }
    int values[2] = {0, -1};  // a line without an option ID carries -1: no option
    // Each field is read as its leading decimal integer, 0 without one: the list only records
    // the computer's preferences, so a damaged line is told in the log and the save loads.
    for (size_t i = 0; i < fields.size(); ++i) {
      char* end = nullptr;
      long v = std::strtol(fields[i].c_str(), &end, 10);
      if (end == fields[i].c_str())
        logLine(L"%s line %i: column %i is no number, read as 0", std::wstring(fileName), lineNo,
                static_cast<int>(i + 1));
      values[i] = static_cast<int>(std::clamp(v, -2147483647L, 2147483647L));
    }
    read.emplace_back(values[0], values[1]);
  }
  if (sLoadResult r = rows.refusal(fileName); !r) return r;
  logLine(L"%s", eventsText("empty_line..."));  // the read past the last line
  pairs_ = std::move(read);
  events_.clear();
  for (const auto& p : pairs_) events_.insert(p.first);
  return sLoadResult::success();
}

sLoadResult cAutoEventsRepository::loadCsv(const std::wstring& folderFormat) {
  const std::wstring name = fillPathPattern(folderFormat, L"auto_events.csv");
  logLine(L"%s", name);
  const std::filesystem::path file = resolvePath(name);
  std::optional<std::string> data = readWholeFile(file);
  if (!data) {
    std::error_code ec;
    if (std::filesystem::exists(std::filesystem::symlink_status(file, ec)))
      return sLoadResult::cannotOpen(cannotOpenText(name));
    // Saves made before the events were kept have no file: no automatic choices.
    logLine(L"No auto_events.csv in the save: no automatic event choices");
    pairs_.clear();
    events_.clear();
    return sLoadResult::success();
  }
  logLine(L"Otwarcie OK");
  return readCsvText(*data, name);
}

// --- the factory

namespace {
class cEventsFactory : public iEventsFactory {
 public:
  std::unique_ptr<iEventsManager> createEventsManager() override {
    return std::make_unique<cEventsManager>();
  }
  std::unique_ptr<iAutoEventChoices> createAutoEventChoices() override {
    return std::make_unique<cAutoEventsRepository>();
  }
};
}  // namespace

void installEventsFactory() {
  static cEventsFactory factory;
  eventsFactorySlot().install(factory);
}

}  // namespace vh
