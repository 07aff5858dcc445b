/*
 * Supplies the fallback for the opener service: it reports no open dialog and ignores requests to
 * open one.
 */
#include "world/fleets_dialog_opener.h"

namespace vh {

namespace {
class cNoFleetsDialogOpener final : public iFleetsDialogOpener {
 public:
  bool anyDialogOpen() const override { return false; }
  void openFleetsDialog(int) override {}
};
}  // namespace

VH_DEFINE_SERVICE(iFleetsDialogOpener, fleetsDialogOpener, cNoFleetsDialogOpener)

}  // namespace vh
