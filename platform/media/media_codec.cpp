// The movie codec module over libavformat and libavcodec: decoding to ARGB pictures and 16-bit
// sound, and the encoders the sample-data tools use. Built as varnhold_media.so, loaded by the
// platform layer on the first movie; it links FFmpeg and nothing else of ours.
#include "platform/media/media_codec.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avstring.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>
#include <new>
#include <tuple>
#include <vector>

namespace plat::media {

namespace {
std::string avError(int code) {
  char buf[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, buf, sizeof buf);
  return buf;
}
void setError(std::string* error, const std::string& text) {
  if (error) *error = text;
}

// Decoding.

// The container formats the game plays, as FFmpeg names its demuxers. None of them opens another
// file: a concatenation script or a streaming playlist would name files, FIFOs or web addresses
// for FFmpeg to open by itself.
struct sPlayedKinds {
  const char* demuxers;
  const char* use;       // what the file is played as
  const char* names;     // the kinds, for the player
  const char* decoders;  // the only decoders that run on it, even to probe it; null: any
  bool skipsTags;        // the ID3v2 tags in front are skipped unread
};
// The kinds the game's own movies are made of (vhtool make-movies), as FFmpeg names their
// decoders.
constexpr AVCodecID kMoviePictures = AV_CODEC_ID_MPEG4;
constexpr AVCodecID kMovieSound = AV_CODEC_ID_MP2;
constexpr sPlayedKinds kMovieKinds{"avi", "a movie", "AVI", "mpeg4,mp2", true};
// Effects and music: WAV and Ogg as the game ships them, and the plain kinds of sound file a
// player's own tracks come in.
constexpr sPlayedKinds kSoundKinds{"wav,ogg,mp3,flac,aiff,au", "a sound", "WAV, Ogg, MP3, FLAC, AIFF, AU",
                                   nullptr, true};

// No protocol has this name: whatever a demuxer would open besides the file is refused.
constexpr const char* kNoProtocol = "none";

std::string otherKindRefusal(const AVInputFormat& kind, const sPlayedKinds& played) {
  return std::string("a file of the kind \"") + (kind.long_name ? kind.long_name : kind.name) +
         "\", which the game does not play as " + played.use + " (" + played.names + ")";
}

// The deadline of the step under way, and a cancel that ends it at once from any thread.
class StepDeadline {
 public:
  void begin(int milliseconds) {
    until_ = processorTime() + std::chrono::milliseconds(milliseconds);
    milliseconds_ = milliseconds;
  }
  bool over() const { return cancelled_.load(std::memory_order_relaxed) || processorTime() > until_; }
  void cancel() { cancelled_.store(true, std::memory_order_relaxed); }
  bool cancelled() const { return cancelled_.load(std::memory_order_relaxed); }
  void resume() { cancelled_.store(false, std::memory_order_relaxed); }
  // Why the step ended, once over() says it did.
  std::string reason(const char* step) const {
    if (cancelled_.load(std::memory_order_relaxed)) return "stopped";
    return std::string(step) + " took more than " + std::to_string(milliseconds_ / 1000.0).substr(0, 3) +
           " s of processor time, the most a step of decoding may take";
  }
  // FFmpeg's interrupt callback: a read or a probe past the deadline gives up.
  static int interrupted(void* opaque) { return static_cast<const StepDeadline*>(opaque)->over() ? 1 : 0; }

 private:
  std::atomic<bool> cancelled_{false};
  // Counted on the process's processor time, not the wall clock: a paused or starved process
  // refuses nothing.
  static std::chrono::nanoseconds processorTime() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
  }
  std::chrono::nanoseconds until_ = std::chrono::nanoseconds::max();
  int milliseconds_ = 0;
};

// Set by the log callback when the header being read declared more streams than a file may
// have: FFmpeg says only "Cannot allocate memory" then.
// Not thread-local: a module's thread-local variable outlives no thread cleanly, and a process
// decodes one file at a time.
std::atomic<bool> g_tooManyStreams{false};

// The ID3v2 tags in front of a file, one after another: the texts and cover pictures of a track,
// which the game neither shows nor needs, and which FFmpeg would read whole (inflating those
// compressed). Their length in bytes, 0 when none; within the deadline of the open.
int64_t id3TagBytes(int fd, const StepDeadline& deadline) {
  int64_t at = 0;
  for (unsigned char h[10];
       !deadline.over() && ::pread(fd, h, sizeof h, at) == static_cast<ssize_t>(sizeof h);) {
    if (h[0] != 'I' || h[1] != 'D' || h[2] != '3' || h[3] == 0xFF || h[4] == 0xFF) break;
    if ((h[6] | h[7] | h[8] | h[9]) & 0x80) break;
    const int64_t size = (int64_t{h[6]} << 21) | (int64_t{h[7]} << 14) | (int64_t{h[8]} << 7) | h[9];
    at += 10 + size + ((h[5] & 0x10) ? 10 : 0);
  }
  return at;
}

// A file read through the descriptor the program opened and checked: FFmpeg never opens a path
// of its own, which could be a FIFO by then. Owns the descriptor. Every read is under the
// deadline of the step that asks for it.
class FileInput {
 public:
  explicit FileInput(int fd) : fd_(fd) {}
  FileInput(const FileInput&) = delete;
  FileInput& operator=(const FileInput&) = delete;
  ~FileInput() {
    dropContext();
    if (fd_ >= 0) ::close(fd_);
  }

  StepDeadline& deadline() { return deadline_; }

