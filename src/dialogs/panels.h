#pragma once
// The six panels of the game screen: created with every game by the game object, kept in
// these process-wide pointers, null while no game exists.

namespace vh {

struct cInfoPanel;
struct cHexPanel;
struct cUnitPanel;
struct cAttackPanel;
struct cDiplomacyPanel;
struct cMinimapPanel;

inline cInfoPanel* gInfoPanel = nullptr;
inline cHexPanel* gHexPanel = nullptr;
inline cUnitPanel* gUnitPanel = nullptr;
inline cAttackPanel* gAttackPanel = nullptr;
inline cDiplomacyPanel* gDiplomacyPanel = nullptr;
inline cMinimapPanel* gMinimapPanel = nullptr;

inline void clearPanelPointers() {
  gInfoPanel = nullptr;
  gHexPanel = nullptr;
  gUnitPanel = nullptr;
  gAttackPanel = nullptr;
  gDiplomacyPanel = nullptr;
  gMinimapPanel = nullptr;
}

}  // namespace vh
