/*
 * Cuts a message at its line feeds and logs each piece; "a\n" gives "a" and then an empty line.
 */
#include "base/load_result.h"

#include "base/log.h"

namespace vh {

void logFailure(const sLoadResult& result) { logLinesOf(result.message); }

void logLinesOf(std::wstring_view text) {
  std::wstring_view rest = text;
  for (;;) {
    size_t nl = rest.find(L'\n');
    logLine(rest.substr(0, nl));
    if (nl == std::wstring_view::npos) break;
    rest.remove_prefix(nl + 1);
  }
}

}  // namespace vh
