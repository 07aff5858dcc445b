#include "platform/web_page.h"

#include <SDL.h>

#include "platform/detail/sdl_state.h"
#include "platform/utf.h"

namespace plat {

bool openWebPage(std::wstring_view address) {
  // The address goes to the desktop's opener as one argument, never through a shell; other
  // schemes (files, programs) are refused.
  if (address.rfind(L"https://", 0) != 0 && address.rfind(L"http://", 0) != 0) return false;
  if (detail::video().headless) return false;
  return SDL_OpenURL(toUtf8(address).c_str()) == 0;
}

}  // namespace plat
