#include "shell/startup.h"

#include "shell/log.h"

namespace vh {

int WinMain() {
  logLine(L"Running %s v%.2f", L"Varnhold", 1.06);
  return 0;
}

}  // namespace vh
