// Pictures as the game asks for them: each file is opened here and decoded by a decoder process
// (see platform/detail/decoder.h), which writes the pixels into a block the game then maps.
#include "platform/image.h"

#include <png.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <csetjmp>
#include <cstdio>
#include <deque>
#include <exception>
#include <functional>
#include <list>
#include <mutex>
#include <thread>
#include <utility>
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
// `again`, when given, is set where the decoder was ended by a signal the game did not send: the
// file is then not refused, and its asker tries once more.
// keepFile, when given, tells at the answer whether the pixels stay in their memory file.
bool decodeOpenFile(const InputFile& file, const std::string& path, DecodedImage& out, std::string* why,
                    int mostWidth, int mostHeight,
                    const std::function<void(std::shared_ptr<detail::Decoder>)>& inUse,
                    const std::function<bool()>& keepFile, bool* again = nullptr) {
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
  int block = sized ? detail::makePictureBlock(bytes) : -1;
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
    if (keepFile && keepFile())
      out.file = PixelsFile(std::exchange(block, -1));
    else
      out.pixels.reset(static_cast<uint32_t*>(readSharedBlock(block, bytes)));
  }
  if (block >= 0) ::close(block);
  if (answered && reply.done && !done) decoder->end();  // no answer of a decoder's
  if (inUse) inUse(nullptr);
  decoder->forgetStopGrace();  // asked for this file, not the next
  const std::string ended = decoder->ended();
  const bool endedForTheFile = decoder->endedForTheFile();
  const bool fromOutside = decoder->endedFromOutside();
  pool.giveBack(std::move(decoder));
  if (done && out.decoded()) return true;
  if (answered && !reply.done) return refuse(text, reply.ofTheFile != 0);
  if (answered && !done) return refuse("its decoder answered with another size than the file's", true);
  if (!answered && fromOutside && again) {
    *again = true;
    return refuse(ended, false);
  }
  if (!answered && !ended.empty()) return refuse(ended, endedForTheFile);
  return refuseForMemory();
}

bool decodePictureInADecoder(const std::string& path, DecodedImage& out, std::string* why, int mostWidth,
                             int mostHeight,
                             const std::function<void(std::shared_ptr<detail::Decoder>)>& inUse = {},
                             const std::function<bool()>& keepFile = {}) {
  const InputFile file = openInputFile(path, InputRules{detail::kMostPictureFileBytes});
  if (!file) {
    if (why) *why = file.refused() ? file.why() : std::string();
    return false;
  }
  bool again = false;
  if (decodeOpenFile(file, path, out, why, mostWidth, mostHeight, inUse, keepFile, &again)) return true;
  return again && decodeOpenFile(file, path, out, why, mostWidth, mostHeight, inUse, keepFile);
}

// The pictures' room in all (see PictureRoom).
struct sRoom {
  std::mutex lock;
  uint64_t held = 0;
};
sRoom& room() {
  static auto* r = new sRoom;  // never destroyed: textures may be dropped in exit handlers
  return *r;
}

// A picture dropped while it decodes (a screen left at once, the logos of a hurried start) is
// let finish within this much of the wall clock, so that its decoder is kept for the next
// picture rather than killed and replaced; a file that takes longer is stopped.
constexpr int kDroppedGraceMilliseconds = 250;

// The picture threads and the jobs waiting for them, oldest first. Two threads, one for each
// decoder the pool keeps, so that the first picture (the longest) need not hold up the small
// ones; one where the game may run on one processor only, where a second would decode nothing
// sooner and its decoder's start (some 8 ms) would come before the menu.
int pictureThreads() {
  cpu_set_t cpus;
  CPU_ZERO(&cpus);
  return sched_getaffinity(0, sizeof cpus, &cpus) == 0 && CPU_COUNT(&cpus) == 1 ? 1 : 2;
}
struct sPictureQueue {
  std::mutex lock;
  std::condition_variable wake;
  std::deque<std::shared_ptr<PictureInBackground::Job>> waiting;
  std::vector<std::thread> threads;
  std::atomic<bool> ending = false;
  std::atomic<pid_t> owner = 0;  // the process that started the threads
};
sPictureQueue& pictureQueue() {
  static auto* q = new sPictureQueue;  // never destroyed: a job may be dropped in exit handlers
  return *q;
}

}  // namespace

