#pragma once
// Internal to the platform layer: SDL's set-up calls (its subsystems' start and the hints they
// read) are made under one lock, since the sound device starts on a thread of its own beside
// the window.
#include <mutex>

namespace plat::detail {

std::mutex& sdlSetupLock();

}  // namespace plat::detail
