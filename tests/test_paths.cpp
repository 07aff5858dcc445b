/*
 * Builds each folder's path once, on its first call, and hands every caller a reference to that
 * string.
 */
#include "test_paths.h"

namespace vhtest {

const std::string& sourceDir() {
  static const std::string dir = VH_TEST_SOURCE_DIR;
  return dir;
}

const std::string& binaryDir() {
  static const std::string dir = VH_TEST_BINARY_DIR;
  return dir;
}

const std::string& gameDir() {
  static const std::string dir = binaryDir() + "/game";
  return dir;
}

}  // namespace vhtest
