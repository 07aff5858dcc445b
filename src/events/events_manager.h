#pragma once
// cEventsManager: a game's scripted events. It reads the scenario's event_files.txt and the XML
// files listed there, checks every comparison and effect against the method tables, builds the
// event records and, at each end of an impulse, finds the next event to fire, lets the computer
// choose an option and runs it. cAutoEventsRepository: the option the computer prefers for
// every event, kept with each saved game in auto_events.csv.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "base/load_result.h"
#include "events/event_methods.h"
#include "events/event_records.h"
#include "game/game_hooks.h"

class TiXmlDocument;

namespace vh {

class cGra;

// The work one event check may do, in units of about one logged line (eventConditionWork): a
// test four, each expression it evaluates one, an operand walking a list of the game one for
// every 32 entries, an event fired eight and each effect of its option one. Past it the check
// ends; the next check goes on from the first event this one had not settled, round the list,
// so every event is tested in its turn and none is passed over for good. Below it the check fires
// exactly the events a scan from the first event at every search would. At most about a quarter
// of a second with the log written, whatever the conditions read; forty passes over a list of
// 2,500 events of one expression. An effect counts one whatever it goes over.
inline constexpr int64_t kMostEventWorkPerCheck = 500'000;

class cEventsManager : public iEventsManager {
 public:
  cEventsManager();
  ~cEventsManager() override;
  cEventsManager(const cEventsManager&) = delete;
  cEventsManager& operator=(const cEventsManager&) = delete;

  // The three load steps, in this order; each stops at the first error it reports.
  // scenarioFolder is the scenario's folder on disk.
  sLoadResult loadEventFiles(const std::filesystem::path& scenarioFolder);
  sLoadResult validateEvents();
  sLoadResult loadAllEvents();
  // iEventsManager: the three steps on the scenario of a folder pattern ("...\%s").
  sLoadResult loadEvents(const std::wstring& scenarioPathFormat) override;

  void clearCheckMarks() override;
  bool findNextEventToFire() override;
  sEventView eventToFire() const override;
  int chooseOptionByAI() override;
  bool executeOption(int option) override;
  void getOptionTexts(int option, std::wstring& description, std::wstring& tooltip) const override;
  std::vector<std::wstring> pendingInformationTexts() const override { return pendingInfoTexts; }
  int executedOptionCount() const override { return executedOptions_; }
  std::vector<std::pair<int, int>> preferredOptions() const override;
  sEventCheckPlace nextCheckPlace() const override;
  // An event the list does not hold (or -1) begins at the first, logged.
  void resumeChecksAt(const sEventCheckPlace& place) override;
  // The developer console's firing: the first event with the ID, no date or condition test.
  bool forceFireEvent(int eventID);

  const std::vector<sEvent>& events() const { return events_; }
  const sEvent& firing() const { return eventToFire_; }
  size_t documentCount() const { return documents_.size(); }
  const std::vector<sEventExpression>& validationExpressions() const { return validationExpressions_; }
  const std::vector<sEventEffect>& validationEffects() const { return validationEffects_; }

  // (event ID, option) of every option run so far, in order.
  const std::vector<std::pair<int, int>>& history() const { return history_; }
  // The condition tests of the current check so far (its "Checking event" lines).
  int64_t testsInCheck() const { return scan_.tests; }
  // The work of the current check so far (kMostEventWorkPerCheck).
  int64_t workInCheck() const { return scan_.work; }
  // The list position the next check's scan begins at: 0 unless the last check ran out of work.
  size_t nextCheckStart() const { return resumeAt_; }

  std::vector<std::wstring> pendingInfoTexts;

 private:
  // An event the scan passed with a false condition (or an inactive country), waiting for what
  // it reads to change; stale once the event has been tested again.
  struct sWaiting {
    uint32_t event;  // index in the list
    uint32_t tests;  // its tests in this check when it began to wait
  };
  // What one check knows of the events before its frontier: each is settled for the check, or
  // waits on what it reads, or is pending (to be tested again, in scan order, before the
  // frontier moves on). The scan goes round the list from `start`: the event at scan position p
  // is the list's (start + p) mod n.
  struct sScan {
    bool fresh = true;  // the next search starts a new check
    const cGra* game = nullptr;
    int impulse = 0, month = 0, year = 0;
    size_t start = 0;
    size_t frontier = 0;            // a scan position
    std::vector<uint32_t> pending;  // a min-heap of scan positions
    std::vector<uint8_t> isPending;
    std::vector<uint32_t> testsOf;
    std::vector<sWaiting> onGame, onRandom;
    std::unordered_map<int, std::vector<sWaiting>> onFlag;
    int64_t tests = 0;
    int64_t work = 0;
    bool outOfWork = false;  // the check has ended: no search finds more in it
  };
  void indexEventReads();
  void restartScan(const cGra& game);
  uint32_t eventAt(size_t position) const;
  uint32_t positionOf(uint32_t event) const;
  bool testEvent(uint32_t event, const cGra& game);
  void addWork(int64_t work);
  bool endCheckOutOfWork();
  void wait(std::vector<sWaiting>& list, uint32_t event);
  void requeue(const std::vector<sWaiting>& list);
  void gameChanged();
  void flagChanged(int flag);

  sScan scan_;
  size_t resumeAt_ = 0;                 // the list position the next check begins at
  std::vector<sConditionReads> reads_;  // by list position
  std::vector<std::pair<int, int>> history_;
  std::vector<bool> checked_;
  std::vector<bool> fired_;  // fired in this check: an event fires at most once per check
  std::vector<std::unique_ptr<TiXmlDocument>> documents_;
  std::vector<std::wstring> documentNames_;
  std::vector<sEventExpression> validationExpressions_;
  std::vector<sEventEffect> validationEffects_;
  std::vector<sEvent> events_;
  sEvent eventToFire_;
  int executedOptions_ = 0;
};

class cAutoEventsRepository : public iAutoEventChoices {
 public:
  bool addIfAbsent(int eventId, int optionId) override;
  // "auto_events.csv" in the folder; a write failure is the writer's failure.
  sLoadResult saveCsv(const std::filesystem::path& folder) const override;
  // The file of a folder pattern; a missing file is an empty list (saves made before events).
  sLoadResult loadCsv(const std::wstring& folderFormat) override;
  const std::vector<std::pair<int, int>>& pairs() const override { return pairs_; }
  // The text of the file.
  std::string csvText() const;
  sLoadResult readCsvText(std::string_view text, std::wstring_view fileName);

 private:
  std::vector<std::pair<int, int>> pairs_;
  std::unordered_set<int> events_;  // the events pairs_ names: a scenario may hold 60,001
};

// The computer's preferred option of each event, as the new-game path records it.
std::vector<std::pair<int, int>> preferredOptionsOf(const std::vector<sEvent>& events);

// Makes the game's events objects (installed once at start-up).
void installEventsFactory();

}  // namespace vh
