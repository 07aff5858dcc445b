/*
 * Logs lines while storing their bytes end to end for replay.
 */
#include "ai/kept_plans.h"

#include "base/log.h"

namespace vh {

void cPrintedLines::keep(std::string_view body) {
  bytes_.append(body);
  ends_.push_back(bytes_.size());
  consoleLog().writeLineUtf16le(body);
}

void cPrintedLines::reprint() const {
  size_t start = 0;
  // An empty line ends where it starts and is still written.
  for (const size_t end : ends_) {
    consoleLog().writeLineUtf16le(std::string_view(bytes_).substr(start, end - start));
    start = end;
  }
}

}  // namespace vh
