// vhtool make-sounds DIR: synthesises the effect sounds as short 16-bit WAV files, in the sound
// device's own format (22050 Hz stereo), so that loading them converts nothing: the mixer plays
// such a file from the memory it was read into, where a mono file needs a converted copy.
// Each is a few tones, noise bursts and envelopes mixed together: distinct, soft at the ends,
// well under a second.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "vhtool.h"

namespace {
// Every time in seconds becomes a sample position through this rate, and save writes it into the
// header.
constexpr int kRate = 22050;

// A mono mixing buffer of fixed length: tone and noise add layers, tremolo rescales what is
// already there, and save normalises the sum and writes it out. Because of that last step, amp
// values matter only relative to each other within one sound.
class Track {
 public:
  explicit Track(double seconds) : s_(size_t(seconds * kRate), 0.0) {}
  // A tone gliding from f0 to f1 (Hz), attack and exponential decay; shape 0 sine, 1 square-ish,
  // 2 sawtooth.
  void tone(double at, double dur, double f0, double f1, double amp, double decay, int shape = 0) {
    // The phase is summed sample by sample because f * t would overshoot in a glide: going from
    // 900 to 1300 Hz, the pitch would end at 1700.
    double phase = 0;
    for (size_t i = 0; i < count(dur); ++i) {
      double t = double(i) / kRate;
      double f = f0 + (f1 - f0) * (t / dur);
      phase += 2 * M_PI * f / kRate;
      // The sawtooth counts phase in turns and subtracts the nearest whole turn, then doubles the
      // rest to span -1 to 1: 0.75 turns gives 2 * (0.75 - 1) = -0.5.
      double w = shape == 0   ? std::sin(phase)
                 : shape == 1 ? std::tanh(3 * std::sin(phase))
                              : 2 * (phase / (2 * M_PI) - std::floor(phase / (2 * M_PI) + 0.5));
      add(at, i, w * amp * env(t, dur, decay));
    }
  }
  // Noise through a one-pole low-pass (cut 0..1: lower is darker).
  void noise(double at, double dur, double amp, double decay, double cut, double cutEnd = -1) {
    double y = 0;
    // A negative cutEnd, the default, keeps the filter still; otherwise the cut slides linearly
    // over dur.
    if (cutEnd < 0) cutEnd = cut;
    for (size_t i = 0; i < count(dur); ++i) {
      double t = double(i) / kRate;
      // Relies on unsigned wrap-around. The low bits of such a generator repeat quickly, so the
      // next line takes 16 bits from bit 8 up.
      seed_ = seed_ * 1103515245u + 12345u;
      double r = ((seed_ >> 8) & 0xFFFF) / 32768.0 - 1.0;
      double c = cut + (cutEnd - cut) * (t / dur);
      y += c * (r - y);
      // Darker noise is also quieter, so dividing by the root of c evens out the level: a factor
      // of 0.71 at c = 0.5, 2.5 at c = 0.04. The floor of 0.02 caps it near 3.5.
      add(at, i, y * amp * env(t, dur, decay) / std::sqrt(std::max(c, 0.02)) * 0.5);
    }
  }
  // Amplitude tremolo over a span (engines, marching).
  void tremolo(double at, double dur, double rate, double depth) {
    for (size_t i = 0; i < count(dur); ++i) {
      size_t k = size_t(at * kRate) + i;
      // Scales between 1 - depth and 1. It acts on the samples mixed so far, so layers meant to
      // pulse go in before it, while a later one, like the boom in Invasion.wav, stays steady.
      if (k < s_.size()) s_[k] *= 1 - depth * (0.5 + 0.5 * std::sin(2 * M_PI * rate * i / kRate));
    }
  }
  bool save(const std::string& path) const {
    // The tiny start value keeps the division below defined for a silent track.
    double peak = 1e-9;
    for (double v : s_) peak = std::max(peak, std::abs(v));
    double gain = 0.7 / peak;  // every sound at the same loudness
    std::string d;
    auto u32 = [&](uint32_t v) {
      for (int i = 0; i < 4; ++i) d.push_back(char((v >> (8 * i)) & 0xFF));
    };
    auto u16 = [&](uint16_t v) { d.push_back(char(v & 0xFF)), d.push_back(char(v >> 8)); };
    constexpr int kChannels = 2;  // the same sample on both
    uint32_t bytes = uint32_t(s_.size() * 2 * kChannels);
    d += "RIFF";
    // The RIFF size leaves out its own first 8 bytes: 44 header bytes less 8, plus the samples.
    u32(36 + bytes);
    d += "WAVEfmt ";
    // Bytes per second are 22050 * 4 = 88200, as one frame holds two 16-bit samples.
    u32(16), u16(1), u16(kChannels), u32(kRate), u32(kRate * 2 * kChannels), u16(2 * kChannels), u16(16);
    d += "data";
    u32(bytes);
    for (size_t i = 0; i < s_.size(); ++i) {
      // Covers about the last 220 samples, for layers cut off by the end of the buffer. The final
      // sample keeps about 0.5% of its level.
      double fade = std::min(1.0, double(s_.size() - i) / (0.01 * kRate));  // no click at the end
      // The gain limits peaks to 0.7, so samples stay within 22400 either way. Going through
      // int16_t keeps the two's complement bits of negative values.
      const auto sample = uint16_t(int16_t(std::lround(std::clamp(s_[i] * gain * fade, -1.0, 1.0) * 32000)));
      for (int c = 0; c < kChannels; ++c) u16(sample);
    }
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(d.data(), 1, d.size(), f) == d.size();
    // fclose stands first so that the file is closed even after a short write; its result counts
    // because buffered data may fail only then.
    return std::fclose(f) == 0 && ok;
  }

