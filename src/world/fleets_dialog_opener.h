#pragma once
// The selection of a sea-node hex opens the fleets dialog of that node when no dialog is open.
// The dialogs live above the model: the shell installs the one opener at start-up; without one
// (tools, model tests) nothing opens.
#include "base/service.h"

namespace vh {

class iFleetsDialogOpener {
 public:
  virtual ~iFleetsDialogOpener() = default;
  virtual bool anyDialogOpen() const = 0;
  virtual void openFleetsDialog(int seaNodeId) = 0;
};

VH_DECLARE_SERVICE(iFleetsDialogOpener, fleetsDialogOpener);

}  // namespace vh
