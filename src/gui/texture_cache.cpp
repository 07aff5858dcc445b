#include "gui/texture_cache.h"

#include <sys/stat.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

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

}  // namespace

tSharedTexture loadSharedTexture(const std::filesystem::path& file, int* width, int* height) {
  sCache& c = cache();
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(file, ec);
  const std::string key = ec ? file.native() : absolute.native();
  const sFileStamp stamp = stampOf(file);
  std::lock_guard<std::mutex> guard(c.lock);
  sCached& entry = c.byFile[key];
  tSharedTexture texture = entry.texture.lock();
  // A texture whose device went away stays with its last owner, and a file written anew is
  // another picture: a new texture is made.
  if (!texture || !plat::textureValid(texture.get()) || !(entry.stamp == stamp)) {
    int w = 0, h = 0;
    std::string why;
    texture = plat::loadTexture(file.string(), &w, &h, &why);
    ++c.loads;
    if (!texture) {
      if (!why.empty()) logFileRefusal(file, widen(why));
      c.byFile.erase(key);
      return nullptr;
    }
    entry.texture = texture;
    entry.stamp = stamp;
    entry.width = w;
    entry.height = h;
  }
  if (width) *width = entry.width;
  if (height) *height = entry.height;
  return texture;
}

int sharedTextureLoads() {
  std::lock_guard<std::mutex> guard(cache().lock);
  return cache().loads;
}

}  // namespace vh
