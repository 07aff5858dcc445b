/*
 * Prices an investment, checks whether the country may make it, and books it. investInResearch
 * runs the price and the check itself right before paying, so callers need no earlier check.
 */
#include "countries/research.h"

#include "base/log.h"
#include "countries/country.h"

namespace vh {

namespace {
bool isResearchField(int field) { return field >= 0 && field < kTechBranches && field != TB_LAND_DOCTRINE; }
}  // namespace

float researchInvestmentPrice(const cCountry& country, int field) {
  // Keeps an index outside the branches from reading some other constant's slot.
  if (field < 0 || field >= kTechBranches) return 0.0f;
  const sGameConsts& k = country.consts;
  const float cost = k.getReal(kSlot_Technology_InfantryCostOfInvestment + field);
  const int needed = k.getInt(kSlot_Technology_InfantryProgressNeeded + field);
  if (needed <= 0 || !isResearchField(field)) return cost;
  // The price falls as progress grows: a cost of 100 with 20 of 50 done gives 100 * 30 / 50 = 60.
  return cost * static_cast<float>(needed - country.researchProgress[static_cast<size_t>(field)]) /
         static_cast<float>(needed);
}

eInvestCheck researchInvestmentCheck(const cCountry& country, int field, float price) {
  // Must come first, since the field indexes the country's arrays below.
  if (!isResearchField(field)) return IC_NOT_A_FIELD;
  const size_t f = static_cast<size_t>(field);
  if (country.techLevels[f] >= country.consts.getInt(kSlot_Technology_InfantryMaxLevel + field))
    return IC_MAX_LEVEL;
  if (country.techInvestments[f] >= kMaxInvestmentLevel) return IC_MAX_INVESTMENT;
  if (static_cast<float>(country.productionPoints) < price) return IC_NOT_ENOUGH_PP;
  return IC_ALLOWED;
}

bool investInResearch(cCountry& country, int field) {
  const float price = researchInvestmentPrice(country, field);
  if (researchInvestmentCheck(country, field, price) != IC_ALLOWED) return false;
  // The price was taken before the level rises, and the same amount is checked, paid and logged.
  country.addProductionPoints(-static_cast<double>(price));
  ++country.techInvestments[static_cast<size_t>(field)];
  logLine(L"Research: %s invests in field %i (level %i) for %.2f PP", country.name, field,
          country.techInvestments[static_cast<size_t>(field)], static_cast<double>(price));
  return true;
}

}  // namespace vh
