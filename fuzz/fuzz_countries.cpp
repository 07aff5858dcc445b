// countries.csv: any text is read or refused; the rows read write back and read again.
#include <cstdlib>

#include "fuzz_common.h"
#include "game/countries_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vhfuzz::quietLog();
  vh::setGame(nullptr);
  auto file = vhfuzz::writeScratch("countries.csv", data, size);
  std::wstring format = vh::pathToWide(file.parent_path()) + L"/%s";
  vh::CountryList list;
  if (vh::tryLoadCountries(format, L"", list).ok()) {
    std::string text = vh::countriesText(list);
    vhfuzz::writeScratch("countries.csv", reinterpret_cast<const uint8_t*>(text.data()), text.size());
    vh::CountryList back;
    if (!vh::tryLoadCountries(format, L"", back).ok()) std::abort();
  }
  return 0;
}