  // A format context reading the file from its start, or null with the reason. Only the
  // streams of the kinds in keep are read; every other is discarded, cover pictures included.
  AVFormatContext* openFormat(const std::string& name, const sPlayedKinds& played, std::string* error) {
    dropContext();
    deadline_.begin(kOpenDeadlineMs);
    skipped_ = played.skipsTags ? id3TagBytes(fd_, deadline_) : 0;
    AVFormatContext* fmt = avformat_alloc_context();
    auto* buffer = static_cast<unsigned char*>(av_malloc(kBufferBytes));
    if (fmt && buffer && ::lseek(fd_, skipped_, SEEK_SET) == skipped_)
      io_ = avio_alloc_context(buffer, kBufferBytes, 0, this, &FileInput::read, nullptr, &FileInput::seek);
    if (!io_) {
      av_free(buffer);
      avformat_free_context(fmt);
      setError(error, "out of memory");
      return nullptr;
    }
    fmt->pb = io_;
    fmt->flags |= AVFMT_FLAG_CUSTOM_IO;
    fmt->interrupt_callback = AVIOInterruptCB{&StepDeadline::interrupted, &deadline_};
    const AVInputFormat* kind = playedKindOf(name, played, error);
    if (!kind) {
      avformat_free_context(fmt);
      return nullptr;
    }
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", kNoProtocol, 0);
    if (played.decoders) av_dict_set(&options, "codec_whitelist", played.decoders, 0);
    // FFmpeg's own bounds on what it reads before the first packet is played.
    av_dict_set_int(&options, "max_streams", kMostStreams, 0);
    av_dict_set_int(&options, "probesize", kProbeBytes, 0);
    av_dict_set_int(&options, "analyzeduration", kProbeMicroseconds, 0);
    av_dict_set_int(&options, "fps_probe_size", kProbeFrames, 0);
    av_dict_set_int(&options, "max_probe_packets", kProbePackets, 0);
    g_tooManyStreams = false;
    const int r = avformat_open_input(&fmt, name.c_str(), kind, &options);  // frees fmt on failure
    av_dict_free(&options);
    if (r < 0) setError(error, openRefusal(r));
    return r < 0 ? nullptr : fmt;
  }

  // Why opening failed, in the player's words where FFmpeg's are not the reason.
  std::string openRefusal(int r) const {
    if (g_tooManyStreams)
      return "more than " + std::to_string(kMostStreams) +
             " streams, the most a file the game plays may have";
    if (deadline_.over()) return deadline_.reason("reading its headers");
    return avError(r);
  }

 private:
  static constexpr int kBufferBytes = 32768;
  static constexpr int64_t kProbeBytes = int64_t{1} << 20;
  static constexpr int64_t kProbeMicroseconds = 2 * int64_t{AV_TIME_BASE};
  static constexpr int kProbeFrames = 4;
  static constexpr int kProbePackets = 256;

  // The file's kind, told from its first bytes as FFmpeg would tell it; null with the reason
  // when it is none of those played.
  const AVInputFormat* playedKindOf(const std::string& name, const sPlayedKinds& played, std::string* error) {
    const AVInputFormat* kind = nullptr;
    if (const int r = av_probe_input_buffer2(io_, &kind, name.c_str(), nullptr, 0, 0); r < 0) {
      setError(error, avError(r));
      return nullptr;
    }
    if (av_match_list(kind->name, played.demuxers, ',') > 0) return kind;
    setError(error, otherKindRefusal(*kind, played));
    return nullptr;
  }

  // Once the format context that read through it is closed.
  void dropContext() {
    if (!io_) return;
    av_freep(&io_->buffer);
    avio_context_free(&io_);
  }

  static int read(void* opaque, uint8_t* to, int bytes) {
    auto* in = static_cast<FileInput*>(opaque);
    if (in->deadline_.over()) return AVERROR_EXIT;
    ssize_t n;
    do n = ::read(in->fd_, to, static_cast<size_t>(bytes));
    while (n < 0 && errno == EINTR);
    if (n < 0) return AVERROR(errno);
    return n == 0 ? AVERROR_EOF : static_cast<int>(n);
  }

  // The file as FFmpeg sees it starts after a tag skipped.
  static int64_t seek(void* opaque, int64_t offset, int whence) {
    auto* in = static_cast<FileInput*>(opaque);
    if (whence & AVSEEK_SIZE) {
      struct stat st {};
      return ::fstat(in->fd_, &st) == 0 ? static_cast<int64_t>(st.st_size) - in->skipped_ : AVERROR(errno);
    }
    whence &= ~AVSEEK_FORCE;
    if (whence == SEEK_SET) offset += in->skipped_;
    const off_t at = ::lseek(in->fd_, static_cast<off_t>(offset), whence);
    return at < 0 ? AVERROR(errno) : static_cast<int64_t>(at) - in->skipped_;
  }

  int fd_;
  int64_t skipped_ = 0;  // bytes of a tag in front of the file
  AVIOContext* io_ = nullptr;
  StepDeadline deadline_;
};

// A discarded stream's packets are skipped unread, and a cover picture its header held is let go.
void discard(AVStream* s) {
  s->discard = AVDISCARD_ALL;
  av_packet_unref(&s->attached_pic);
}
void discardAllBut(AVFormatContext* fmt, int keep1, int keep2) {
  for (unsigned i = 0; i < fmt->nb_streams; ++i)
    if (static_cast<int>(i) != keep1 && static_cast<int>(i) != keep2) discard(fmt->streams[i]);
}

AVCodecContext* openCodec(AVStream* s) {
  const AVCodec* codec = avcodec_find_decoder(s->codecpar->codec_id);
  if (!codec) return nullptr;
  AVCodecContext* c = avcodec_alloc_context3(codec);
  if (!c || avcodec_parameters_to_context(c, s->codecpar) < 0) {
    avcodec_free_context(&c);
    return nullptr;
  }
  c->thread_count = 1;  // the callers already decode off the main thread
  // A frame past the bound is refused by the decoder before its pixels are allocated.
  c->max_pixels = kLargestFramePixels;
  if (avcodec_open2(c, codec, nullptr) < 0) avcodec_free_context(&c);
  return c;
}

// The streams' kinds and sizes, read from their first packets by decoders of FFmpeg's own: these
// get the frame bound as well.
int findStreamInfo(AVFormatContext* fmt) {
  std::vector<AVDictionary*> options(fmt->nb_streams, nullptr);
  for (AVDictionary*& o : options) av_dict_set_int(&o, "max_pixels", kLargestFramePixels, 0);
  const int r = avformat_find_stream_info(fmt, options.data());
  for (AVDictionary*& o : options) av_dict_free(&o);
  return r;
}

// Decoded frames' sound as 16-bit interleaved samples at one rate and channel count, given out
// in pieces: a frame may hold minutes of sound at a low rate, and converted whole it would lie in
// memory whole. A frame in another layout than the ones before (a chained file) gets a converter
// of its own, since the old one would read planes the frame does not have.
class SoundConversion {
 public:
  // monoOnEverySide: mono sounds at full level on every side, rather than at the -3 dB of a
  // centre channel spread over two.
  SoundConversion(int rate, int channels, bool monoOnEverySide)
      : rate_(rate), channels_(channels), monoOnEverySide_(monoOnEverySide) {}
  SoundConversion(const SoundConversion&) = delete;
  SoundConversion& operator=(const SoundConversion&) = delete;
  ~SoundConversion() {
    swr_free(&swr_);
    av_channel_layout_uninit(&inLayout_);
  }

