// Pictures as the game asks for them: each file is opened here and decoded by a decoder process
// (see platform/detail/decoder.h), which writes the pixels into a block the game then maps.
#include "platform/image.h"

#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <csetjmp>
#include <cstdio>
#include <functional>
#include <list>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/detail/decoder.h"
#include "platform/detail/picture_decoding.h"
#include "platform/framework.h"
#include "platform/input_file.h"
#include "platform/memory.h"

namespace plat {

namespace {

// The picture of an open file from a decoder of the pool; inUse, when given, holds the decoder
// while it decodes, for a stop from another thread. A refusal for what the file holds (the
// decoder's, or its end past a limit or in a crash) is remembered for the file.
bool decodeOpenFile(const InputFile& file, const std::string& path, DecodedImage& out, std::string* why,
                    int mostWidth, int mostHeight,
                    const std::function<void(std::shared_ptr<detail::Decoder>)>& inUse) {
  auto refuse = [&](std::string reason, bool ofTheFile) {
    if (ofTheFile) rememberRefusal(file.identity(), reason);
    if (why) *why = std::move(reason);
    out = {};
    return false;
  };
  // The block the decoder writes the pixels into, made at the size the header declares once
  // that size is within the bounds. A file whose header is not read or is past them gets none,
  // and its decoder gives the reason.
  int width = 0, height = 0;
  std::vector<uint8_t> header(
      static_cast<size_t>(std::min<uint64_t>(file.size(), detail::kPictureHeaderBytes)));
  const bool sized = file.readAt(0, header.data(), header.size()) &&
                     detail::readPictureHeader(header, &width, &height, nullptr) && width > 0 && height > 0 &&
                     sizeRefusal(width, height, mostWidth, mostHeight).empty();
  const uint64_t bytes = sized ? uint64_t(width) * uint64_t(height) * 4 : 0;
  const int block = sized ? detail::makePictureBlock(bytes) : -1;
  auto refuseForMemory = [&] {
    return refuse(std::to_string(width) + " x " + std::to_string(height) +
                      " pixels, more than the memory left can hold",
                  false);
  };
  if (sized && block < 0) return refuseForMemory();
  detail::DecoderPool& pool = detail::pictureDecoders();
  std::shared_ptr<detail::Decoder> decoder = pool.take();
  if (inUse) inUse(decoder);
  detail::sReply reply;
  std::string text, unused;
  const bool answered =
      decoder->ask({detail::eAsk::kPicture, mostWidth, mostHeight}, file.fd(), path, block) &&
      decoder->answer(reply, text, unused);
  // Done only at the size the block was made for, with no bytes behind the answer.
  const bool done = answered && reply.done && sized && reply.a == width && reply.b == height &&
                    reply.bytes == 0 && reply.moreBytes == 0;
  if (done) {
    out.width = width;
    out.height = height;
    out.pixels.reset(static_cast<uint32_t*>(mapSharedBlock(block, bytes)));
  }
  if (block >= 0) ::close(block);
  if (answered && reply.done && !done) decoder->end();  // no answer of a decoder's
  if (inUse) inUse(nullptr);
  const std::string ended = decoder->ended();
  const bool endedForTheFile = decoder->endedForTheFile();
  pool.giveBack(std::move(decoder));
  if (done && out.pixels) return true;
  if (answered && !reply.done) return refuse(text, reply.ofTheFile != 0);
  if (!answered && !ended.empty()) return refuse(ended, endedForTheFile);
  return refuseForMemory();
}

bool decodePictureInADecoder(const std::string& path, DecodedImage& out, std::string* why, int mostWidth,
                             int mostHeight,
                             const std::function<void(std::shared_ptr<detail::Decoder>)>& inUse = {}) {
  const InputFile file = openInputFile(path, InputRules{detail::kMostPictureFileBytes});
  if (!file) {
    if (why) *why = file.refused() ? file.why() : std::string();
    return false;
  }
  return decodeOpenFile(file, path, out, why, mostWidth, mostHeight, inUse);
}

struct sPrefetched {
  std::string path;
  bool started = false;
  bool ready = false;
  uint64_t bytes = 0;  // of the picture's pixels, kept for it from its header on
  DecodedImage image{};
};

// Two threads: the first picture (the longest) need not hold up the small ones behind it.
constexpr int kPrefetchThreads = 2;

struct sPrefetch {
  std::mutex lock;
  std::condition_variable readyChanged;
  std::list<sPrefetched> entries;  // stable while the threads fill them
  std::vector<std::thread> workers;
  uint64_t mostBytes = 0, heldBytes = 0;  // the pictures' pixels, decoding or decoded
  void join() {
    for (std::thread& t : workers) t.join();
    workers.clear();
  }
  sPrefetch() = default;
  sPrefetch(const sPrefetch&) = delete;
  sPrefetch& operator=(const sPrefetch&) = delete;
  ~sPrefetch() { join(); }
};

sPrefetch& prefetch() {
  static sPrefetch p;
  return p;
}

void decodePrefetched(sPrefetch& p) {
  std::unique_lock<std::mutex> guard(p.lock);
  for (;;) {
    auto next =
        std::find_if(p.entries.begin(), p.entries.end(), [](const sPrefetched& e) { return !e.started; });
    if (next == p.entries.end()) return;
    next->started = true;
    guard.unlock();
    // Its room taken from its header before it is decoded, at no larger a size: a picture past
    // what is left is not decoded here, and its asker is refused as anywhere else.
    int width = 0, height = 0;
    const bool sized = pictureSize(next->path, &width, &height) && sizeRefusal(width, height).empty();
    const uint64_t bytes = sized ? uint64_t(width) * uint64_t(height) * 4 : 0;
    guard.lock();
    const bool fits = sized && p.heldBytes + bytes <= p.mostBytes;
    if (fits) {
      p.heldBytes += bytes;
      next->bytes = bytes;
    }
    guard.unlock();
    DecodedImage image;
    if (fits) decodePictureInADecoder(next->path, image, nullptr, width, height);
    guard.lock();
    if (!image.pixels) {
      p.heldBytes -= next->bytes;
      next->bytes = 0;
    }
    next->image = std::move(image);
    next->ready = true;
    p.readyChanged.notify_all();
  }
}

// The prefetched picture of this path, waiting for it; false when none was asked for.
bool takePrefetched(const std::string& path, DecodedImage& out) {
  sPrefetch& p = prefetch();
  std::unique_lock<std::mutex> guard(p.lock);
  for (auto it = p.entries.begin(); it != p.entries.end(); ++it) {
    if (it->path != path) continue;
    p.readyChanged.wait(guard, [&] { return it->ready; });
    out = std::move(it->image);
    p.heldBytes -= it->bytes;
    p.entries.erase(it);
    return true;
  }
  return false;
}

}  // namespace

bool decodeImage(const std::string& path, DecodedImage& out, std::string* why, int mostWidth,
                 int mostHeight) {
  out = {};
  auto refuse = [why](std::string reason) {
    if (why) *why = std::move(reason);
    return false;
  };
  // A prefetch that failed is tried again here, to give the reason.
  if (takePrefetched(path, out) && out.pixels) {
    if (std::string tooLarge = sizeRefusal(out.width, out.height, mostWidth, mostHeight); !tooLarge.empty()) {
      out = {};
      return refuse(std::move(tooLarge));
    }
    return true;
  }
  return decodePictureInADecoder(path, out, why, mostWidth, mostHeight);
}

bool pictureSize(const std::string& path, int* width, int* height, std::string* why) {
  const InputFile f = openInputFile(path, InputRules{detail::kMostPictureFileBytes});
  if (!f) {
    if (why) *why = f.refused() ? f.why() : std::string();
    return false;
  }
  std::vector<uint8_t> header(static_cast<size_t>(std::min<uint64_t>(f.size(), detail::kPictureHeaderBytes)));
  if (!f.readAt(0, header.data(), header.size())) return false;
  return detail::readPictureHeader(header, width, height, why);
}

// A picture in the background: a thread of its own that its owner joins. Put away while it
// decodes, its decoder is killed, so the join takes no time.
struct PictureInBackground::Job {
  std::mutex lock;
  std::shared_ptr<detail::Decoder> decoder;  // while it decodes
  bool done = false, stopped = false;
  DecodedImage image;
  std::string why;
  std::thread thread;
};

PictureInBackground::PictureInBackground(std::string path, int mostWidth, int mostHeight)
    : job_(std::make_shared<Job>()) {
  Job& job = *job_;
  job.thread = std::thread([&job, path = std::move(path), mostWidth, mostHeight] {
    DecodedImage image;
    std::string why;
    decodePictureInADecoder(path, image, &why, mostWidth, mostHeight,
                            [&job](std::shared_ptr<detail::Decoder> d) {
                              std::lock_guard<std::mutex> guard(job.lock);
                              if (d && job.stopped) d->stop();
                              job.decoder = std::move(d);
                            });
    std::lock_guard<std::mutex> guard(job.lock);
    job.image = std::move(image);
    job.why = std::move(why);
    job.done = true;
  });
}

PictureInBackground::~PictureInBackground() {
  {
    std::lock_guard<std::mutex> guard(job_->lock);
    job_->stopped = true;
    if (job_->decoder && !job_->done) job_->decoder->stop();
  }
  job_->thread.join();
}

bool PictureInBackground::take(DecodedImage& out, std::string* why) {
  std::lock_guard<std::mutex> guard(job_->lock);
  if (!job_->done) return false;
  out = std::move(job_->image);
  if (why) *why = std::move(job_->why);
  job_->done = false;
  job_->stopped = true;  // taken once
  return true;
}

bool savePng(const std::string& pngPath, const uint32_t* argbPixels, int width, int height) {
  if (!argbPixels || width <= 0 || height <= 0) return false;
  std::FILE* f = std::fopen(pngPath.c_str(), "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  volatile bool written = false;  // read after libpng's error jump
  if (png && info && setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, f);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // Every line predicted from the one above: the game's own pictures are read at start-up,
    // and such lines decode three times faster than libpng's choice (Paeth, mostly) while
    // packing smaller for drawn art.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
    png_write_info(png, info);
    png_set_bgr(png);  // 0xAARRGGBB words are B, G, R, A bytes in memory
    for (int y = 0; y < height; ++y)
      png_write_row(png, reinterpret_cast<png_const_bytep>(argbPixels + static_cast<size_t>(y) * width));
    png_write_end(png, nullptr);
    written = true;
  }
  png_destroy_write_struct(&png, &info);
  const bool closed = std::fclose(f) == 0;
  return written && closed;
}

void prefetchImages(const std::vector<std::string>& paths, uint64_t mostBytes) {
  sPrefetch& p = prefetch();
  p.join();
  {
    std::lock_guard<std::mutex> guard(p.lock);
    p.mostBytes = mostBytes;
    for (const std::string& path : paths) p.entries.push_back(sPrefetched{path});
  }
  const int threads = std::min<int>(kPrefetchThreads, static_cast<int>(paths.size()));
  for (int i = 0; i < threads; ++i) p.workers.emplace_back(decodePrefetched, std::ref(p));
}

void dropPrefetchedImages() {
  sPrefetch& p = prefetch();
  p.join();
  std::lock_guard<std::mutex> guard(p.lock);
  p.entries.clear();
  p.heldBytes = 0;
}

uint64_t prefetchedBytes(const std::string& besides) {
  sPrefetch& p = prefetch();
  std::lock_guard<std::mutex> guard(p.lock);
  uint64_t held = 0;
  for (const sPrefetched& e : p.entries)
    if (e.path != besides) held += e.bytes;
  return held;
}

void dropPrefetchedImage(const std::string& path) {
  sPrefetch& p = prefetch();
  std::unique_lock<std::mutex> guard(p.lock);
  for (auto it = p.entries.begin(); it != p.entries.end(); ++it) {
    if (it->path != path) continue;
    // One being decoded is its thread's until it is ready.
    p.readyChanged.wait(guard, [&] { return it->ready || !it->started; });
    p.heldBytes -= it->bytes;
    p.entries.erase(it);
    return;
  }
}

}  // namespace plat
