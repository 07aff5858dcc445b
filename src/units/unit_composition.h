#pragma once
// sUnitComposition: the men and machines of a unit or of a loss, in the order soldiers,
// tanks, artillery, armoured vehicles, planes.
#include <cstdint>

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
};

}  // namespace vh
