#pragma once
// The one place where the application shell hands the lower layers what they cannot name: the
// menus' and dialogs' input routing, the menus' movies and music, the game's worker and modal
// stack, the rules' panel view and the date's rule constants. Start-up calls it before the window exists; the
// tests' entry calls it too, so every test sees the wiring the game runs with.
namespace vh {

void installShellHooks();

}  // namespace vh
