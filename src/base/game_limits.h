#pragma once
// The most a game may hold of each kind, in one table: what a scenario, a save or a
// play-by-e-mail folder may bring, checked as each file is read, before anything is built, and
// kept to by the writers, so that a save the game writes is always one it reads back. Each bound
// is sized from what the game is built for; its comment says why.
#include <cstddef>
#include <cstdint>

namespace vh::limits {

// ---- The model: countries, cities, sea graph, units, names, events ----

// ---- Pictures and sounds ----

}  // namespace vh::limits
