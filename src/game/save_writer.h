#pragma once
// cSaveGameWriter: writes a saved game's files in their fixed order. It keeps no state; the
// game object holds one. The writing grows here.

namespace vh {

class cSaveGameWriter {};

}  // namespace vh
