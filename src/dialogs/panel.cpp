#include "dialogs/panel.h"

namespace vh {

void SetStatus(std::wstring_view text) {
  if (gInfoPanel) gInfoPanel->status.assign(text);
}

}  // namespace vh
