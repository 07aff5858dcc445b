#include "world/temp.h"

#include "game/gra.h"
#include "world/map.h"

namespace vh {

void cTemp::resetSelection() {
  selectedHex = nullptr;
  selectedUnit = nullptr;
  if (cGra* game = gGame(); game && game->map) game->map->clearHighlights(0xFFFFFFFFu, false);
}

}  // namespace vh
