// consts.ini: the rule constants from any text, read or refused without fault.
#include "countries/game_consts.h"
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vhfuzz::quietLog();
  auto file = vhfuzz::writeScratch("consts.ini", data, size);
  static vh::sGameConsts consts;
  (void)consts.load(file.parent_path());
  return 0;
}