  // Takes a decoded frame's sound in, once what was taken before is given out (null: the end of
  // the stream, so that the converter lets out what it holds back). False when it cannot be
  // converted, and is left out.
  bool take(AVFrame* f) {
    if (!f) {
      ending_ = swr_ != nullptr;
      return true;
    }
    if (!sameInput(*f)) makeConverter(*f);
    return swr_ &&
           swr_convert(swr_, nullptr, 0, const_cast<const uint8_t**>(f->extended_data), f->nb_samples) >= 0;
  }

  // Up to mostFrames frames of what it took, added to out; how many, 0 once it has given all.
  int give(std::vector<int16_t>& out, int mostFrames) {
    if (!swr_ || mostFrames <= 0) return 0;
    // No new input, a plane for each of the most channels the converter takes: null would mean
    // the end, which lets out the resampler's last samples.
    static const uint8_t* const kNoInput[64] = {};
    const size_t at = out.size();
    out.resize(at + static_cast<size_t>(mostFrames) * channels_);
    uint8_t* to[1] = {reinterpret_cast<uint8_t*>(out.data() + at)};
    const int got =
        swr_convert(swr_, to, mostFrames, ending_ ? nullptr : const_cast<const uint8_t**>(kNoInput), 0);
    out.resize(at + static_cast<size_t>(std::max(got, 0)) * channels_);
    return std::max(got, 0);
  }

 private:
  bool sameInput(const AVFrame& f) const {
    return tried_ && f.format == inFormat_ && f.sample_rate == inRate_ &&
           av_channel_layout_compare(&f.ch_layout, &inLayout_) == 0;
  }

  // A layout that cannot be converted is not tried again until another comes. Nor is a rate no
  // sound file has, whose frames would convert to far more than any sound.
  void makeConverter(AVFrame& f) {
    swr_free(&swr_);
    tried_ = av_channel_layout_copy(&inLayout_, &f.ch_layout) >= 0;
    inFormat_ = f.format;
    inRate_ = f.sample_rate;
    if (!isSoundRate(f.sample_rate)) return;
    AVChannelLayout outLayout;
    av_channel_layout_default(&outLayout, channels_);
    const bool made =
        swr_alloc_set_opts2(&swr_, &outLayout, AV_SAMPLE_FMT_S16, rate_, &f.ch_layout,
                            static_cast<AVSampleFormat>(f.format), f.sample_rate, 0, nullptr) >= 0;
    if (made && monoOnEverySide_ && f.ch_layout.nb_channels == 1) {
      const std::vector<double> everySide(static_cast<size_t>(channels_), 1.0);
      swr_set_matrix(swr_, everySide.data(), 1);
    }
    if (!made || swr_init(swr_) < 0) swr_free(&swr_);
  }

  int rate_, channels_;
  bool monoOnEverySide_;
  SwrContext* swr_ = nullptr;
  bool tried_ = false;   // a converter was made, or tried, for the input below
  bool ending_ = false;  // the stream has ended: what the converter holds back is let out
  int inFormat_ = -1, inRate_ = 0;
  AVChannelLayout inLayout_{};
};

std::string kindName(AVCodecID id) {
  const AVCodecDescriptor* d = avcodec_descriptor_get(id);
  return d ? (d->long_name ? d->long_name : d->name) : "unknown";
}

class FfmpegDecoder final : public MovieDecoder {
 public:
  AVFormatContext* fmt = nullptr;
  AVCodecContext* video = nullptr;
  AVCodecContext* audio = nullptr;
  int videoIndex = -1, audioIndex = -1;
  int openedWidth = 0, openedHeight = 0;
  SwsContext* sws = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
  double period = 1.0 / 25;
  double timeBase = 0;
  int64_t startPts = AV_NOPTS_VALUE;
  int framesOut = 0;
  bool inputDone = false;
  bool soundPending = false;  // a packet sent to the sound decoder may have frames left
  bool endsHere = false;      // no picture follows: the input is over, or a frame ended the movie
  std::string stopped;        // the first frame that could not be decoded, and why
  bool stoppedEnds = false;   // ... and whether the movie ended there
  std::string silent;         // why the sound track is not played
  std::unique_ptr<SoundConversion> soundOut;  // null while the sound is not asked for
  int soundChannels = 0;
  std::vector<int16_t> sound;
  std::unique_ptr<FileInput> input;  // outlives fmt, which reads through it

  explicit FfmpegDecoder(int fd) : input(std::make_unique<FileInput>(fd)) {}
  FfmpegDecoder(const FfmpegDecoder&) = delete;
  FfmpegDecoder& operator=(const FfmpegDecoder&) = delete;
  ~FfmpegDecoder() override {
    sws_freeContext(sws);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&video);
    avcodec_free_context(&audio);
    avformat_close_input(&fmt);
  }

