/*
 * Supplies the fallback end step, which blocks the caller until no folder replacement is running
 * on its background thread.
 */
#include "base/process_end.h"

#include "base/safe_folder.h"

namespace vh {

namespace {
class cWaitForReplacements final : public iProcessEnd {
 public:
  void beforeProcessEnds() override { waitForFolderReplacements(); }
};
}  // namespace

VH_DEFINE_SERVICE(iProcessEnd, processEnd, cWaitForReplacements)

void runProcessEndStep() { processEnd().beforeProcessEnds(); }

}  // namespace vh
