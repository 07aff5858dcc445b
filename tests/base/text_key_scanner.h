#pragma once
// The text keys the code asks the string base for, read from its sources the way the calls name
// them: the literals handed to getText and formatText or to a function that hands its parameter
// on to them (text, textOf, enableWithKey...), through conditional expressions, local variables,
// tables of keys (a field of a table of structs), functions that return keys, and keys joined
// from such parts. findText and findStringBaseText are not followed: their keys may lack a text
// by design.
//
// What cannot be known before run time (a number in the key, a key read from a data file) is
// reported as an open site instead, with the expression and the reason.
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vhtest {

struct sKeySite {
  std::string where;       // "file:line"
  std::string function;    // the function holding the call
  std::string expression;  // the key argument, its tokens joined by spaces
  std::string reason;      // open sites: why the key is not known
};

struct sKeyScan {
  std::map<std::string, std::string> keys;  // key -> the first site asking for it
  std::vector<sKeySite> open;
};

// sources: file name (relative, as included: "dialogs/x.cpp") -> its text.
sKeyScan scanTextKeys(const std::map<std::string, std::string>& sources);

// Every .cpp and .h under the given folders of the repository, named relative to the folder.
std::map<std::string, std::string> readSources(const std::string& root,
                                               const std::vector<std::string>& folders);

}  // namespace vhtest
