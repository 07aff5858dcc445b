/*
 * Prints the hex distance between two hexes given as four integers, and returns 2 with a message
 * when the count is wrong or std::stoi throws on a word.
 */
#include <cstdio>
#include <string>

#include "base/helpers.h"
#include "vhtool.h"

namespace {
int runHexdist(const vhtool::Args& a) {
  if (a.size() != 4) {
    std::fprintf(stderr, "usage: vhtool hexdist X1 Y1 X2 Y2\n");
    return 2;
  }
  try {
    std::printf("%d\n", vh::hexDistance(std::stoi(a[0]), std::stoi(a[1]), std::stoi(a[2]), std::stoi(a[3])));
  } catch (const std::exception&) {
    std::fprintf(stderr, "vhtool hexdist: the coordinates must be integers\n");
    return 2;
  }
  return 0;
}
const bool registeredHexdist = vhtool::registerCommand("hexdist", "hexdist X1 Y1 X2 Y2", &runHexdist);
}  // namespace
