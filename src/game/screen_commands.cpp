#include "game/screen_commands.h"

#include "game/screen_commands_fallbacks.h"

namespace vh {

VH_DEFINE_SERVICE(iScreenDialogs, screenDialogs, cNoScreenDialogs)
VH_DEFINE_SERVICE(iFleetsDialog, fleetsDialog, cNoFleetsDialog)
VH_DEFINE_SERVICE(iConvoysDialog, convoysDialog, cNoConvoysDialog)
VH_DEFINE_SERVICE(iUnitsDialog, unitsDialog, cNoUnitsDialog)
VH_DEFINE_SERVICE(iDeveloperConsole, developerConsole, cNoDeveloperConsole)
VH_DEFINE_SERVICE(iPbemChat, pbemChat, cNoPbemChat)

}  // namespace vh
