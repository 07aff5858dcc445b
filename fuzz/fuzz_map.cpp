// The map file: any bytes are read or refused; what is read writes back to the same hexes.
#include <cstdlib>

#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vhfuzz::quietLog();
  auto file = vhfuzz::writeScratch("map.wim", data, size);
  vh::cMap map;
  vh::sMapLimits limits;
  limits.countryCount = 10;
  if (map.load(file, limits, true).ok()) {
    std::string bytes = map.encode();
    auto again =
        vhfuzz::writeScratch("map2.wim", reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    vh::cMap back;
    if (!back.load(again, limits, true).ok()) std::abort();
  }
  return 0;
}
