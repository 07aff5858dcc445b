#pragma once
// The running game as the map drawing and the cities see it: the fog's viewing country, the
// unit being moved, the hovered hex, the flying captions and the reports list.
#include "world/city.h"
#include "world/map_render.h"

namespace vh {

iMapOverlays& gameMapOverlays();
iCityReports& gameCityReports();

}  // namespace vh
