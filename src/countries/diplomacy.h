#pragma once
// Declarations of war and the diplomatic actions. Each action is a check, which writes the
// diplomacy panel's text (price, chance or the reason for refusal) and answers whether the
// action is allowed now, and a deed, which pays, rolls and writes the result text. Callers
// run the deed only after its check answered true; the deeds do not check again.
#include <string>

namespace vh {

// Declaration-of-war tables: cost × target's political strength / 100, and the unrest.
int warDeclarationCost(int attackerId, int targetId);
int warDeclarationUnrest(int attackerId, int targetId);
// Returns which of the six cases applied (1..6).
int declareWar(int attackerId, int targetId, bool payCosts);

int delayWarEntryCost(int countryId);
int hasteWarEntryCost(int countryId);
int exertPressureCost(int initiatorId, int targetId);
int exertPressureChance(int initiatorId, int targetId);
int coupDEtatChance(int initiatorId, int targetId);
int coupDEtatCost(int initiatorId, int targetId);

bool canDelayWarEntry(int countryId, std::wstring& text);
void delayWarEntry(int countryId, std::wstring& text);
bool canHasteWarEntry(int countryId, std::wstring& text);
void hasteWarEntry(int countryId, std::wstring& text);
bool canHoldElections(int countryId, std::wstring& text);
void holdElections(int countryId, int orientation, std::wstring& text);
bool canChangeOrientation(int countryId, std::wstring& text);  // leaves text as it was when allowed
void changeOrientation(int countryId, int orientation, std::wstring& text);
bool canDeclareWar(int attackerId, int targetId, std::wstring& text);
bool canExertPressure(int initiatorId, int targetId, std::wstring& text);
void exertPressure(int initiatorId, int targetId, std::wstring& text);
bool canStageCoup(int initiatorId, int targetId, std::wstring& text);
void stageCoup(int initiatorId, int targetId, std::wstring& text);

}  // namespace vh
