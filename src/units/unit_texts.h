#pragma once
// The names of unit types and naval kinds, through the string base.
#include <string>

namespace vh {

// The text of the type's key; the size keys of land types name the division or corps size.
std::wstring unitTypeTextKey(int type);
// The text of a naval kind 0..10 ("" for another value).
std::wstring navalKindDisplayName(int kind);
float ceilFloat(float v);

}  // namespace vh