struct PictureInBackground::Job {
  std::string path;
  int mostWidth = 0, mostHeight = 0;
  uint64_t mostInAll = 0;  // sized on its thread when not 0
  std::mutex lock;
  PictureRoom room;
  std::shared_ptr<detail::Decoder> decoder;  // while it decodes
  bool done = false, dropped = false;
  bool noRoom = false;         // sized on its thread past the bound: left to its asker, undecoded
  bool behindScreens = false;  // a flag's or a list's picture: after every picture a screen needs
  bool keepFile = false;       // its pixels left in their memory file
  DecodedImage image;
  std::string why;
};

namespace {

// One job on a picture thread: sized and given its room first when it asks for that, then
// decoded, unless its owner dropped it meanwhile.
void decodeJob(PictureInBackground::Job& job) {
  DecodedImage image;
  std::string why;
  PictureRoom taken;
  int width = job.mostWidth, height = job.mostHeight;
  bool fits = true, noRoom = false;
  if (job.mostInAll != 0) {
    const bool sized =
        pictureSize(job.path, &width, &height, &why) && (why = sizeRefusal(width, height)).empty();
    if (sized) taken = takePictureRoom(width, height, job.mostInAll, &why);
    noRoom = sized && !taken;
    fits = sized && taken;
  }
  if (fits) {
    // Whatever goes wrong here refuses this picture, never the game.
    try {
      decodePictureInADecoder(
          job.path, image, &why, width, height,
          [&job](std::shared_ptr<detail::Decoder> d) {
            std::lock_guard<std::mutex> guard(job.lock);
            if (d && pictureQueue().ending) d->stop();
            if (d && job.dropped) d->stopUnlessAnsweredWithin(kDroppedGraceMilliseconds);
            job.decoder = std::move(d);
          },
          [&job] {
            std::lock_guard<std::mutex> guard(job.lock);
            return job.keepFile;
          });
    } catch (const std::exception& e) {
      image = {};
      why = std::string("it cannot be decoded: ") + e.what();
    }
  }
  std::lock_guard<std::mutex> guard(job.lock);
  job.noRoom = noRoom;
  if (taken) job.room = std::move(taken);
  if (!image.decoded()) job.room = PictureRoom();
  job.image = std::move(image);
  job.why = std::move(why);
  job.done = true;
}

void servePictures(sPictureQueue& q) {
  std::unique_lock<std::mutex> guard(q.lock);
  for (;;) {
    q.wake.wait(guard, [&q] { return q.ending || !q.waiting.empty(); });
    if (q.ending) return;
    std::shared_ptr<PictureInBackground::Job> job = std::move(q.waiting.front());
    q.waiting.pop_front();
    guard.unlock();
    decodeJob(*job);
    job.reset();  // a dropped job's picture goes here, off the playing thread
    guard.lock();
  }
}

void queuePicture(std::shared_ptr<PictureInBackground::Job> job) {
  sPictureQueue& q = pictureQueue();
  std::lock_guard<std::mutex> guard(q.lock);
  // A picture a screen needs (the interface's atlas, the map's terrain) goes before every flag
  // and list picture waiting, however many.
  auto at = q.waiting.end();
  if (!job->behindScreens)
    at = std::find_if(q.waiting.begin(), q.waiting.end(), [](const auto& j) { return j->behindScreens; });
  q.waiting.insert(at, std::move(job));
  if (q.threads.empty()) {
    q.owner = ::getpid();
    for (int i = pictureThreads(); i > 0; --i) q.threads.emplace_back(servePictures, std::ref(q));
  }
  q.wake.notify_one();
}

struct sPrefetch {
  std::mutex lock;
  std::list<std::unique_ptr<PictureInBackground>> pictures;
};

sPrefetch& prefetch() {
  static auto* p = new sPrefetch;
  return *p;
}

}  // namespace

