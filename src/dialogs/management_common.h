#pragma once
// Small pieces the management dialogs (units, fleets, convoys, purchase, research, hot keys)
// share: layout rectangles, string-base texts, button states with their reasons, list rows
// that carry an index, and the ship pictures by type.
#include <string>
#include <string_view>

#include "gui/layout.h"

namespace vh {

class CDXUTDialog;
class CDXUTListBox;
class cTextureSlot;

// The layout entry of an id; an empty rectangle when the table has none.
sGuiLayoutEntry layoutOf(int id);
// The string-base text of a key.
std::wstring textOf(const char* key);

// Enables or disables a control and sets its hint (a string-base key's text or, for
// enableWithHint, a finished text).
void enableWithKey(CDXUTDialog& dialog, int id, bool enabled, const char* hintKey);
void enableWithHint(CDXUTDialog& dialog, int id, bool enabled, const std::wstring& hint);
void setStaticText(CDXUTDialog& dialog, int id, const std::wstring& text);
void setControlVisible(CDXUTDialog& dialog, int id, bool visible);
CDXUTListBox* listBoxOf(CDXUTDialog& dialog, int id);

// Rows carry an index into the dialog's own list, stored as index + 1 so that no row has a
// null; rowIndex gives -1 for a row that is missing or whose index is not below count.
void* rowData(int index);
int rowIndex(const CDXUTListBox* list, int row, int count);

// A ship's picture by its type and owner, never by its name: "%i_1_%i.png", "%i_1.png",
// "%i.png" and "default.png", each in the units skin's "Units images" folder, then in
// "data\gfx\Units images". False, with the slot released, when none loads.
bool loadShipPicture(cTextureSlot& slot, int shipType, int ownerId);

}  // namespace vh