 private:
  size_t count(double dur) const { return size_t(dur * kRate); }
  // A 4 ms attack and a 10 ms release multiply the decay, so a layer starts at zero and ends near
  // it. decay is per second: at 60 the level falls to 37% in 1/60 s.
  static double env(double t, double dur, double decay) {
    double attack = std::min(1.0, t / 0.004);
    double release = std::min(1.0, (dur - t) / 0.01);
    return attack * std::max(0.0, release) * std::exp(-decay * t);
  }
  void add(double at, size_t i, double v) {
    // Samples past the end are dropped: the last boom of StrategicBombardment.wav runs from 0.66
    // to 0.96 s in a 0.9 s track. at must not be negative.
    size_t k = size_t(at * kRate) + i;
    if (k < s_.size()) s_[k] += v;
  }
  std::vector<double> s_;
  // Successive bursts in one Track continue the sequence and so differ, while a new Track starts
  // over, which makes the noise repeatable from run to run.
  uint32_t seed_ = 2463534242u;
};

struct Sound {
  const char* file;
  double seconds;
  std::function<void(Track&)> make;
};

// The tone dies away faster than the darkening noise, which leaves the rumble as the tail.
void boom(Track& t, double at, double amp, double len) {
  t.noise(at, len, amp, 5.0, 0.08, 0.02);
  t.tone(at, len, 90, 40, amp * 0.8, 7.0);
}

const std::vector<Sound>& sounds() {
  static const std::vector<Sound> list = {
      {"AirStrike.wav", 0.8,
       [](Track& t) {
         t.tone(0, 0.4, 1400, 500, 0.25, 1.0);
         boom(t, 0.38, 1.0, 0.42);
       }},
      {"AirToAirCombat.wav", 0.6,
       [](Track& t) {
         for (int i = 0; i < 9; ++i) t.noise(0.02 + i * 0.06, 0.04, 0.6, 40, 0.5);
         t.tone(0, 0.6, 220, 180, 0.15, 1.0, 2);
       }},
      {"ButtonClick.wav", 0.09,
       [](Track& t) {
         t.noise(0, 0.012, 0.4, 200, 0.6);
         t.tone(0, 0.08, 1800, 1500, 0.5, 60);
       }},
      {"CheckboxChanged.wav", 0.12,
       [](Track& t) {
         t.tone(0, 0.05, 1200, 1200, 0.5, 60);
         t.tone(0.045, 0.07, 1600, 1600, 0.5, 60);
       }},
      {"ComboboxChanged.wav", 0.14, [](Track& t) { t.tone(0, 0.14, 900, 1300, 0.5, 25); }},
      {"EditboxChanged.wav", 0.05,
       [](Track& t) {
         t.noise(0, 0.01, 0.3, 300, 0.7);
         t.tone(0, 0.04, 2600, 2400, 0.4, 90);
       }},
      {"EditboxString.wav", 0.3,
       [](Track& t) {
         t.tone(0, 0.3, 880, 880, 0.5, 10);
         t.tone(0.08, 0.22, 1320, 1320, 0.4, 12);
       }},
      {"InfantryMarching.wav", 0.8,
       [](Track& t) {
         for (int i = 0; i < 6; ++i) t.noise(0.02 + i * 0.13, 0.09, 0.8, 30, 0.12);
       }},
      {"ItemClick.wav", 0.08, [](Track& t) { t.tone(0, 0.08, 2200, 2000, 0.5, 70); }},
      {"LandCombat.wav", 0.8,
       [](Track& t) {
         boom(t, 0, 0.9, 0.45);
         for (int i = 0; i < 5; ++i) t.noise(0.25 + i * 0.09, 0.05, 0.4, 40, 0.45);
         boom(t, 0.45, 0.6, 0.35);
       }},
      {"ListboxDoubleClick.wav", 0.16,
       [](Track& t) {
         t.tone(0, 0.06, 1500, 1500, 0.5, 70);
         t.tone(0.07, 0.08, 1500, 1900, 0.5, 60);
       }},
      {"ListboxSelection.wav", 0.1, [](Track& t) { t.tone(0, 0.1, 1100, 1250, 0.5, 45); }},
      {"NuclearAttack.wav", 0.95,
       [](Track& t) {
         t.noise(0, 0.95, 1.0, 2.5, 0.04, 0.01);
         t.tone(0, 0.95, 60, 28, 0.8, 2.0);
         t.noise(0, 0.05, 0.8, 30, 0.7);
       }},
      {"PlaneFlying.wav", 0.9,
       [](Track& t) {
         t.tone(0, 0.9, 110, 95, 0.6, 0.3, 2);
         t.tone(0, 0.9, 165, 140, 0.3, 0.3, 2);
         t.tremolo(0, 0.9, 28, 0.35);
       }},
      {"RadiobuttonChanged.wav", 0.1,
       [](Track& t) {
         t.tone(0, 0.1, 1000, 1000, 0.45, 40);
         t.tone(0, 0.1, 1500, 1500, 0.25, 40);
       }},
      {"Scrolling.wav", 0.12, [](Track& t) { t.noise(0, 0.12, 0.5, 20, 0.2, 0.6); }},
      {"ShoreBombardment.wav", 0.85,
       [](Track& t) {
         boom(t, 0, 1.0, 0.35);
         boom(t, 0.3, 0.8, 0.3);
         boom(t, 0.55, 0.9, 0.3);
       }},
      {"SliderChanged.wav", 0.05, [](Track& t) { t.tone(0, 0.05, 3000, 3000, 0.35, 100); }},
      {"StrategicBombardment.wav", 0.9,
       [](Track& t) {
         t.tone(0, 0.9, 90, 80, 0.3, 0.5, 2);
         for (int i = 0; i < 4; ++i) boom(t, 0.15 + i * 0.17, 0.7, 0.3);
       }},
      {"TankRolling.wav", 0.85,
       [](Track& t) {
         t.tone(0, 0.85, 55, 60, 0.6, 0.4, 2);
         t.noise(0, 0.85, 0.4, 0.5, 0.05);
         for (int i = 0; i < 8; ++i) t.tone(0.03 + i * 0.1, 0.04, 700, 650, 0.12, 80, 1);
       }},
      {"TruckDriving.wav", 0.85,
       [](Track& t) {
         t.tone(0, 0.85, 85, 120, 0.6, 0.3, 1);
         t.noise(0, 0.85, 0.25, 0.5, 0.08);
         t.tremolo(0, 0.85, 14, 0.25);
       }},
      {"drum_roll.wav", 0.9,
       [](Track& t) {
         // Bursts start every 0.032 s but last 0.05 s, so they overlap into a roll, climbing from
         // 0.25 to 0.875 before the louder closing hit.
         for (int i = 0; i < 26; ++i) t.noise(i * 0.032, 0.05, 0.25 + 0.025 * i, 45, 0.35);
         t.noise(0.83, 0.07, 1.2, 20, 0.25);
       }},
      {"NavalGun.wav", 0.75,
       [](Track& t) {
         t.noise(0, 0.03, 1.0, 40, 0.8);
         boom(t, 0.01, 1.2, 0.7);
       }},
      {"AirRecon.wav", 0.8,
       [](Track& t) {
         t.tone(0, 0.8, 180, 260, 0.4, 0.5, 2);
         t.noise(0, 0.8, 0.3, 1.0, 0.1, 0.3);
         t.tremolo(0, 0.8, 3, 0.6);
       }},
      {"StrategicDeployLand.wav", 0.85,
       [](Track& t) {
         for (int i = 0; i < 6; ++i) t.noise(i * 0.14, 0.1, 0.7, 25, 0.25);
         t.tone(0.55, 0.3, 620, 600, 0.3, 4);
         t.tone(0.55, 0.3, 740, 720, 0.25, 4);
       }},
      {"Paradrop.wav", 0.7,
       [](Track& t) {
         t.noise(0, 0.5, 0.6, 3, 0.5, 0.05);
         t.noise(0.45, 0.25, 0.6, 12, 0.1);
       }},
      {"Invasion.wav", 0.9,
       [](Track& t) {
         t.noise(0, 0.9, 0.7, 1.5, 0.03, 0.12);
         t.tremolo(0, 0.9, 2.2, 0.7);
         boom(t, 0.5, 0.7, 0.4);
       }},
      {"Buying.wav", 0.45,
       [](Track& t) {
         t.noise(0, 0.03, 0.4, 100, 0.7);
         t.tone(0.06, 0.39, 2093, 2093, 0.4, 7);
         t.tone(0.06, 0.39, 2637, 2637, 0.3, 8);
       }},
  };
  return list;
}

int runMakeSounds(const vhtool::Args& a) {
  if (a.size() != 1) {
    std::fprintf(stderr, "usage: vhtool make-sounds DIR\n");
    return 2;
  }
  // ec is not looked at: without the folder, the first save fails and is reported.
  std::error_code ec;
  std::filesystem::create_directories(a[0], ec);
  for (const Sound& s : sounds()) {
    Track t(s.seconds);
    s.make(t);
    std::string path = a[0] + "/" + s.file;
    if (!t.save(path)) {
      std::fprintf(stderr, "vhtool make-sounds: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}

// The variable exists for its initialiser, which registers the command during start-up.
const bool registeredMakeSounds = vhtool::registerCommand("make-sounds", "make-sounds DIR", &runMakeSounds);
}  // namespace
