// The string base: any database is read (a cut one keeps the records before the cut) and its
// texts are looked up without fault.
#include "base/string_base.h"
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vhfuzz::quietLog();
  auto file = vhfuzz::writeScratch("lang_ENG.db", data, size);
  static vh::cStringBase base;
  base.clear();
  base.load(vh::pathToWide(file), true);
  (void)base.getText("autosave");
  return 0;
}
