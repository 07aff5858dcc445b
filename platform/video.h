#pragma once
// Movies: a decoder that reads a movie file frame by frame (usable headless, from any one
// thread), and a playback that decodes on a thread of its own, shows the frames at the movie's
// own rate in a streaming texture stretched over the window and sends the sound to the mixer.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/media/media_codec.h"

namespace plat {

class VideoDecoder {
 public:
  ~VideoDecoder();
  VideoDecoder(const VideoDecoder&) = delete;
  VideoDecoder& operator=(const VideoDecoder&) = delete;

  int width() const;
  int height() const;
  double framePeriod() const;  // seconds per frame at the movie's own rate
  bool hasAudio() const;

  // Decodes on to the next picture into argb (width × height, 0xAARRGGBB) with its time in
  // seconds from the start, or until a piece of sound waits to be taken (see media::MovieStep).
  media::MovieStep step(std::vector<uint32_t>& argb, double* seconds);
  // Why frames were left out or the movie ended early; empty when none were.
  std::string stopReason() const;
  // Why the movie plays without its sound track; empty when it plays it or has none.
  std::string soundRefusal() const;
  // The sound decoded since the last call, interleaved signed 16-bit at the rate and channel
  // count given, at most a piece (media::kSoundPieceFrames); the first call switches sound
  // decoding on. Empty without a sound track.
  void takeAudio(int rate, int channels, std::vector<int16_t>& out);
  // From any thread: the step under way ends at once, and every step after it ends the movie.
  void cancel();

  struct Impl;

 private:
  explicit VideoDecoder(std::unique_ptr<Impl> impl);
  friend std::unique_ptr<VideoDecoder> openVideo(const std::string&, std::string*);
  std::unique_ptr<Impl> impl_;
};
// Opens a movie (a real path). Null, with a short reason, when the file cannot be read or has
// no video stream that can be decoded.
std::unique_ptr<VideoDecoder> openVideo(const std::string& path, std::string* error = nullptr);
// Starts the process movies are decoded by now, where a movie will soon be played, so that the
// codec's libraries load while the game does other work; the next movie opened takes it.
void startMovieDecoderEarly();

// One movie playing into the window. Control and drawing on the main thread only.
class VideoPlayback {
 public:
  ~VideoPlayback();  // stops and joins the decoding thread
  VideoPlayback(const VideoPlayback&) = delete;
  VideoPlayback& operator=(const VideoPlayback&) = delete;

  // Starts decoding and the movie clock. False when it cannot start (already finished).
  bool play();
  // Returns within a frame: the decoding thread ends after the step it is taking.
  void stop();
  // True from play until the last frame's time is over or stop.
  bool isPlaying();
  // Sound volume in hundredths of a decibel (0 full .. -10000 silent).
  void setVolume(int hundredthsDb);
  int volume() const;

  // Takes the newest frame that is due into the streaming texture. True when it changed.
  bool update();
  // Draws the current frame stretched over the back buffer (inside a scene); nothing before
  // the first frame.
  void draw();
  // update, then a whole frame (scene, clear, draw, present) when the picture changed or
  // force is set. For code that plays a movie outside the frame loop.
  void present(bool force = false);

  int framesShown() const;  // pictures taken into the texture so far
  // Why the decoder left frames out or ended early; empty when it did not.
  std::string stopReason() const;
  // Why the movie plays without its sound track; empty when it plays it or has none.
  std::string soundRefusal() const;
  // The picture in the texture as ARGB pixels (for tests); empty before the first.
  const std::vector<uint32_t>& currentPixels() const;
  // The movie's sound decoded and waiting for the mixer, in samples (for tests).
  size_t queuedSoundSamples() const;
  int width() const;
  int height() const;
  double framePeriod() const;

  struct Impl;

 private:
  explicit VideoPlayback(std::unique_ptr<Impl> impl);
  friend std::unique_ptr<VideoPlayback> openVideoPlayback(const std::string&, std::string*);
  std::unique_ptr<Impl> impl_;
};
std::unique_ptr<VideoPlayback> openVideoPlayback(const std::string& path, std::string* error = nullptr);

// Encoding, for the tools that make sample data (MovieFormat and DrawFrameFn are declared with
// the codec module's interface).
// Writes an AVI file (MPEG-4 part 2 video, MPEG audio layer II sound when audio is not empty).
// drawFrame fills the ARGB pixels of frame i.
bool encodeMovie(const std::string& path, const MovieFormat& movie, DrawFrameFn drawFrame, void* user,
                 const std::vector<int16_t>& monoAudio, std::string* error = nullptr);
// Writes an OGG Vorbis file from mono 16-bit samples.
bool encodeOggVorbis(const std::string& path, const std::vector<int16_t>& mono, int rate,
                     std::string* error = nullptr);

// The movie codec module from folder (the functions above use the one beside the running
// program); null, with the file and the loader's reason, when it cannot be loaded.
media::MediaCodec* loadMediaCodec(const std::string& folder, std::string* error);
// The codec's own error lines since the last call (see media::kMostCodecLinesKept), for the
// program's log; none before the module is loaded.
std::vector<std::string> takeCodecLogLines();
// What of the media decoders' sandbox this kernel leaves out (Landlock, seccomp), for one line
// of the program's log; empty when the decoders have all of it.
std::string decoderSandboxGaps();

}  // namespace plat
