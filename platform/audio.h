#pragma once
// Sound effects with a number of simultaneous buffers, and streamed music, mixed by the program
// itself into SDL's audio device. Under SDL's dummy audio driver everything loads and plays
// silently. Sounds may be played from any thread.
#include <cstdint>
#include <memory>
#include <string>

namespace plat {

// The mixer's rate, which every sound is converted to.
inline constexpr int kMixerFramesASecond = 22050;
// An effect lasts seconds; five minutes is far beyond any. A longer one is refused, before its
// samples are read where its file tells its length.
inline constexpr uint64_t kLongestEffectFrames = uint64_t{300} * kMixerFramesASecond;
// However long an effect, its decoding ends within this: one past it is refused, silent.
inline constexpr int kEffectDecodingSeconds = 10;

// Opens the audio device (22050 Hz, 16-bit stereo) with the mixer feeding it. When no real
// device opens, the mixer runs on SDL's dummy driver: everything plays with its timing, unheard.
// False when even that fails.
bool initAudio();
// Does initAudio on a thread of its own, so that the window and the first frames need not wait
// for the device (and the libraries of SDL's driver). Music opened and played
// meanwhile starts once the device is open; sounds load once it is open.
void initAudioInBackground();
// Waits for a start begun by initAudioInBackground to end (at once when none runs).
void waitForAudio();
// True when the mixer runs on the dummy driver because no device could be opened, with SDL's
// reason.
bool audioSilent();
std::string audioSilentReason();
bool audioReady();
void shutdownAudio();
// The end of the process: every sound stops and the device starts closing on a thread of its own,
// which shutdownAudio joins (SDL drains the device's last blocks first). Sounds and streams may
// still be put away meanwhile.
void beginClosingAudio();
// Stops every sound and closes the device (the process is ending).
void silenceAudioForExit();

// Volume in hundredths of a decibel (0 full .. -10000 silent) as a mixer volume 0..128.
int mixerVolumeFromHundredthsDb(int hundredthsDb);

class Sound {
 public:
  ~Sound();
  Sound(const Sound&) = delete;
  Sound& operator=(const Sound&) = delete;
  // Plays on a free buffer at the volume (hundredths of a dB). When every buffer is still
  // playing the play is dropped and false is returned.
  bool play(int volumeHundredthsDb = 0);
  void stop();
  int buffers() const;
  int buffersPlaying() const;
  // Its length at the mixer's rate.
  uint64_t frames() const;

  struct Impl;

 private:
  explicit Sound(std::unique_ptr<Impl> impl);
  friend std::unique_ptr<Sound> loadSound(const std::string&, int, std::string*, const struct EffectRoom&);
  std::unique_ptr<Impl> impl_;
};
// The most an effect may last, at the mixer's rate, and the reason a longer one is refused with
// (empty: "it lasts longer than N s, the longest sound the mixer holds whole"): a caller that
// keeps effects within a total gives what is left of it.
struct EffectRoom {
  uint64_t mostFrames = kLongestEffectFrames;
  std::string longer;
};
// Loads an effect (a real path): WAV, or any kind of sound file music takes. Null when it cannot
// be read or there is no audio device; with the reason in *why when the file is there but
// refused (see InputFile; a sample rate no sound file has; longer than the room given, before
// its samples are converted where its file tells its length) or cannot be decoded.
std::unique_ptr<Sound> loadSound(const std::string& path, int buffers, std::string* why = nullptr,
                                 const EffectRoom& room = {});
// From any thread: the effects being decoded are given up (their loadSound returns null at once).
void stopLoadingSounds();

// A streamed music file. One stream sounds at a time: playing one stops the others.
class MusicStream {
 public:
  ~MusicStream();
  MusicStream(const MusicStream&) = delete;
  MusicStream& operator=(const MusicStream&) = delete;
  void play();
  void stop();
  bool isPlaying() const;
  // Why the file is not played (its decoder refused it, or ended on it past a limit or in a
  // crash), once that is known; empty while it plays or when it ended for another reason.
  std::string refusal() const;
  void setRepeat(bool repeat);  // applies from the next play
  bool repeat() const;
  void setVolume(float volume);  // 0..1
  float volume() const;

  struct Impl;

 private:
  explicit MusicStream(std::unique_ptr<Impl> impl);
  friend std::unique_ptr<MusicStream> openMusic(const std::string&, std::string*);
  std::unique_ptr<Impl> impl_;
};
// Opens a music file (WAV, OGG, MP3, ...). A plain PCM WAV file at the mixer's rate is read by
// our own code, anything else decoded by the movie codec module (in a decoder that loads it); the music
// thread decodes the stream playing a piece ahead. Null when it cannot be opened or decoded, or without a
// device; with the reason in *why as loadSound gives it (music has no length bound).
std::unique_ptr<MusicStream> openMusic(const std::string& path, std::string* why = nullptr);

}  // namespace plat
