// The string base: any database is read (a cut one keeps the records before the cut) and its
// texts are looked up without fault.
#include "base/string_base.h"
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vhfuzz::quietLog();
  auto file = vhfuzz::writeScratch("lang_ENG.db", data, size);
  // A base of this input alone: a base keeps every text it has handed out until it goes, so
  // one shared across inputs would grow without end.
  vh::cStringBase base;
  base.load(vh::pathToWide(file), true);
  (void)base.getText("autosave");
  return 0;
}
