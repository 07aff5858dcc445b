/*
 * Adds, subtracts and prints the five counters of a composition. All loops address the counters by
 * index, and in the printers the same index picks the text key, so the label order and the field
 * order have to stay the same.
 */
#include "units/unit_composition.h"

#include <array>
#include <string_view>

#include "base/string_base.h"

namespace vh {

namespace {
constexpr std::array<const char*, 5> kLabels = {"composition_soldiers", "composition_tanks",
                                                "composition_artillery", "composition_afv",
                                                "composition_planes"};
std::wstring compositionText(std::string_view key) { return stringBase().getText(key); }
}  // namespace

// The receiver is the amount taken away: 3 tanks here and 10 in other give 7, and the reverse
// gives -7.
sUnitComposition sUnitComposition::difference(const sUnitComposition& other) const {
  sUnitComposition r;
  for (int i = 0; i < 5; ++i) r[i] = other[i] - (*this)[i];
  return r;
}

sUnitComposition sUnitComposition::sum(const sUnitComposition& other) const {
  sUnitComposition r;
  for (int i = 0; i < 5; ++i) r[i] = other[i] + (*this)[i];
  return r;
}

void formatComposition(std::wstring& out, const sUnitComposition& c, bool showZeros) {
  out.clear();
  for (int i = 0; i < 5; ++i) {
    if (c[i] == 0 && !showZeros) continue;
    out += compositionText(kLabels[static_cast<size_t>(i)]);
    out += L' ';
    out += std::to_wstring(c[i]);
    if (i != 4) out += L'\n';
  }
}

void formatCompositionCsv(const sUnitComposition& c, bool showZeros, std::vector<std::wstring>& out) {
  out.clear();
  for (int i = 0; i < 5; ++i) {
    if (c[i] == 0 && !showZeros) continue;
    // The suffix selects a separate text for the table form, so the tanks counter looks up
    // composition_tanks_csv.
    out.push_back(compositionText(std::string(kLabels[static_cast<size_t>(i)]) + "_csv") + L";" +
                  std::to_wstring(c[i]));
  }
}

}  // namespace vh
