/*
 * Converts wide text to UTF-8 and shows it in an SDL message box owned by the video state's
 * window.
 */
#include "platform/message_box.h"

#include "platform/detail/sdl_state.h"
#include "platform/utf.h"

namespace plat {

void showInformationBox(std::wstring_view text, std::wstring_view caption) {
  detail::VideoState& v = detail::video();
  if (v.headless || !v.window) return;
  // SDL takes the title before the message, the reverse of this function's parameters.
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, toUtf8(caption).c_str(), toUtf8(text).c_str(),
                           v.window);
}

}  // namespace plat