  // A sound packet to the sound decoder; its frames come out in the steps that follow. The AVI
  // reader hands a chunk of MPEG audio to FFmpeg's parser, which makes a packet of each of its
  // frames (at most 1152 samples): a chunk of any size is decoded a frame at a time. No sound is
  // decoded while none is asked for.
  void sendSound(const AVPacket* p) {
    if (audio && soundOut && avcodec_send_packet(audio, p) >= 0) soundPending = true;
  }

  // The next piece of sound into `sound`: what the converter holds, else the sound decoder's next
  // frame. False when neither has any.
  bool decodeSound() {
    if (!soundOut) return false;
    const int room = kSoundPieceFrames - static_cast<int>(sound.size()) / soundChannels;
    if (soundOut->give(sound, room) > 0) return true;
    while (soundPending) {
      const int r = avcodec_receive_frame(audio, frame);
      if (r != 0) {
        soundPending = false;
        if (r == AVERROR_EOF) soundOut->take(nullptr);  // the end: what the converter holds back
        return soundOut->give(sound, room) > 0;
      }
      const bool taken = soundOut->take(frame);  // sound that cannot be converted is left out
      av_frame_unref(frame);
      if (taken) return true;
    }
    return false;
  }

  // Reads the next packet to its decoder; false once the input is exhausted.
  bool feed() {
    if (inputDone) return false;
    const int r = av_read_frame(fmt, packet);
    if (r < 0) {
      inputDone = true;
      avcodec_send_packet(video, nullptr);  // drain what the decoders hold
      sendSound(nullptr);
      return true;
    }
    if (packet->stream_index == videoIndex)
      noteFrameError(avcodec_send_packet(video, packet));
    else if (packet->stream_index == audioIndex)
      sendSound(packet);
    av_packet_unref(packet);
    return true;
  }

  // Every frame at the size checked at open, whatever size the stream gives it later: the
  // queue, the texture and the bound all count on that one size.
  bool toArgb(std::vector<uint32_t>& argb) {
    const int w = openedWidth, h = openedHeight;
    sws = sws_getCachedContext(sws, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format), w,
                               h, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!sws) return false;
    try {
      argb.resize(static_cast<size_t>(w) * h);
    } catch (const std::bad_alloc&) {
      return false;  // the movie ends where its frames no longer fit in memory
    }
    // BGRA bytes are 0xAARRGGBB words on a little-endian machine.
    uint8_t* dst[4] = {reinterpret_cast<uint8_t*>(argb.data()), nullptr, nullptr, nullptr};
    int pitch[4] = {w * 4, 0, 0, 0};
    sws_scale(sws, frame->data, frame->linesize, 0, frame->height, dst, pitch);
    return true;
  }

  // The first reason, unless it only left a frame out and a later one ends the movie.
  void noteStop(std::string why, bool ends = false) {
    if (stopped.empty() || (ends && !stoppedEnds)) stopped = std::move(why);
    stoppedEnds = stoppedEnds || ends;
  }

  // A frame the decoder refuses. One whose size is past the bound ends the movie: the decoder
  // then has no size for the frames after it (it says so by a size of 0). Any other is left out.
  // True when the movie goes on.
  bool noteFrameError(int r) {
    if (r >= 0 || r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
    const std::string frameNumber = "frame " + std::to_string(framesOut + 1);
    if (video->width <= 0 || video->height <= 0 ||
        int64_t{video->width} * video->height > kLargestFramePixels) {
      noteStop(frameNumber + " is larger than the game takes (" + std::to_string(kLargestFrameSide) + " x " +
                   std::to_string(kLargestFrameSide) + " pixels): the movie ends there",
               true);
      endsHere = true;
      return false;
    }
    noteStop(frameNumber + " cannot be decoded (" + avError(r) + ") and is left out");
    return true;
  }
  std::string stopReason() const override { return stopped; }
  std::string soundRefusal() const override { return silent; }

  int width() const override { return openedWidth; }
  int height() const override { return openedHeight; }
  double framePeriod() const override { return period; }
  bool hasAudio() const override { return audio != nullptr; }

  MovieStep step(std::vector<uint32_t>& argb, double* seconds) override {
    if (!video) return MovieStep::kEnd;
    input->deadline().begin(kStepDeadlineMs);
    int packets = 0;
    for (;;) {
      if (input->deadline().over() || packets > kMostPacketsAStep) {
        if (input->deadline().cancelled()) return MovieStep::kEnd;  // a stop: nothing to tell
        const std::string after = "after frame " + std::to_string(framesOut) + ", ";
        noteStop(input->deadline().over()
                     ? after + input->deadline().reason("decoding the next frame") + ": the movie ends there"
                     : after + std::to_string(kMostPacketsAStep) +
                           " packets in a row give no picture: the movie ends there",
                 true);
        endsHere = true;
        sound.clear();
        return MovieStep::kEnd;
      }
      if (soundOut && sound.size() / soundChannels >= static_cast<size_t>(kSoundPieceFrames))
        return MovieStep::kSound;
      if (decodeSound()) continue;
      // The end: the last of the sound first.
      if (endsHere) return sound.empty() ? MovieStep::kEnd : MovieStep::kSound;
      const int r = avcodec_receive_frame(video, frame);
      if (r == 0) {
        int64_t pts = frame->best_effort_timestamp;
        double t = framesOut * period;
        if (pts != AV_NOPTS_VALUE) {
          if (startPts == AV_NOPTS_VALUE) startPts = pts;
          t = static_cast<double>(pts - startPts) * timeBase;
        }
        const bool ok = toArgb(argb);
        av_frame_unref(frame);
        if (!ok) return MovieStep::kEnd;
        ++framesOut;
        if (seconds) *seconds = t;
        return MovieStep::kPicture;
      }
      if (r == AVERROR_EOF || (r != AVERROR(EAGAIN) && !noteFrameError(r))) {
        endsHere = true;
        continue;
      }
      ++packets;
      if (!feed()) endsHere = true;
    }
  }

  void cancel() override { input->deadline().cancel(); }

  void takeAudio(int rate, int channels, std::vector<int16_t>& out) override {
    out.clear();
    if (!audio || rate <= 0 || channels <= 0) return;
    if (!soundOut) {
      soundOut = std::make_unique<SoundConversion>(rate, channels, false);
      soundChannels = channels;
    }
    out.swap(sound);
  }
};

