/*
 * Prints the value entries of one INI file as key=value lines on standard output, for the command
 * that registeredIni adds during static initialisation; it exits with 2 for wrong arguments, 1
 * when the file does not load and 0 otherwise.
 */
#include <cstdio>
#include <string>

#include "base/ini_file.h"
#include "base/text.h"
#include "vhtool.h"

namespace {
int runIni(const vhtool::Args& a) {
  if (a.size() != 2 || a[0] != "dump") {
    std::fprintf(stderr, "usage: vhtool ini dump FILE\n");
    return 2;
  }
  vh::cIniFile ini;
  if (!ini.load(vh::fromUtf8(a[1]))) {
    // A failed load with an ok refusal has no message of its own, so it is reported as a file that
    // cannot be opened.
    if (!ini.refusal().ok())
      std::fprintf(stderr, "%s\n", vh::toUtf8(ini.refusal().message).c_str());
    else
      std::fprintf(stderr, "vhtool ini: cannot open %s\n", a[1].c_str());
    return 1;
  }
  // Value entries in store order; the 8-bit values are shown as Windows-1252 in UTF-8.
  for (const auto& [key, entry] : ini.entries()) {
    // An entry can be without a value, and the dereference below needs one.
    if (!entry.value) continue;
    std::printf("%s=%s\n", vh::toUtf8(vh::fromCp1252(key)).c_str(),
                vh::toUtf8(vh::fromCp1252(*entry.value)).c_str());
  }
  return 0;
}
const bool registeredIni = vhtool::registerCommand("ini", "ini dump FILE", &runIni);
}  // namespace
