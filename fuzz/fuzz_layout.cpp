// The GUI layout table: any text is read, values far outside a screen are clamped.
#include "fuzz_common.h"
#include "gui/layout.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vhfuzz::quietLog();
  vh::resetGuiLayout();
  vh::readGuiLayoutText(std::string_view(reinterpret_cast<const char*>(data), size), L"GUI.csv");
  return 0;
}
