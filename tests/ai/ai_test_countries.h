#pragma once
// The countries of the computer's test worlds by their ids: Germania, Gallia and Italia, the same
// in each world; a world's others it names itself.
namespace aitest {
enum : int { GER = 1, GAL, ITA };
}  // namespace aitest