// The movie's sound track, when it is of the kind the game plays; otherwise the movie plays
// silently, saying why. Every stream but the two played is skipped unread.
void openMovieSound(FfmpegDecoder& d) {
  d.audioIndex = av_find_best_stream(d.fmt, AVMEDIA_TYPE_AUDIO, -1, d.videoIndex, nullptr, 0);
  if (d.audioIndex >= 0) {
    const AVCodecParameters& sound = *d.fmt->streams[d.audioIndex]->codecpar;
    if (sound.codec_id != kMovieSound)
      d.silent = "sound of the kind \"" + kindName(sound.codec_id) +
                 "\", which the game does not play in a movie (" + kindName(kMovieSound) + ")";
    else if (!isSoundRate(sound.sample_rate))
      d.silent = soundRateRefusal(sound.sample_rate);
    else if (!(d.audio = openCodec(d.fmt->streams[d.audioIndex])))
      d.silent = "no decoder for its sound";
  }
  if (!d.audio) d.audioIndex = -1;
  discardAllBut(d.fmt, d.videoIndex, d.audioIndex);
}

std::unique_ptr<MovieDecoder> openFfmpegDecoder(int fd, const std::string& name, std::string* error) {
  auto d = std::make_unique<FfmpegDecoder>(fd);
  d->fmt = d->input->openFormat(name, kMovieKinds, error);
  if (!d->fmt) return nullptr;
  // Only the streams the game plays are read: the others' chunks are skipped unread. The sizes
  // the file's headers declare are kept: probing a frame the decoders refuse leaves none.
  std::vector<std::pair<int, int>> declared;
  for (unsigned i = 0; i < d->fmt->nb_streams; ++i) {
    AVStream* s = d->fmt->streams[i];
    declared.emplace_back(s->codecpar->width, s->codecpar->height);
    if (s->codecpar->codec_id != kMoviePictures && s->codecpar->codec_id != kMovieSound) discard(s);
  }
  if (const int r = findStreamInfo(d->fmt); r < 0) {
    setError(error, d->input->openRefusal(r));
    return nullptr;
  }
  d->videoIndex = av_find_best_stream(d->fmt, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (d->videoIndex < 0) {
    setError(error, "no video stream");
    return nullptr;
  }
  AVStream* vs = d->fmt->streams[d->videoIndex];
  if (static_cast<size_t>(d->videoIndex) < declared.size() &&
      (vs->codecpar->width <= 0 || vs->codecpar->height <= 0))
    std::tie(vs->codecpar->width, vs->codecpar->height) = declared[static_cast<size_t>(d->videoIndex)];
  d->openedWidth = vs->codecpar->width;
  d->openedHeight = vs->codecpar->height;
  // Frames past the bound: the caller refuses the movie by the size it declares.
  if (d->openedWidth > kLargestFrameSide || d->openedHeight > kLargestFrameSide) return d;
  if (vs->codecpar->codec_id != kMoviePictures) {
    setError(error, "pictures of the kind \"" + kindName(vs->codecpar->codec_id) +
                        "\", which the game does not play in a movie (" + kindName(kMoviePictures) + ")");
    return nullptr;
  }
  d->video = openCodec(vs);
  if (!d->video || d->video->width <= 0 || d->video->height <= 0) {
    setError(error, "no decoder for the video stream");
    return nullptr;
  }
  d->openedWidth = d->video->width;
  d->openedHeight = d->video->height;
  d->timeBase = av_q2d(vs->time_base);
  AVRational rate = av_guess_frame_rate(d->fmt, vs, nullptr);
  if (rate.num > 0 && rate.den > 0) d->period = av_q2d(av_inv_q(rate));
  openMovieSound(*d);
  d->frame = av_frame_alloc();
  d->packet = av_packet_alloc();
  if (!d->frame || !d->packet) {
    setError(error, "out of memory");
    return nullptr;
  }
  return d;
}

// Music: a sound file's best audio stream, decoded a packet at a time. What a packet decodes to
// beyond the frames asked for waits for the next read, so a track never lies in memory whole.
class FfmpegSoundDecoder final : public SoundDecoder {
 public:
  FfmpegSoundDecoder(int fd, std::string name, int rate, int channels)
      : input_(fd), name_(std::move(name)), rate_(rate), channels_(channels) {}
  FfmpegSoundDecoder(const FfmpegSoundDecoder&) = delete;
  FfmpegSoundDecoder& operator=(const FfmpegSoundDecoder&) = delete;
  ~FfmpegSoundDecoder() override { close(); }

  bool open(std::string* error) {
    fmt_ = input_.openFormat(name_, kSoundKinds, error);
    if (!fmt_) return false;
    // A cover picture is a stream too, of a kind no sound decoder reads: it is let go unread.
    for (unsigned i = 0; i < fmt_->nb_streams; ++i)
      if (fmt_->streams[i]->codecpar->codec_type != AVMEDIA_TYPE_AUDIO) discard(fmt_->streams[i]);
    if (const int r = findStreamInfo(fmt_); r < 0) {
      setError(error, input_.openRefusal(r));
      return false;
    }
    index_ = av_find_best_stream(fmt_, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (index_ >= 0) {
      if (const int rate = fmt_->streams[index_]->codecpar->sample_rate; !isSoundRate(rate)) {
        setError(error, soundRateRefusal(rate));
        return false;
      }
      audio_ = openCodec(fmt_->streams[index_]);
      discardAllBut(fmt_, index_, -1);
    }
    if (!audio_) {
      setError(error, "no sound stream that can be decoded");
      return false;
    }
    frame_ = av_frame_alloc();
    packet_ = av_packet_alloc();
    if (!frame_ || !packet_) {
      setError(error, "out of memory");
      return false;
    }
    // Mono music sounds on both sides at full level, as a WAV file's does.
    conversion_ = std::make_unique<SoundConversion>(rate_, channels_, true);
    return true;
  }

  size_t read(int16_t* out, size_t frames) override {
    input_.deadline().begin(kStepDeadlineMs);
    size_t done = 0;
    while (done < frames) {
      const size_t ready = (pending_.size() - at_) / channels_;
      if (ready == 0) {
        pending_.clear();
        at_ = 0;
        if (!decodeMore()) break;
        continue;
      }
      const size_t n = std::min(ready, frames - done);
      std::copy_n(pending_.data() + at_, n * channels_, out + done * channels_);
      at_ += n * channels_;
      done += n;
    }
    return done;
  }

  bool rewind() override {
    close();
    input_.deadline().resume();
    failure_.clear();
    return open(&failure_);
  }
  std::string failure() const override { return failure_; }
  void cancel() override { input_.deadline().cancel(); }

 private:
  void close() {
    conversion_.reset();
    av_frame_free(&frame_);
    av_packet_free(&packet_);
    avcodec_free_context(&audio_);
    avformat_close_input(&fmt_);
    index_ = -1;
    inputDone_ = drained_ = false;
    pending_.clear();
    at_ = 0;
  }

  // The next piece of sound into pending_: what the converter holds first, then the next
  // decoded frame's. False at the end of the stream.
  bool decodeMore() {
    int packets = 0;
    while (audio_) {
      if (conversion_->give(pending_, kSoundPieceFrames) > 0) return true;
      if (drained_) return false;
      if (input_.deadline().over() || packets > kMostPacketsAStep) {
        if (failure_.empty())
          failure_ = input_.deadline().over()
                         ? input_.deadline().reason("decoding a piece of sound")
                         : std::to_string(kMostPacketsAStep) + " packets in a row give no sound";
        drained_ = true;
        return false;
      }
      const int r = avcodec_receive_frame(audio_, frame_);
      if (r == 0) {
        conversion_->take(frame_);
        av_frame_unref(frame_);
        continue;
      }
      if (r != AVERROR(EAGAIN) || inputDone_) {  // the end, or a broken stream: what the converter holds
        drained_ = true;
        conversion_->take(nullptr);
        continue;
      }
      ++packets;
      if (av_read_frame(fmt_, packet_) < 0) {
        inputDone_ = true;
        avcodec_send_packet(audio_, nullptr);  // drain what the decoder holds
        continue;
      }
      if (packet_->stream_index == index_)
        avcodec_send_packet(audio_, packet_);  // a broken packet is skipped
      av_packet_unref(packet_);
    }
    return false;
  }

  FileInput input_;  // outlives fmt_, which close() drops first
  std::string name_;
  int rate_, channels_;
  AVFormatContext* fmt_ = nullptr;
  AVCodecContext* audio_ = nullptr;
  int index_ = -1;
  AVFrame* frame_ = nullptr;
  AVPacket* packet_ = nullptr;
  std::unique_ptr<SoundConversion> conversion_;
  bool inputDone_ = false, drained_ = false;
  std::vector<int16_t> pending_;  // converted, not yet read
  size_t at_ = 0;
  std::string failure_;  // why the sound ended early
};

std::unique_ptr<SoundDecoder> openFfmpegSoundDecoder(int fd, const std::string& name, int rate, int channels,
                                                     std::string* error) {
  auto d = std::make_unique<FfmpegSoundDecoder>(fd, name, rate, channels);
  if (rate <= 0 || channels <= 0) {
    setError(error, "bad sound format");
    return nullptr;
  }
  if (!d->open(error)) return nullptr;
  return d;
}

// Encoding.

struct Encoder {
  AVFormatContext* fmt = nullptr;
  AVCodecContext* codec = nullptr;
  AVStream* stream = nullptr;
  Encoder() = default;
  Encoder(const Encoder&) = delete;
  Encoder& operator=(const Encoder&) = delete;
  ~Encoder() { avcodec_free_context(&codec); }
};

struct Output {
  AVFormatContext* fmt = nullptr;
  bool opened = false;
  Output() = default;
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;
  ~Output() {
    if (fmt && opened) avio_closep(&fmt->pb);
    avformat_free_context(fmt);
  }
};

// Sends one frame (null drains) and writes what comes out.
bool sendAndWrite(AVFormatContext* fmt, AVCodecContext* c, AVStream* s, AVFrame* f) {
  if (avcodec_send_frame(c, f) < 0) return false;
  AVPacket* pkt = av_packet_alloc();
  bool ok = true;
  for (;;) {
    int r = avcodec_receive_packet(c, pkt);
    if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) break;
    if (r < 0) {
      ok = false;
      break;
    }
    av_packet_rescale_ts(pkt, c->time_base, s->time_base);
    pkt->stream_index = s->index;
    if (av_interleaved_write_frame(fmt, pkt) < 0) {
      ok = false;
      break;
    }
  }
  av_packet_free(&pkt);
  return ok;
}

// Encodes mono 16-bit samples, fed piece by piece, with a codec that takes its own sample
// format and frame size.
class SoundEncoder {
 public:
  SoundEncoder(AVFormatContext* fmt, AVCodecContext* c, AVStream* s, int inRate) : fmt_(fmt), c_(c), s_(s) {
    AVChannelLayout monoLayout = AV_CHANNEL_LAYOUT_MONO;
    if (swr_alloc_set_opts2(&swr_, &c->ch_layout, c->sample_fmt, c->sample_rate, &monoLayout,
                            AV_SAMPLE_FMT_S16, inRate, 0, nullptr) < 0 ||
        swr_init(swr_) < 0)
      swr_free(&swr_);
    frame_ = av_frame_alloc();
    frameSize_ = c->frame_size > 0 ? c->frame_size : 1024;
  }
  SoundEncoder(const SoundEncoder&) = delete;
  SoundEncoder& operator=(const SoundEncoder&) = delete;
  ~SoundEncoder() {
    av_frame_free(&frame_);
    swr_free(&swr_);
  }
  bool ok() const { return swr_ && frame_ && ok_; }

  void feed(const int16_t* samples, int count) {
    if (!ok()) return;
    const uint8_t* in[1] = {reinterpret_cast<const uint8_t*>(samples)};
    swr_convert(swr_, nullptr, 0, in, count);  // queued in the converter
    while (ok_ && swr_get_out_samples(swr_, 0) >= frameSize_) writeFrame(false);
  }
  bool finish() {
    if (!ok()) return false;
    while (ok_ && swr_get_out_samples(swr_, 0) > 0)
      if (!writeFrame(true)) break;
    return ok_ && sendAndWrite(fmt_, c_, s_, nullptr);
  }

 private:
  // False when nothing was left to write.
  bool writeFrame(bool last) {
    AVFrame* f = frame_;
    f->nb_samples = frameSize_;
    f->format = c_->sample_fmt;
    av_channel_layout_copy(&f->ch_layout, &c_->ch_layout);
    f->sample_rate = c_->sample_rate;
    if (av_frame_get_buffer(f, 0) < 0) {
      ok_ = false;
      return false;
    }
    int got = swr_convert(swr_, f->data, frameSize_, nullptr, 0);
    if (got <= 0) {
      av_frame_unref(f);
      return false;
    }
    if (got < frameSize_ && last && !(c_->codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE)) {
      // The last frame is padded with silence for codecs with a fixed frame size.
      av_samples_set_silence(f->data, got, frameSize_ - got, c_->ch_layout.nb_channels, c_->sample_fmt);
      got = frameSize_;
    }
    f->nb_samples = got;
    f->pts = pts_;
    pts_ += got;
    ok_ = sendAndWrite(fmt_, c_, s_, f);
    av_frame_unref(f);
    return ok_;
  }

  AVFormatContext* fmt_;
  AVCodecContext* c_;
  AVStream* s_;
  SwrContext* swr_ = nullptr;
  AVFrame* frame_ = nullptr;
  int frameSize_;
  int64_t pts_ = 0;
  bool ok_ = true;
};

AVCodecContext* openSoundEncoder(const char* name, AVFormatContext* fmt, int rate, int bitRate) {
  const AVCodec* codec = avcodec_find_encoder_by_name(name);
  if (!codec) return nullptr;
  AVCodecContext* c = avcodec_alloc_context3(codec);
  c->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
  c->sample_rate = rate;
  AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
  av_channel_layout_copy(&c->ch_layout, &mono);
  c->bit_rate = bitRate;
  c->time_base = AVRational{1, rate};
  if (fmt->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if (avcodec_open2(c, codec, nullptr) < 0) avcodec_free_context(&c);
  return c;
}

bool openOutput(Output& out, const std::string& path, const char* format, std::string* error) {
  if (avformat_alloc_output_context2(&out.fmt, nullptr, format, path.c_str()) < 0 || !out.fmt) {
    setError(error, "no muxer");
    return false;
  }
  return true;
}

bool startWriting(Output& out, const std::string& path, std::string* error) {
  int r = avio_open(&out.fmt->pb, path.c_str(), AVIO_FLAG_WRITE);
  if (r < 0) {
    setError(error, avError(r));
    return false;
  }
  out.opened = true;
  if ((r = avformat_write_header(out.fmt, nullptr)) < 0) {
    setError(error, avError(r));
    return false;
  }
  return true;
}

bool encodeMovie(const std::string& path, const MovieFormat& movie, DrawFrameFn drawFrame, void* user,
                 const std::vector<int16_t>& monoAudio, std::string* error) {
  if (movie.width <= 0 || movie.height <= 0 || movie.width % 2 || movie.height % 2 ||
      movie.framesPerSecond <= 0 || movie.frames <= 0) {
    setError(error, "bad movie size");
    return false;
  }
  Output out;
  if (!openOutput(out, path, "avi", error)) return false;
  Encoder v;
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
  if (!codec) {
    setError(error, "no MPEG-4 encoder");
    return false;
  }
  v.codec = avcodec_alloc_context3(codec);
  v.codec->width = movie.width;
  v.codec->height = movie.height;
  v.codec->pix_fmt = AV_PIX_FMT_YUV420P;
  v.codec->time_base = AVRational{1, movie.framesPerSecond};
  v.codec->framerate = AVRational{movie.framesPerSecond, 1};
  v.codec->gop_size = movie.framesPerSecond;
  v.codec->bit_rate = static_cast<int64_t>(movie.width) * movie.height * movie.framesPerSecond / 4;
  if (out.fmt->oformat->flags & AVFMT_GLOBALHEADER) v.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if (avcodec_open2(v.codec, codec, nullptr) < 0) {
    setError(error, "MPEG-4 encoder refused the settings");
    return false;
  }
  v.stream = avformat_new_stream(out.fmt, nullptr);
  v.stream->time_base = v.codec->time_base;
  avcodec_parameters_from_context(v.stream->codecpar, v.codec);

  Encoder a;
  if (!monoAudio.empty()) {
    a.codec = openSoundEncoder("mp2", out.fmt, movie.audioRate, 64000);
    if (!a.codec) {
      setError(error, "no MPEG audio encoder for that rate");
      return false;
    }
    a.stream = avformat_new_stream(out.fmt, nullptr);
    a.stream->time_base = a.codec->time_base;
    avcodec_parameters_from_context(a.stream->codecpar, a.codec);
  }
  if (!startWriting(out, path, error)) return false;

  SwsContext* sws = sws_getContext(movie.width, movie.height, AV_PIX_FMT_BGRA, movie.width, movie.height,
                                   AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
  AVFrame* f = av_frame_alloc();
  f->format = AV_PIX_FMT_YUV420P;
  f->width = movie.width;
  f->height = movie.height;
  bool ok = sws && av_frame_get_buffer(f, 0) >= 0;
  std::vector<uint32_t> argb(static_cast<size_t>(movie.width) * movie.height);
  std::unique_ptr<SoundEncoder> sound;
  if (a.codec) {
    sound = std::make_unique<SoundEncoder>(out.fmt, a.codec, a.stream, movie.audioRate);
    ok = ok && sound->ok();
  }
  size_t soundAt = 0;
  for (int i = 0; ok && i < movie.frames; ++i) {
    if (sound) {  // the sound up to the end of this frame, so the file is interleaved
      const size_t until = std::min(
          monoAudio.size(),
          static_cast<size_t>(static_cast<int64_t>(i + 1) * movie.audioRate / movie.framesPerSecond));
      if (until > soundAt) sound->feed(monoAudio.data() + soundAt, static_cast<int>(until - soundAt));
      soundAt = std::max(soundAt, until);
    }
    std::fill(argb.begin(), argb.end(), 0xFF000000u);
    drawFrame(i, argb, movie.width, movie.height, user);
    ok = av_frame_make_writable(f) >= 0;
    const uint8_t* src[4] = {reinterpret_cast<const uint8_t*>(argb.data()), nullptr, nullptr, nullptr};
    int pitch[4] = {movie.width * 4, 0, 0, 0};
    sws_scale(sws, src, pitch, 0, movie.height, f->data, f->linesize);
    f->pts = i;
    ok = ok && sendAndWrite(out.fmt, v.codec, v.stream, f);
  }
  av_frame_free(&f);
  sws_freeContext(sws);
  ok = ok && sendAndWrite(out.fmt, v.codec, v.stream, nullptr);
  if (ok && sound) {
    if (soundAt < monoAudio.size())
      sound->feed(monoAudio.data() + soundAt, static_cast<int>(monoAudio.size() - soundAt));
    ok = sound->finish();
  }
  ok = ok && av_write_trailer(out.fmt) >= 0;
  if (!ok) setError(error, "encoding failed");
  return ok;
}

bool encodeOggVorbis(const std::string& path, const std::vector<int16_t>& mono, int rate,
                     std::string* error) {
  Output out;
  if (!openOutput(out, path, "ogg", error)) return false;
  Encoder a;
  a.codec = openSoundEncoder("libvorbis", out.fmt, rate, 64000);
  if (!a.codec) {
    setError(error, "no Vorbis encoder");
    return false;
  }
  a.stream = avformat_new_stream(out.fmt, nullptr);
  a.stream->time_base = a.codec->time_base;
  avcodec_parameters_from_context(a.stream->codecpar, a.codec);
  if (!startWriting(out, path, error)) return false;
  SoundEncoder sound(out.fmt, a.codec, a.stream, rate);
  for (size_t at = 0; sound.ok() && at < mono.size(); at += 4096)
    sound.feed(mono.data() + at, static_cast<int>(std::min<size_t>(4096, mono.size() - at)));
  bool ok = sound.finish() && av_write_trailer(out.fmt) >= 0;
  if (!ok) setError(error, "encoding failed");
  return ok;
}

// FFmpeg's error lines, kept for the program's log in place of standard error, where a hostile
// file's hundreds of them would go. Never destroyed: a decoding thread may log at the process's end.
KeptCodecLines& codecLog() {
  static auto* log = new KeptCodecLines;
  return *log;
}

void keepCodecLine(void* context, int level, const char* format, va_list args) {
  if (format && std::strncmp(format, "Number of streams exceeds max_streams", 37) == 0)
    g_tooManyStreams = true;
  if (level > av_log_get_level()) return;
  char text[kLongestCodecLine + 1];
  int prefix = 1;
  av_log_format_line2(context, level, format, args, text, sizeof text, &prefix);
  std::string line = text;
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  if (line.empty()) return;
  codecLog().keep(line);
}

class FfmpegCodec final : public MediaCodec {
 public:
  std::unique_ptr<MovieDecoder> openDecoder(int fd, const std::string& name, std::string* error) override {
    return openFfmpegDecoder(fd, name, error);
  }
  std::unique_ptr<SoundDecoder> openSoundDecoder(int fd, const std::string& name, int rate, int channels,
                                                 std::string* error) override {
    return openFfmpegSoundDecoder(fd, name, rate, channels, error);
  }
  bool encodeMovie(const std::string& path, const MovieFormat& movie, DrawFrameFn drawFrame, void* user,
                   const std::vector<int16_t>& monoAudio, std::string* error) override {
    return media::encodeMovie(path, movie, drawFrame, user, monoAudio, error);
  }
  bool encodeOggVorbis(const std::string& path, const std::vector<int16_t>& mono, int rate,
                       std::string* error) override {
    return media::encodeOggVorbis(path, mono, rate, error);
  }
  void takeLogLines(std::vector<std::string>& out) override {
    for (std::string& line : codecLog().take()) out.push_back(std::move(line));
  }
};

}  // namespace
}  // namespace plat::media

extern "C" __attribute__((visibility("default"))) plat::media::MediaCodec* varnhold_media_codec(
    int interfaceVersion) {
  if (interfaceVersion != plat::media::kMediaInterfaceVersion) return nullptr;
  // FFmpeg's notices (a Vorbis track's "Could not update timestamps for discarded samples", once
  // a track) tell a player nothing: its errors alone are kept, for the program's log.
  static const bool quiet =
      (av_log_set_level(AV_LOG_ERROR), av_log_set_callback(plat::media::keepCodecLine), true);
  (void)quiet;
  static plat::media::FfmpegCodec codec;
  return &codec;
}
