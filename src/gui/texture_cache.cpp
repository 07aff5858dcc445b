#include "gui/texture_cache.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

#include "base/game_limits.h"
#include "base/paths.h"
#include "base/text.h"

namespace vh {

namespace {

// What tells one file's contents from another's at the same path.
struct sFileStamp {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  int64_t modified = 0;  // nanoseconds
  bool operator==(const sFileStamp&) const = default;
};

sFileStamp stampOf(const std::filesystem::path& file) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) return {};
  return {st.st_dev, st.st_ino, st.st_size,
          static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

// The file itself where the disk tells it (its device and inode), so that every link to one
// file shares its texture; its path when it is not there.
std::string keyOf(const std::filesystem::path& file, const sFileStamp& stamp) {
  if (stamp.inode != 0) return std::to_string(stamp.device) + ":" + std::to_string(stamp.inode);
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(file, ec);
  return ec ? file.native() : absolute.native();
}

struct sCached {
  std::weak_ptr<plat::Texture> texture;
  sFileStamp stamp;
  int width = 0, height = 0;
};

struct sCache {
  std::mutex lock;
  std::unordered_map<std::string, sCached> byFile;
  int loads = 0;
};

sCache& cache() {
  static sCache* c = new sCache;  // never destroyed: textures may be dropped in exit handlers
  return *c;
}

uint64_t bytesOf(int width, int height) {
  return uint64_t(std::max(width, 0)) * uint64_t(std::max(height, 0)) * 4;
}

// Under the lock: the bytes of the pictures that owners hold; those nobody holds are forgotten.
uint64_t heldBytes(sCache& c) {
  uint64_t held = 0;
  for (auto it = c.byFile.begin(); it != c.byFile.end();) {
    if (it->second.texture.expired()) {
      it = c.byFile.erase(it);
      continue;
    }
    held += bytesOf(it->second.width, it->second.height);
    ++it;
  }
  return held;
}

// Under the lock: the texture held already of that file, when it is that picture still (a texture
// whose device went away stays with its last owner, and a file written anew is another picture),
// and of a size the asker takes.
tSharedTexture heldTexture(sCache& c, const std::string& key, const sFileStamp& stamp, int mostSide,
                           std::string& why) {
  const auto it = c.byFile.find(key);
  if (it == c.byFile.end()) return nullptr;
  tSharedTexture texture = it->second.texture.lock();
  if (!texture || !plat::textureValid(texture.get()) || !(it->second.stamp == stamp)) return nullptr;
  why = plat::sizeRefusal(it->second.width, it->second.height, mostSide, mostSide);
  return why.empty() ? texture : nullptr;
}

// Under the lock: why a picture of this size is not loaded besides those held and those the
// start-up's prefetch holds for others; empty when it may.
std::string refusalOf(sCache& c, const std::filesystem::path& file, int width, int height, int mostSide) {
  if (std::string tooLarge = plat::sizeRefusal(width, height, mostSide, mostSide); !tooLarge.empty())
    return tooLarge;
  const uint64_t held = heldBytes(c) + plat::prefetchedBytes(file.string());
  if (held + bytesOf(width, height) <= limits::kMostPictureBytes) return {};
  return std::to_string(width) + " x " + std::to_string(height) +
         " pixels, more than the pictures the game holds in all have room left for (" +
         std::to_string((limits::kMostPictureBytes - std::min(held, limits::kMostPictureBytes)) >> 20) +
         " of " + std::to_string(limits::kMostPictureBytes >> 20) + " MiB)";
}

void remember(sCache& c, const std::string& key, const tSharedTexture& texture, const sFileStamp& stamp) {
  c.byFile[key] =
      sCached{texture, stamp, plat::textureWidth(texture.get()), plat::textureHeight(texture.get())};
}

}  // namespace

tSharedTexture loadSharedTexture(const std::filesystem::path& file, int* width, int* height, int mostSide) {
  sCache& c = cache();
  const sFileStamp stamp = stampOf(file);
  const std::string key = keyOf(file, stamp);
  std::lock_guard<std::mutex> guard(c.lock);
  std::string why;
  tSharedTexture texture = heldTexture(c, key, stamp, mostSide, why);
  if (!texture && why.empty()) {
    int w = 0, h = 0;
    ++c.loads;
    // Its size from its header first, against the bounds; then decoded at no larger a size, so
    // a file written anew meanwhile is refused.
    if (plat::pictureSize(file.string(), &w, &h, &why) && (why = refusalOf(c, file, w, h, mostSide)).empty())
      texture = plat::loadTexture(file.string(), &w, &h, &why, w, h);
    if (texture) remember(c, key, texture, stamp);
  }
  if (!texture) {
    plat::dropPrefetchedImage(file.string());  // a refused picture is not kept
    if (!why.empty()) logFileRefusal(file, widen(why));
    return nullptr;
  }
  if (width) *width = plat::textureWidth(texture.get());
  if (height) *height = plat::textureHeight(texture.get());
  return texture;
}

int sharedTextureLoads() {
  std::lock_guard<std::mutex> guard(cache().lock);
  return cache().loads;
}

uint64_t sharedTextureBytes() {
  std::lock_guard<std::mutex> guard(cache().lock);
  return heldBytes(cache());
}

cPictureLoad::cPictureLoad(const std::filesystem::path& file, int mostSide)
    : file_(file), mostSide_(mostSide) {
  sCache& c = cache();
  const sFileStamp stamp = stampOf(file);
  {
    std::lock_guard<std::mutex> guard(c.lock);
    std::string why;
    ready_ = heldTexture(c, keyOf(file, stamp), stamp, mostSide, why);
  }
  if (!ready_) decoding_ = std::make_unique<plat::PictureInBackground>(file.string(), mostSide, mostSide);
}

cPictureLoad::~cPictureLoad() = default;

bool cPictureLoad::finished(tSharedTexture& texture) {
  if (ready_) {
    texture = std::move(ready_);
    return true;
  }
  plat::DecodedImage image;
  std::string why;
  if (!decoding_ || !decoding_->take(image, &why)) return false;
  decoding_.reset();
  sCache& c = cache();
  const sFileStamp stamp = stampOf(file_);
  const std::string key = keyOf(file_, stamp);
  std::lock_guard<std::mutex> guard(c.lock);
  std::string held;
  texture = heldTexture(c, key, stamp, mostSide_, held);  // loaded meanwhile by another owner
  if (!texture && image.pixels && (why = refusalOf(c, file_, image.width, image.height, mostSide_)).empty()) {
    ++c.loads;
    texture = plat::textureOfPicture(image, &why);
    if (texture) remember(c, key, texture, stamp);
  }
  if (!texture && !why.empty()) logFileRefusal(file_, widen(why));
  return true;
}

}  // namespace vh
