#pragma once
// cDialogZakupow: the purchase dialog. New land, air and naval units go to the reserve pools,
// points to the country at once; both through the model's purchase operations.
#include <memory>

#include "dialogs/dialog.h"
#include "gui/texture_slot.h"
#include "units/purchases.h"

namespace vh {

class cCountry;
class cJednostka;
class cJednostkaMorska;

struct cDialogZakupow : cDialog {
  static constexpr int kId = 740;
  enum eTab : int { TAB_LAND = 0, TAB_AIR = 1, TAB_SEA = 2, TAB_OTHERS = 3 };

  // For the current country of the game.
  cDialogZakupow();
  explicit cDialogZakupow(cCountry* country);
  ~cDialogZakupow() override;
  cDialogZakupow(const cDialogZakupow&) = delete;
  cDialogZakupow& operator=(const cDialogZakupow&) = delete;

  void onRender(float elapsed) override;
  void onGuiEvent(int event, int controlId, CDXUTControl* control) override;
  void onKeyboard(unsigned key, bool keyDown, bool altDown) override;

  // Refills the list for a tab and selects its first row.
  void selectTab(int tab);
  // Selects a row of the list (clamped) and refreshes the selection.
  void selectRow(int row);
  void selectLevel(int level);
  // Shows the five level buttons with the first `levels` enabled, or hides them for -1; the
  // selected level drops to the highest enabled one.
  void setLevelButtons(int levels);
  void refreshSelection();
  // The buy button: buys the selected item at the shown price. False when nothing was bought.
  bool buy();

  int tab() const;
  // The list's row texts (tests read the price table through them).
  std::wstring rowText(int row) const;
  int rowCount() const;

  cCountry* country = nullptr;
  sPurchasePrices prices;
  int selectedItem = -1;  // ePurchaseItem of the selected row, -1 before the first selection
  int level = 1;
  float price = 0.0f;
  std::unique_ptr<cJednostka> unitTemplate;
  std::unique_ptr<cJednostkaMorska> shipTemplate;
  // The portrait of the template from the "Units images" folders (land, air and ships alike).
  cTextureSlot picture;

 private:
  void build();
};

}  // namespace vh
