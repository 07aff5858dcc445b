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

// Under the lock: the files whose textures nobody holds are forgotten.
void forgetDropped(sCache& c) {
  std::erase_if(c.byFile, [](const auto& entry) { return entry.second.texture.expired(); });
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

void remember(sCache& c, const std::string& key, const tSharedTexture& texture, const sFileStamp& stamp) {
  c.byFile[key] =
      sCached{texture, stamp, plat::textureWidth(texture.get()), plat::textureHeight(texture.get())};
}

// Under the lock: a texture for the picture of this file, w x h by its header, which the picture
// threads decode; the start-up's prefetch hands over its picture when it has one. A picture
// with no room left among those held is refused, undecoded.
// A picture asked for under a smaller bound than the largest (a flag, a list's picture) waits
// behind those a screen needs.
tSharedTexture textureInBackground(const std::filesystem::path& file, int w, int h, int mostSide,
                                   std::string& why) {
  std::unique_ptr<plat::PictureInBackground> picture = plat::takePrefetchedImage(file.string());
  if (!picture) {
    plat::PictureRoom room = plat::takePictureRoom(w, h, limits::kMostPictureBytes, &why);
    if (!room) return nullptr;
    picture = std::make_unique<plat::PictureInBackground>(file.string(), w, h, std::move(room),
                                                          mostSide < plat::kLargestPictureSide);
  }
  return plat::textureOfPictureInBackground(std::move(picture), w, h, &why);
}

}  // namespace

tSharedTexture loadSharedTexture(const std::filesystem::path& file, int* width, int* height, int mostSide) {
  sCache& c = cache();
  const sFileStamp stamp = stampOf(file);
  const std::string key = keyOf(file, stamp);
  std::lock_guard<std::mutex> guard(c.lock);
  forgetDropped(c);
  std::string why;
  tSharedTexture texture = heldTexture(c, key, stamp, mostSide, why);
  if (!texture && why.empty()) {
    int w = 0, h = 0;
    ++c.loads;
    // Its size from its header, against the bounds; then decoded at no larger a size, so a file
    // written anew meanwhile is refused.
    if (plat::pictureSize(file.string(), &w, &h, &why) &&
        (why = plat::sizeRefusal(w, h, mostSide, mostSide)).empty())
      texture = textureInBackground(file, w, h, mostSide, why);
    if (texture) remember(c, key, texture, stamp);
  }
  if (!texture) {
    plat::takePrefetchedImage(file.string());  // a refused picture is not kept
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

uint64_t sharedTextureBytes() { return plat::pictureBytesHeld(); }

void logPictureRefusals() {
  for (const plat::PictureRefusal& refused : plat::takePictureRefusals())
    logFileRefusal(refused.path, widen(refused.why));
}

}  // namespace vh