bool decodeImage(const std::string& path, DecodedImage& out, std::string* why, int mostWidth,
                 int mostHeight) {
  out = {};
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

PictureRoom::~PictureRoom() {
  if (bytes_ == 0) return;
  sRoom& r = room();
  std::lock_guard<std::mutex> guard(r.lock);
  r.held -= bytes_;
}

PictureRoom::PictureRoom(PictureRoom&& other) noexcept : bytes_(std::exchange(other.bytes_, 0)) {}

PictureRoom& PictureRoom::operator=(PictureRoom&& other) noexcept {
  if (this != &other) {
    PictureRoom gone(std::move(*this));
    bytes_ = std::exchange(other.bytes_, 0);
  }
  return *this;
}

PictureRoom takePictureRoom(int width, int height, uint64_t mostInAll, std::string* why) {
  const uint64_t bytes = uint64_t(std::max(width, 0)) * uint64_t(std::max(height, 0)) * 4;
  sRoom& r = room();
  std::lock_guard<std::mutex> guard(r.lock);
  PictureRoom taken;
  if (bytes != 0 && r.held + bytes <= mostInAll) {
    r.held += bytes;
    taken.bytes_ = bytes;
  } else if (why) {
    *why = std::to_string(width) + " x " + std::to_string(height) +
           " pixels, more than the pictures the game holds in all have room left for (" +
           std::to_string((mostInAll - std::min(r.held, mostInAll)) >> 20) + " of " +
           std::to_string(mostInAll >> 20) + " MiB)";
  }
  return taken;
}

uint64_t pictureBytesHeld() {
  sRoom& r = room();
  std::lock_guard<std::mutex> guard(r.lock);
  return r.held;
}

PictureInBackground::PictureInBackground(std::string path, int mostWidth, int mostHeight, PictureRoom room,
                                         bool behindScreens)
    : job_(std::make_shared<Job>()) {
  job_->path = std::move(path);
  job_->mostWidth = mostWidth;
  job_->mostHeight = mostHeight;
  job_->room = std::move(room);
  job_->behindScreens = behindScreens;
  queuePicture(job_);
}

PictureInBackground::PictureInBackground(std::string path, uint64_t mostInAll)
    : job_(std::make_shared<Job>()) {
  job_->path = std::move(path);
  job_->mostInAll = mostInAll;
  queuePicture(job_);
}

PictureInBackground::~PictureInBackground() {
  {
    sPictureQueue& q = pictureQueue();
    std::lock_guard<std::mutex> guard(q.lock);
    std::erase(q.waiting, job_);  // not begun: never decoded
  }
  std::lock_guard<std::mutex> guard(job_->lock);
  job_->dropped = true;
  if (job_->decoder && !job_->done) job_->decoder->stopUnlessAnsweredWithin(kDroppedGraceMilliseconds);
  job_->room = PictureRoom();
}

bool PictureInBackground::take(DecodedImage& out, std::string* why, PictureRoom* room) {
  std::lock_guard<std::mutex> guard(job_->lock);
  if (!job_->done || job_->dropped) return false;
  out = std::move(job_->image);
  if (why) *why = std::move(job_->why);
  if (room) *room = std::move(job_->room);
  job_->dropped = true;  // taken once
  return true;
}

void PictureInBackground::keepInItsFile() {
  std::lock_guard<std::mutex> guard(job_->lock);
  job_->keepFile = true;
}

const std::string& PictureInBackground::path() const { return job_->path; }

bool PictureInBackground::leftForItsAsker() const {
  std::lock_guard<std::mutex> guard(job_->lock);
  return job_->done && job_->noRoom;
}

void endPictureThreads() {
  sPictureQueue& q = pictureQueue();
  // A forked child has the parent's threads' handles, not the threads, and their lock as the
  // parent's threads left it: nothing of theirs is touched.
  if (q.owner != 0 && q.owner != ::getpid()) return;
  std::vector<std::thread> threads;
  {
    std::lock_guard<std::mutex> guard(q.lock);
    q.ending = true;
    threads.swap(q.threads);
    for (const auto& job : q.waiting) {
      std::lock_guard<std::mutex> jobGuard(job->lock);
      job->done = true;  // never decoded: its texture stays empty
      job->room = PictureRoom();
    }
    q.waiting.clear();
  }
  q.wake.notify_all();
  detail::pictureDecoders().stopAll();  // those decoding end at once
  for (std::thread& t : threads) t.join();
  // The thread that starts the decoders, and every decoder it started, with them.
  detail::endDecoderStarter();
  std::lock_guard<std::mutex> guard(q.lock);
  q.ending = false;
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
  std::lock_guard<std::mutex> guard(p.lock);
  for (const std::string& path : paths)
    p.pictures.push_back(std::make_unique<PictureInBackground>(path, mostBytes));
}

std::unique_ptr<PictureInBackground> takePrefetchedImage(const std::string& path) {
  sPrefetch& p = prefetch();
  std::lock_guard<std::mutex> guard(p.lock);
  for (auto it = p.pictures.begin(); it != p.pictures.end(); ++it) {
    if ((*it)->path() != path) continue;
    std::unique_ptr<PictureInBackground> taken = std::move(*it);
    p.pictures.erase(it);
    // One the bound left undecoded then is its asker's to try now, with the room there is now.
    if (taken->leftForItsAsker()) return nullptr;
    return taken;
  }
  return nullptr;
}

void dropPrefetchedImages() {
  std::list<std::unique_ptr<PictureInBackground>> dropped;
  sPrefetch& p = prefetch();
  {
    std::lock_guard<std::mutex> guard(p.lock);
    dropped.swap(p.pictures);
  }
}

}  // namespace plat
