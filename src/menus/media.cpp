/*
 * Passes the menus' requests for movies and music to the menuMedia service; the do-nothing
 * implementation here gives no movie player at all, so callers of createMoviePlayer have to check
 * for null.
 */
#include "menus/media.h"

namespace vh {

namespace {
class cNoMenuMedia final : public iMenuMedia {
 public:
  std::unique_ptr<iMoviePlayer> createMoviePlayer() override { return nullptr; }
  void playSpecificFile(const std::string&, bool) override {}
  void stopSpecificFile() override {}
};
}  // namespace

VH_DEFINE_SERVICE(iMenuMedia, menuMedia, cNoMenuMedia)

std::unique_ptr<iMoviePlayer> createMoviePlayer() { return menuMedia().createMoviePlayer(); }

void menuPlaySpecificMusic(const std::string& path, bool repeat) {
  menuMedia().playSpecificFile(path, repeat);
}

void menuStopSpecificMusic() { menuMedia().stopSpecificFile(); }

}  // namespace vh
