/*
 * Holds the one installed view in an atomic pointer and forwards each panel request to it,
 * dropping requests while none is installed.
 */
#include "world/panel_view.h"

#include <atomic>

namespace vh {

namespace {
std::atomic<iPanelView*> g_view{nullptr};
}

void setPanelView(iPanelView* view) { g_view.store(view); }

void refreshPanel(ePanel panel) {
  if (iPanelView* v = g_view.load()) v->refresh(panel);
}

void setPanelHidden(ePanel panel, bool hidden) {
  if (iPanelView* v = g_view.load()) v->setHidden(panel, hidden);
}

void setStatusLine(std::wstring_view text) {
  if (iPanelView* v = g_view.load()) v->setStatus(text);
}

}  // namespace vh
