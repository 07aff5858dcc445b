#pragma once
// cConvoysManager: the convoys between ports, held by the game object. The convoys and their
// execution grow here.

namespace vh {

class cConvoysManager {};

}  // namespace vh
