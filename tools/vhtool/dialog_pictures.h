#pragma once
// The management dialogs' pictures in the GUI atlas: the investment-level strip of the
// research dialog (layout entry 13), the convoys dialog's picture and the purchase dialog's
// point symbols.
#include "canvas.h"

namespace vhtool {

void drawDialogAtlasParts(Canvas& c);

}  // namespace vhtool
