// The INI store and Info.ini: whatever is read survives a save and reload as the same entries,
// and the keys of a load take their values without fault.
#include <cstdlib>
#include <map>
#include <optional>

#include "base/ini_file.h"
#include "fuzz_common.h"
#include "game/save_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vh::cGra& g = vhfuzz::smallGame();
  std::string_view text(reinterpret_cast<const char*>(data), size);
  vh::cIniFile a;
  a.loadText(text, L"Info.ini");
  vh::cIniFile b;
  b.loadText(a.buildText(), L"Info.ini");
  if (a.entries().size() != b.entries().size()) std::abort();
  for (const auto& [k, e] : a.entries()) {
    auto it = b.entries().find(k);
    if (it == b.entries().end() || it->second.value != e.value) std::abort();
  }
  (void)vh::applyInfoIni(a, g);
  return 0;
}
