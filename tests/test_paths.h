#pragma once
// Where the sources, the build and its game folder are. The folders reach only test_paths.cpp's
// compile line, so that a checkout in another folder still finds every other test file in the
// compiler cache.
#include <string>

namespace vhtest {

const std::string& sourceDir();
const std::string& binaryDir();
const std::string& gameDir();  // binaryDir()/game

}  // namespace vhtest
