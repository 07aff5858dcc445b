// The baseline of the start-up benchmark: a program that only opens and closes a window with
// its renderer through the platform layer, headless.
#include "platform/framework.h"

int main() {
  if (!plat::createWindow(L"empty", 1024, 768, false)) return 1;
  if (plat::failed(plat::createDevice())) return 1;
  plat::destroyWindowAndDevice();
  plat::shutdown();
  return 0;
}
