#pragma once
// sUnitComposition: the men and machines of a unit or of a loss, in the order soldiers,
// tanks, artillery, armoured vehicles, planes.
#include <cstdint>
#include <string>
#include <vector>

namespace vh {

struct sUnitComposition {
  int32_t soldiers = 0;
  int32_t tanks = 0;
  int32_t artillery = 0;
  int32_t afv = 0;
  int32_t planes = 0;

  int32_t& operator[](int k) { return (&soldiers)[k]; }
  int32_t operator[](int k) const { return (&soldiers)[k]; }
  bool operator==(const sUnitComposition&) const = default;

  void clear() { *this = {}; }
  bool isEmpty() const { return soldiers == 0 && tanks == 0 && artillery == 0 && afv == 0 && planes == 0; }
  // other minus this, per counter
  sUnitComposition difference(const sUnitComposition& other) const;
  sUnitComposition sum(const sUnitComposition& other) const;
};

// One line per counter: label text, a space, the number; counters of 0 only with showZeros.
// A line break follows every written line but the planes line.
void formatComposition(std::wstring& out, const sUnitComposition& c, bool showZeros);
// One entry per written counter: label, ";", number.
void formatCompositionCsv(const sUnitComposition& c, bool showZeros, std::vector<std::wstring>& out);

}  // namespace vh
