#pragma once
// The records of a scenario's scripted events as the event files describe them: an event with
// its date range, its and/or condition tree over comparisons of two operands, and its options,
// each a list of effects (event_effects.h).
#include <array>
#include <list>
#include <string>
#include <vector>

#include "base/game_limits.h"
#include "events/event_effects.h"

namespace vh {

// Dates and lines the file left out.
inline constexpr int kUndefinedEventInt = -2147483647;
// Events are numbered 0..kMaxEventId; the number indexes the checked marks.
inline constexpr int kMaxEventId = limits::kMostEvents - 1;

struct sGameDate;

struct sEventOperand {
  sEventOperand() { params.fill(kUndefinedEventParam); }
  bool recognised = false;
  int line = kUndefinedEventInt;
  std::wstring method;
  double constValue = kUndefinedEventParam;
  std::array<double, 10> params{};
  std::wstring paramString0;

  bool hasConst() const { return constValue != kUndefinedEventParam; }
  bool hasAnyParam() const;
  // The checks log their message when a parameter is missing.
  bool requireParam(int index) const;
  bool requireParams(int n) const;
  bool requireParamStrings(int s) const;
  // The operand's value now; reads the live game (event_conditions.cpp).
  double evaluate() const;
};

struct sEventExpression {
  sEventOperand left, right;
  int line = kUndefinedEventInt;  // the line of its "operator" element
  std::wstring op;                // "equals", "notEquals", "greater", "less", "greaterOrEqual", "lessOrEqual"
  bool evaluate() const;
};

struct sEventCondition {
  std::list<sEventExpression> expressions;
  std::list<sEventCondition> subConditions;
  int kind = 0;  // 0 "and", 1 "or"
  bool empty() const { return expressions.empty() && subConditions.empty(); }
  // Short-circuit: a later operand of a decided node is never evaluated (it may draw a random number).
  bool evaluate() const;
};

struct sEventOption {
  int optionID = -1;
  int chanceAI = -1;  // the option's weight in the computer's choice
  std::wstring description;
  std::wstring tooltip;
  std::vector<sEventEffect> effects;
};

struct sEvent {
  int eventID = 0;
  int countryID = 0;
  int visibleByPlayer = 0;
  int oneTimeChecking = 0;
  int enableInPbem = 1;
  int beginDay = kUndefinedEventInt, beginMonth = kUndefinedEventInt, beginYear = kUndefinedEventInt;
  int endDay = kUndefinedEventInt, endMonth = kUndefinedEventInt, endYear = kUndefinedEventInt;
  int line = 0;  // the line of the "event" element
  std::wstring title, description, image;
  sEventCondition condition;
  std::vector<sEventOption> options;

  bool isInDateRange(const sGameDate& now) const;
  // Copies the texts of the 1-based option; leaves both unchanged for a number outside the list.
  void getOptionTexts(int option, std::wstring& description, std::wstring& tooltip) const;
};

// The computer's weighted pick: running sums of the weights, roll = randomInt(0, total), the
// first option whose range (S(k-1), S(k)] holds the roll. A roll of 0 takes the first option
// of positive weight (so a roll at the bottom still picks one); -1 when no weight is positive.
int chooseEventOption(const sEvent& event);

}  // namespace vh
