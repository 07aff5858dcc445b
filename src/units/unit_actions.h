#pragma once
// The rules behind the unit panel's actions that the human player takes: the share a split may
// give, the new unit's default name, disbanding with its refund, the price and limit of bought
// replacements, and the commanders a unit may be given.
#include <string>
#include <vector>

namespace vh {

class cCommander;
class cCountry;
class cJednostka;
class cModel;
class cUnit;

// The share of a split in percent: the slider's range. maximum may be below minimum for a unit
// too weak to split.
struct sSplitShare {
  int minimum = 0;
  int maximum = 0;
};
sSplitShare splitShareLimits(const cJednostka& unit);
// "%d %s": a number 0..89 and the owner's name pattern for the unit's type.
std::wstring defaultSplitName(const cUnit& unit);
// The strength the split takes: percent points for a land unit, strength points otherwise.
int splitAmount(const cJednostka& unit, int share);

// Half the unit's repair value in the paying country's prices: land and air units, else 0.
double disbandRefund(const cJednostka& unit, const cCountry* paying);
// Removes the unit; its owner gets the refund only when the unit is really gone. The refund
// paid (0 when the unit stayed). The unit must not be used afterwards.
double disbandUnit(cJednostka* unit, const cCountry* paying);
// The model's lists own the unit.
bool modelOwnsUnit(const cModel& model, const cUnit* unit);

// Replacements for one unit: the price of one point and the most points it may take now.
struct sReplacementOffer {
  float price = 0.0f;
  int limit = 0;
};
sReplacementOffer replacementOffer(const cJednostka& unit);
// Buys n points at that price: action points spent, strength up with its caption, PP down,
// experience down. Nothing for n below 1.
void buyReplacements(cJednostka& unit, int points, float price);

// Higher skill first.
bool compareCommandersBySkill(const cCommander* a, const cCommander* b);
// The country's commanders of that kind, highest skill first, equal skills in list order.
std::vector<cCommander*> commandersOfKind(const cModel& model, int countryId, int kind);
// Gives the commander to the unit (state assigned), or with null recalls the unit's commander
// (state heading to headquarters); effectiveness follows.
void assignCommander(cUnit& unit, cCommander* commander);

}  // namespace vh
