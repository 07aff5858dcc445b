#pragma once
// cDialogFlot: the fleet manager of one sea node: the current country's fleets there and the
// ships of the selected fleet, with the reorganisation, formation, repair, move and the ships'
// map actions. Every button is enabled or disabled with the reason as its hint.
#include <string>
#include <vector>

#include "dialogs/dialog.h"
#include "gui/texture_slot.h"

namespace vh {

class cFleet;
class cJednostkaMorska;
class cJednostkaLadowa;
struct sWezelGrafuMorz;

struct cDialogFlot : cDialog {
  static constexpr int kId = 550;
  enum eFleetDialogAction : int {
    FDA_NONE = 0,
    FDA_RENAME_FLEET = 1,
    FDA_RENAME_SHIP = 2,
    FDA_TRANSFER_SHIPS = 3,
    FDA_SHORE_BOMBARDMENT = 5,
    FDA_HEX_ATTACK = 6,
    FDA_RECON = 7,
    FDA_UNLOAD = 8,
    FDA_COMMANDER = 9,
  };

  explicit cDialogFlot(int seaNodeId);
  ~cDialogFlot() override;
  cDialogFlot(const cDialogFlot&) = delete;
  cDialogFlot& operator=(const cDialogFlot&) = delete;

  void onGuiEvent(int event, int controlId, CDXUTControl* control) override;
  void onKeyboard(unsigned key, bool keyDown, bool altDown) override;
  void onResume() override;

  // marker -1 selects the rows of selectedFleets again. The number of rows.
  int fillFleetList(int marker);
  void updateFleetSelection();
  void fillShipList();
  void updateShipSelection();
  // Drops a fleet that is about to be deleted.
  void forgetFleet(cFleet* fleet);
  // Selects exactly these rows of the fleet or ship list and updates (tests, keys).
  void selectFleetRows(const std::vector<int>& rows);
  void selectShipRows(const std::vector<int>& rows);

  // The open fleets dialog, null when none (one at a time: it is opened only with no dialog).
  static cDialogFlot* open;

  int nodeId = 0;
  std::vector<cFleet*> fleetRows;                // the fleets of the list's rows
  std::vector<cJednostkaMorska*> shipRows;       // the ships of the ship list's rows
  std::vector<cFleet*> selectedFleets;           // in list order
  std::vector<cJednostkaMorska*> selectedShips;  // in list order
  int pendingAction = FDA_NONE;
  std::vector<cFleet*> transferTargets;  // the list-choice dialog's rows
  cTextureSlot picture;

 private:
  sWezelGrafuMorz* node() const;
  void createFleet();
  void repairShip();
  void disbandShips();
  void setFormation(int controlId);
  float repairCost(const cJednostkaMorska& ship) const;
  void hideFor(int action, int mapMode);
  // The steps of updateShipSelection.
  struct sShipChoice;
  void takeShipSelectionFromList();
  void showShipPicture();
  sShipChoice describeShipChoice() const;
  void offerMoveShips(const sShipChoice& c);
  void offerRepair(const sShipChoice& c);
  void offerUnload(const sShipChoice& c);
  void showTransportedUnit(const cJednostkaLadowa& u);
  void offerLanding(const sShipChoice& c);
  void offerHexAttack(const sShipChoice& c);
  void offerShoreBombardment(const sShipChoice& c);
  void offerRecon(const sShipChoice& c);
};

}  // namespace vh
