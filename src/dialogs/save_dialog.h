#pragma once
// cDialogZapisuGry: saves the running game under a name. It lists the saves of the saves folder
// (save name, scenario name, turn, saved time), takes a new or a listed name, asks before
// overwriting and returns to the game when closed. Every save goes through the saved-game
// writer, which refuses an unusable name and tells the player of any failure.
#include <memory>
#include <string>
#include <vector>

#include "dialogs/dialog.h"

namespace vh {

struct cDialogZapisuGry : cDialog {
  static constexpr int kId = 253;
  enum : int {
    kTitle = 251,
    kListLabel = 254,
    kList = 255,
    kNameLabel = 256,
    kName = 257,
    kExit = 258,
    kSave = 259
  };

  // Pauses the game unless it is paused, builds the controls and fills the list; the caller
  // pushes it.
  cDialogZapisuGry();

  // Lists the saves again, keeping the selected row index when the list still has it.
  void refreshList();
  // The row of one save folder; its folder name, or empty when its Info.ini cannot be read
  // (then no row is added).
  std::wstring addSaveRow(const std::wstring& folderName);
  // Saves under the name, first asking when a save of that name exists (not when quiet).
  void saveWithConfirmation(const std::wstring& name, bool quiet);
  static void noteSavedIf(bool saved);

  void onGuiEvent(int event, int controlId, CDXUTControl* control) override;
  void onKeyboard(unsigned key, bool keyDown, bool altDown) override;
  void onResume() override;

  std::wstring typedName();
  bool overwritePending = false;

 private:
  // The row data: owned copies of the saves' names, each of which makes its folder's name.
  std::vector<std::unique_ptr<std::wstring>> names_;
  // Closes this dialog and resumes the game; nothing of the dialog is touched afterwards.
  static void closeAndResume();
};

}  // namespace vh
