#include "world/fleets_dialog_opener.h"

namespace vh {

namespace {
iFleetsDialogOpener* gOpener = nullptr;
}

void setFleetsDialogOpener(iFleetsDialogOpener* opener) { gOpener = opener; }
iFleetsDialogOpener* fleetsDialogOpener() { return gOpener; }

}  // namespace vh
