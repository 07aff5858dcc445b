#pragma once
// cDialogKonwojow: the convoys of the current country in the order they are served: create one
// by picking two ports on the map, delete, reorder, change kind and value, or plan them
// automatically.
#include <vector>

#include "dialogs/dialog.h"

namespace vh {

class cCountry;
class cKonwoj;

struct cDialogKonwojow : cDialog {
  static constexpr int kId = 940;

  cDialogKonwojow();

  void onGuiEvent(int event, int controlId, CDXUTControl* control) override;
  // Escape closes, as in the other management dialogs.
  void onKeyboard(unsigned key, bool keyDown, bool altDown) override;

  // Rebuilds the rows; with an ID other than -1 selects that convoy's row (row 0 when not found).
  void fillConvoyList(int convoyId);
  void updateControls();
  // "New convoy": the pick of the departure port on the map, when the country has one.
  void beginConvoyOnMap();
  // After the player picked both ports on the map.
  void createConvoyFromMap();
  // The list of the country's convoys in the game's convoys manager; null without one.
  std::vector<cKonwoj>* convoys() const;
  // The slider's maximum for a kind at the convoy's departure port.
  int maxValue(const cKonwoj& convoy, int kind) const;
  void selectIndex(int index);
  void moveSelected(int by);  // -1 up, +1 down
  void deleteSelected();
  void setKind(int kind);
  void setValue(int value);

  // Kept between openings for the rest of the process.
  static cCountry* country;
  static int selectedIndex;  // -1 none
  static int departureNodeId, destinationNodeId;
};

}  // namespace vh
