#include "world/camera.h"

#include <atomic>
#include <cstdint>

namespace vh {

namespace {
// Column and row in one word, so that a reader never sees half a move.
std::atomic<uint64_t> g_target{0xFFFFFFFFFFFFFFFFull};
}  // namespace

void CenterAtHex(int column, int row, bool) {
  g_target.store((static_cast<uint64_t>(static_cast<uint32_t>(column)) << 32) | static_cast<uint32_t>(row));
}

sCameraTarget cameraTarget() {
  uint64_t v = g_target.load();
  return {static_cast<int>(static_cast<uint32_t>(v >> 32)), static_cast<int>(static_cast<uint32_t>(v))};
}

}  // namespace vh
