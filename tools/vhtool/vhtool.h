#pragma once
// vhtool: the developer tool. Each subcommand lives in its own file and registers itself:
//   static const bool reg = vhtool::registerCommand("map", "map info|resave|convert ...", &run);
#include <string>
#include <vector>

namespace vhtool {

using Args = std::vector<std::string>;  // the words after the subcommand's name
using CommandFn = int (*)(const Args& args);

bool registerCommand(const char* name, const char* usage, CommandFn fn);

}  // namespace vhtool
