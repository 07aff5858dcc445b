#include "world/city.h"

#include "world/map.h"
#include "world/model.h"

namespace vh {

namespace {
const sHex* hexOf(const cCity& c) {
  cModel* game = gModel();
  if (!game || !game->map || game->map->hexCount() == 0) return nullptr;
  return game->map->getHex(c.col, c.row);
}
}  // namespace

int cCity::getControllerId() const {
  const sHex* h = hexOf(*this);
  return h ? h->controllerId : 0;
}
int cCity::getOwnerId() const {
  const sHex* h = hexOf(*this);
  return h ? h->ownerId : 0;
}
int cCity::getOriginalOwnerId() const {
  const sHex* h = hexOf(*this);
  return h ? h->originalOwnerId : 0;
}

}  // namespace vh
