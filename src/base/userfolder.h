#pragma once
#include <filesystem>

namespace vh {

// The folder that holds the log, Settings.ini and the saves: "My Games/Varnhold" in the
// personal documents folder while Main/SavesInPersonalDocuments is on (both folders created
// when missing), otherwise the working folder.
std::filesystem::path getUserDataFolder();

// Main/SavesInPersonalDocuments as the folder lookup sees it; on until the settings say otherwise.
void setSavesInPersonalDocuments(bool on);
bool savesInPersonalDocuments();

// The personal documents folder: $XDG_DOCUMENTS_DIR, else the DOCUMENTS entry of
// user-dirs.dirs, else ~/Documents; empty when no home is known.
std::filesystem::path personalDocumentsFolder();

}  // namespace vh
