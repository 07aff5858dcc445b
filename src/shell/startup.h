#pragma once
// The program's entry: start-up in its fixed order, the message loop, shutdown.

namespace vh {

int WinMain();

}  // namespace vh
