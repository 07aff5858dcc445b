/*
 * Prints the records of a CSV file with their fields joined by " | ", and exits 1 if the file
 * cannot be read or the reader refuses it.
 */
#include <cstdio>
#include <string>

#include "base/csv_reader.h"
#include "base/text.h"
#include "vhtool.h"

namespace {
int run(const vhtool::Args& a) {
  // The option counts only between "dump" and the file name, which is taken from the last
  // argument.
  bool keep = a.size() == 3 && a[1] == "--keep-empty";
  if (a.size() < 2 || a[0] != "dump" || (a.size() == 3 && !keep) || a.size() > 3) {
    std::fprintf(stderr, "usage: vhtool csv dump [--keep-empty] FILE\n");
    return 2;
  }
  vh::cCsvReader csv(vh::fromUtf8(a.back()));
  if (!csv.ok) {
    std::fprintf(stderr, "vhtool csv: cannot read %s\n", a.back().c_str());
    return 1;
  }
  // One line per record that has fields, as the game's readers see them.
  while (!csv.isAtEnd()) {
    if (csv.readRecord(keep) == 0) continue;
    std::wstring line;
    for (size_t i = 0; i < csv.fields.size(); ++i) {
      if (i) line += L" | ";
      line += csv.fields[i];
    }
    std::printf("%s\n", vh::toUtf8(line).c_str());
  }
  // Asked after the loop, so records read before a refusal are already printed.
  if (const vh::sLoadResult r = csv.refusal(); !r) {
    std::fprintf(stderr, "%s\n", vh::toUtf8(r.message).c_str());
    return 1;
  }
  return 0;
}
const bool reg = vhtool::registerCommand("csv", "csv dump [--keep-empty] FILE", &run);
}  // namespace
