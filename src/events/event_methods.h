#pragma once
// The two method tables of the event script: the operands a condition may read and the
// effects an option may run, each with the parameters every use must give. One table drives
// validation, evaluation and dispatch, so a name cannot be known to one and not the others.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "events/event_records.h"

namespace vh {

class cGra;

// What an operand reads, for the event scan: an event flag (the one its param0 names), random
// draws, nothing of the game, or (every other) anything of the game.
enum eOperandReads : int { OR_GAME, OR_FLAG, OR_RANDOM, OR_NOTHING };
// What an effect writes: an event flag (the one its param0 names), or anything of the game.
enum eEffectWrites : int { EW_GAME, EW_FLAG };

struct sOperandMethod {
  const wchar_t* name = nullptr;
  int numeric = 0;  // param0..param(n-1) required
  int strings = 0;  // paramString0..(s-1) required
  double (*value)(const sEventOperand& op, cGra& game) = nullptr;
  eOperandReads reads = OR_GAME;
};

struct sEffectMethod {
  const wchar_t* name = nullptr;
  int numeric = 0;
  int strings = 0;
  eEffectWrites writes = EW_GAME;
};

// The debug operand: logs its line and yields 666 (it never stops the worker).
inline constexpr const wchar_t* kDebugOperand = L"Debug.Test";
inline constexpr int kOperandCount = 62;
inline constexpr int kEffectCount = 124;

const std::vector<sOperandMethod>& operandMethods();
const std::vector<sEffectMethod>& effectMethods();
const sOperandMethod* findOperandMethod(std::wstring_view name);
const sEffectMethod* findEffectMethod(std::wstring_view name);

// The validation of one operand, operator and effect, logging the script's messages.
bool validateOperandMethod(sEventOperand& op);
bool validateEventOperator(const sEventExpression& expression);
bool validateEffectMethod(sEventEffect& effect);

// What a condition reads, for the event scan: the event flags it names, whether it reads
// anything else of the game, and whether it draws random numbers (every operand counted, those
// a short-circuit skips too).
struct sConditionReads {
  std::vector<int> flags;
  bool game = false;
  bool random = false;
};
sConditionReads conditionReads(const sEventCondition& condition);

// The work of the conditions evaluated so far on this thread, in units of about one logged line:
// an expression one, an operand that walks a list of the game a unit for every 32 entries. The
// event check bounds its work by it.
uint64_t eventConditionWork();

// Runs one validated effect: the executor's action, or for a name the executor does not have
// yet a logged line and no change. False when nothing ran.
bool dispatchEventEffect(const sEventEffect& effect, std::vector<std::wstring>& infoTexts);

}  // namespace vh
