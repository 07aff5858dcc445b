#pragma once
// Buying research investment: a field's price and whether the country may invest now. The
// research dialog and the computer opponent invest through investInResearch; how investments
// become progress is the monthly research of cCountry::advanceResearch.
namespace vh {

class cCountry;

constexpr int kMaxInvestmentLevel = 3;

enum eInvestCheck : int {
  IC_ALLOWED = 0,
  IC_NOT_A_FIELD,  // the unused field 2 or an index outside 0..6
  IC_MAX_LEVEL,
  IC_MAX_INVESTMENT,
  IC_NOT_ENOUGH_PP,
};

// CostOfInvestment x (ProgressNeeded - progress) / ProgressNeeded of the field. A field whose
// ProgressNeeded is not above 0 (the unused field among them) costs the whole CostOfInvestment:
// its progress never divides.
float researchInvestmentPrice(const cCountry& country, int field);
// The first rule that forbids an investment at that price, or IC_ALLOWED.
eInvestCheck researchInvestmentCheck(const cCountry& country, int field, float price);
// Pays the field's present price and raises its investment level by one, when the rules allow
// it at the moment of paying; false, nothing changed, otherwise.
bool investInResearch(cCountry& country, int field);

}  // namespace vh
