// vhtool make-music DIR: the sample music: three playlist tracks and the credits music as OGG
// Vorbis, the intro jingles and the menu loop as WAV, all synthesised from note tables.
// vhtool make-movies DIR: the intro and credits movies (MPEG-4 in AVI, a few seconds each),
// drawn frame by frame, the intro movies with a synthesised sound track.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/video.h"
#include "vhtool.h"

namespace {
// Computes sample music and short movies from fixed tables and formulas. For sound, notes and drum
// hits are added into a Mix, which is scaled to 16-bit samples only at the end and then goes to
// the WAV writer or to the platform's encoders. For pictures, the encoder is handed a draw
// function that paints a whole frame from the frame number alone, so no picture depends on an
// earlier one. Sound is mono at this one rate throughout, and the noise starts from a fixed seed,
// so a repeated run mixes the same samples.
constexpr int kRate = 22050;

// A mono mix in floats, written as 16-bit samples at a common loudness.
class Mix {
 public:
  // The length is fixed here; whatever a note or drum hit would add past the end is cut off.
  explicit Mix(double seconds) : s_(size_t(seconds * kRate), 0.0) {}
  // A note with a few harmonics, soft attack and an exponential decay.
  void note(double at, double dur, double freq, double amp, double decay = 2.0, int harmonics = 3) {
    const size_t n = size_t(dur * kRate), at0 = size_t(at * kRate);
    for (size_t i = 0; i < n && at0 + i < s_.size(); ++i) {
      double t = double(i) / kRate;
      // Three factors: a rise over the first 20 ms, a straight fall to zero over the last 50 ms,
      // and the decay between. Without the two ramps a note would start or stop with a click. At t
      // = 0.01 the rise gives 0.5.
      double env = std::min(1.0, t / 0.02) * std::min(1.0, (dur - t) / 0.05) * std::exp(-decay * t);
      double v = 0;
      // Harmonic h is weighted by 1/h², so the first three count 1, 1/4 and 1/9.
      for (int h = 1; h <= harmonics; ++h) v += std::sin(2 * M_PI * freq * h * t) / (h * h);
      s_[at0 + i] += amp * env * v;
    }
  }
  // A low drum hit.
  void drum(double at, double amp) {
    const size_t n = size_t(0.25 * kRate), at0 = size_t(at * kRate);
    double phase = 0;
    for (size_t i = 0; i < n && at0 + i < s_.size(); ++i) {
      double t = double(i) / kRate;
      // The pitch drops from 120 Hz towards 60 Hz, about 82 Hz after 0.05 s. Because it changes,
      // the phase is summed sample by sample; sin(2πft) with a moving f would give the wrong
      // pitch.
      phase += 2 * M_PI * (60 + 60 * std::exp(-20 * t)) / kRate;
      // A linear congruential generator that relies on unsigned wraparound. Its state carries over
      // from hit to hit, so the noise differs between hits and depends on the order of the drum
      // calls. The 16 bits taken below map to -1 up to just under 1.
      seed_ = seed_ * 1103515245u + 12345u;
      double noise = ((seed_ >> 8) & 0xFFFF) / 32768.0 - 1.0;
      s_[at0 + i] += amp * std::exp(-12 * t) * (std::sin(phase) + 0.2 * noise);
    }
  }
  std::vector<int16_t> samples() const {
    // The tiny floor keeps a silent mix from dividing by zero.
    double peak = 1e-9;
    for (double v : s_) peak = std::max(peak, std::abs(v));
    std::vector<int16_t> out(s_.size());
    for (size_t i = 0; i < s_.size(); ++i) {
      // Fades the last 50 ms, about 1102 samples, so that a tail cut by the end of the mix does
      // not click.
      double fade = std::min(1.0, double(s_.size() - i) / (0.05 * kRate));
      // The loudest sample lands at 0.6 of full scale, about 19660, so the cast cannot overflow.
      // Amplitudes therefore matter only relative to others in the same mix.
      out[i] = int16_t(std::lround(s_[i] / peak * 0.6 * fade * 32767));
    }
    return out;
  }

 private:
  std::vector<double> s_;
  uint32_t seed_ = 2463534242u;
};

// Equal temperament around note 69 at 440 Hz: twelve steps halve or double it, so 57 gives 220 Hz.
double midi(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

// A tune from a melody (MIDI notes, 0 rests) over a chord per bar, at beats per minute.
Mix tune(const std::vector<int>& melody, const std::vector<std::vector<int>>& chords, double bpm,
         bool drums) {
  const double beat = 60.0 / bpm;
  // A bar is four melody entries or one chord, and the longer part decides. Eight notes over four
  // chords make four bars; at 90 bpm that is 10.67 s, plus the extra second below for the last
  // notes to ring out.
  const size_t bars = std::max<size_t>(chords.size(), (melody.size() + 3) / 4);
  Mix m(bars * 4 * beat + 1.0);
  // Each entry advances one beat, but a note sounds for 1.4 beats, so neighbours overlap and the
  // line sounds joined.
  for (size_t i = 0; i < melody.size(); ++i)
    if (melody[i]) m.note(i * beat, beat * 1.4, midi(melody[i]), 0.5, 2.5, 4);
  for (size_t b = 0; b < chords.size(); ++b) {
    // Chords are quieter and decay more slowly than the melody, so they last the bar beneath it.
    for (int n : chords[b]) m.note(b * 4 * beat, 4 * beat, midi(n), 0.18, 0.6, 2);
    if (drums)
      for (int k = 0; k < 4; ++k) m.drum((b * 4 + k) * beat, k % 2 ? 0.3 : 0.5);
  }
  return m;
}

bool writeWav(const std::string& path, const std::vector<int16_t>& s) {
  std::string d;
  // Writes the low byte first by shifting, which gives the order WAV needs on any host.
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) d.push_back(char((v >> (8 * i)) & 0xFF));
  };
  auto u16 = [&](uint16_t v) { d.push_back(char(v & 0xFF)), d.push_back(char(v >> 8)); };
  const uint32_t bytes = uint32_t(s.size() * 2);
  d += "RIFF";
  // The RIFF size leaves out its own first 8 bytes: 44 bytes of header less 8 is 36, plus the
  // samples.
  u32(36 + bytes);
  d += "WAVEfmt ";
  // The format block: 16 bytes long, PCM, one channel, the rate, bytes per second, 2 bytes per
  // sample frame, 16 bits.
  u32(16), u16(1), u16(1), u32(kRate), u32(kRate * 2), u16(2), u16(16);
  d += "data";
  u32(bytes);
  for (int16_t v : s) u16(uint16_t(v));
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(d.data(), 1, d.size(), f) == d.size();
  // fclose comes first so that the file is closed even after a short write, and a failure while
  // flushing counts as a failed write.
  return std::fclose(f) == 0 && ok;
}

int fail(const char* cmd, const std::string& path, const std::string& why) {
  std::fprintf(stderr, "vhtool %s: cannot write %s: %s\n", cmd, path.c_str(), why.c_str());
  return 1;
}

int runMusic(const vhtool::Args& a) {
  if (a.size() != 1) {
    std::fprintf(stderr, "usage: vhtool make-music DIR\n");
    return 2;
  }
  std::error_code ec;
  // The error code overload does not throw, and its result is not looked at: if the folder is not
  // there, the first write below fails and reports it.
  std::filesystem::create_directories(a[0], ec);
  // Each chord is a root, its fifth and its octave (45, 52, 57), with no third; minor or major
  // comes from the order of the roots and from the melody.
  const std::vector<std::vector<int>> minor = {{45, 52, 57}, {41, 48, 53}, {43, 50, 55}, {40, 47, 52}};
  const std::vector<std::vector<int>> major = {{48, 55, 60}, {43, 50, 55}, {45, 52, 57}, {41, 48, 53}};
  struct Piece {
    const char* file = nullptr;
    Mix mix;
    bool ogg = false;
  };
  const Piece pieces[] = {
      {"march.ogg", tune({69, 0, 69, 72, 74, 72, 69, 0, 67, 0, 67, 69, 71, 67, 64, 0}, minor, 112, true),
       true},
      {"homefront.ogg",
       tune({64, 67, 72, 71, 69, 67, 65, 64, 62, 64, 65, 67, 64, 0, 60, 0}, major, 84, false), true},
      {"frontline.ogg", tune({57, 60, 64, 69, 67, 64, 62, 60, 59, 62, 65, 64, 57, 0, 0, 0}, minor, 132, true),
       true},
      {"credits.ogg", tune({72, 71, 69, 67, 65, 67, 69, 72, 74, 72, 71, 69, 67, 0, 60, 0}, major, 96, false),
       true},
      {"IntroLogo.wav", tune({60, 64, 67, 72}, {{48, 55, 60}}, 100, true), false},
      {"IntroGameLogo.wav", tune({57, 60, 64, 69}, {{45, 52, 57}}, 100, true), false},
      {"MainMenuMusicLoop.wav", tune({69, 72, 76, 74, 72, 69, 67, 69}, minor, 90, false), false},
  };
  for (const Piece& p : pieces) {
    const std::string path = a[0] + "/" + p.file;
    // Default reason for the WAV branch, since writeWav reports only success or failure.
    std::string why = "write error";
    const std::vector<int16_t> s = p.mix.samples();
    if (p.ogg ? !plat::encodeOggVorbis(path, s, kRate, &why) : !writeWav(path, s))
      return fail("make-music", path, why);
  }
  return 0;
}

// Movie pictures, computed pixel by pixel (quick enough to make at every build).

uint32_t rgb(double r, double g, double b) {
  // Clamps before the cast, so a formula that overshoots cannot spill into the neighbouring
  // channel.
  auto c = [](double v) { return uint32_t(std::clamp(v, 0.0, 255.0)); };
  return 0xFF000000u | c(r) << 16 | c(g) << 8 | c(b);
}

// Dawn over hills, a sun rising, aircraft crossing.
void drawDawn(int i, std::vector<uint32_t>& argb, int w, int h, void*) {
  // 25 must match framesPerSecond in runMovies. Full light comes at 4 s, the length given to this
  // movie there.
  const double t = i / 25.0, light = std::min(1.0, t / 4);
  // y grows downwards, so the sun climbs as 0.1 t is taken off. Its centre starts at 0.72 of the
  // height, below the hill line of about 0.64 at that x, and the hills are tested first, so it
  // comes up from behind them.
  const double sunX = w * 0.7, sunY = h * (0.72 - 0.1 * t), sunR = h * 0.09;
  for (int y = 0; y < h; ++y) {
    const double v = double(y) / h;
    for (int x = 0; x < w; ++x) {
      const double u = double(x) / w;
      const double hill = 0.64 + 0.05 * std::sin(u * 7 + 1) + 0.03 * std::sin(u * 19);
      uint32_t c;
      if (v > hill)
        c = rgb(25 + 20 * light, 45 + 30 * light, 25);
      else if ((x - sunX) * (x - sunX) + (y - sunY) * (y - sunY) < sunR * sunR)
        c = rgb(255, 220, 120);
      else
        c = rgb(20 + (200 * v) * light + 30 * v, 24 + 120 * v * light, 60 + 80 * (1 - v) * light);
      argb[size_t(y) * w + x] = c;
    }
  }
  for (int k = 0; k < 3; ++k) {  // plane silhouettes: a fuselage and a wing
    // At 640 wide the first plane starts at x = -128, out of view, and moves 192 pixels a second;
    // each further one flies 0.12 of the width ahead and a little lower. The bounds test below
    // clips the parts outside the frame.
    const int px = int(w * (-0.2 + 0.3 * t + 0.12 * k)), py = int(h * (0.2 + 0.07 * k));
    for (int dy = -14; dy <= 14; ++dy)
      for (int dx = -30; dx <= 10; ++dx) {
        const bool body = std::abs(dy) <= 3, wing = dx > -14 && dx < -6;
        const int x = px + dx, y = py + dy;
        if ((body || wing) && x >= 0 && x < w && y >= 0 && y < h) argb[size_t(y) * w + x] = rgb(25, 25, 30);
      }
  }
}

// A map of land and sea with two fronts advancing.
void drawMap(int i, std::vector<uint32_t>& argb, int w, int h, void*) {
  // The fronts stop moving at frame 50, two seconds in, and then hold.
  const double p = std::min(1.0, i / 50.0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Cells are 32 pixels square, with odd columns shifted by half a cell. The edge test below
      // must use the same shift, or the grid lines would not follow the cells.
      const int col = x / 32, row = (y + (col % 2) * 16) / 32;
      // Depends only on the cell, so a cell is wholly land or wholly sea.
      const bool land = std::sin(col * 0.7) + std::cos(row * 0.9) > -0.3;
      const bool edge = x % 32 == 0 || (y + (col % 2) * 16) % 32 == 0;
      uint32_t c = land ? rgb(110 + (col * 7) % 30, 140, 80) : rgb(50, 100, 150);
      if (edge) c = rgb(40, 60, 40);
      const double u = double(x) / w, v = double(y) / h;
      // Each front is a band 0.03 of the height to either side of a sloping line, revealed as p
      // grows: red reaches u = 0.45 at p = 0.5 and 0.75 at the end. Blue comes from the right down
      // to 0.4 and is painted later, so it covers red where they cross.
      if (u < 0.15 + 0.6 * p && std::abs(v - (0.7 - 0.6 * (u - 0.15))) < 0.03) c = rgb(200, 30, 30);
      if (u > 0.85 - 0.45 * p && std::abs(v - (0.2 + 0.9 * (0.85 - u))) < 0.03) c = rgb(30, 30, 200);
      argb[size_t(y) * w + x] = c;
    }
}

// A radar sweep with its echoes.
void drawRadar(int i, std::vector<uint32_t>& argb, int w, int h, void*) {
  // The arm turns 0.12 radians a frame, a full turn in about 52 frames.
  const double cx = w / 2.0, cy = h / 2.0, r = h * 0.42, a = std::fmod(i * 0.12, 2 * M_PI);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const double dx = x - cx, dy = y - cy, d = std::sqrt(dx * dx + dy * dy);
      double g = 25;
      if (d < r) {
        // The angle by which this pixel trails the arm, in 0 to 2π. Adding 4π keeps the argument
        // positive, because fmod keeps the sign of its input. The glow is 240 at the arm and about
        // 50 one radian behind.
        double behind = std::fmod(a - std::atan2(dy, dx) + 4 * M_PI, 2 * M_PI);
        g = 40 + 200 * std::exp(-behind * 3);
        // Range rings about two pixels thick at every quarter of the radius, with a dot at the
        // centre. The max keeps a ring from dimming the brighter sweep.
        if (std::fmod(d, r / 4) < 2) g = std::max(g, 160.0);
      }
      argb[size_t(y) * w + x] = rgb(g * 0.2, g, g * 0.35);
    }
}

// A 5 x 7 pixel font for the credits: capitals, digits and a little punctuation, one row
// of five bits per line, the leftmost pixel in bit 4.
const uint8_t* glyph(char c) {
  struct Glyph {
    char c;
    uint8_t rows[7];
  };
  static const Glyph kGlyphs[] = {
      {'A', {14, 17, 17, 31, 17, 17, 17}}, {'B', {30, 17, 17, 30, 17, 17, 30}},
      {'C', {14, 17, 16, 16, 16, 17, 14}}, {'D', {30, 17, 17, 17, 17, 17, 30}},
      {'E', {31, 16, 16, 30, 16, 16, 31}}, {'F', {31, 16, 16, 30, 16, 16, 16}},
      {'G', {14, 17, 16, 23, 17, 17, 15}}, {'H', {17, 17, 17, 31, 17, 17, 17}},
      {'I', {14, 4, 4, 4, 4, 4, 14}},      {'J', {7, 2, 2, 2, 2, 18, 12}},
      {'K', {17, 18, 20, 24, 20, 18, 17}}, {'L', {16, 16, 16, 16, 16, 16, 31}},
      {'M', {17, 27, 21, 21, 17, 17, 17}}, {'N', {17, 17, 25, 21, 19, 17, 17}},
      {'O', {14, 17, 17, 17, 17, 17, 14}}, {'P', {30, 17, 17, 30, 16, 16, 16}},
      {'Q', {14, 17, 17, 17, 21, 18, 13}}, {'R', {30, 17, 17, 30, 20, 18, 17}},
      {'S', {15, 16, 16, 14, 1, 1, 30}},   {'T', {31, 4, 4, 4, 4, 4, 4}},
      {'U', {17, 17, 17, 17, 17, 17, 14}}, {'V', {17, 17, 17, 17, 17, 10, 4}},
      {'W', {17, 17, 17, 21, 21, 21, 10}}, {'X', {17, 17, 10, 4, 10, 17, 17}},
      {'Y', {17, 17, 17, 10, 4, 4, 4}},    {'Z', {31, 1, 2, 4, 8, 16, 31}},
      {'0', {14, 17, 19, 21, 25, 17, 14}}, {'1', {4, 12, 4, 4, 4, 4, 14}},
      {'2', {14, 17, 1, 2, 4, 8, 31}},     {'3', {31, 2, 4, 2, 1, 17, 14}},
      {'4', {2, 6, 10, 18, 31, 2, 2}},     {'5', {31, 16, 30, 1, 1, 17, 14}},
      {'6', {6, 8, 16, 30, 17, 17, 14}},   {'7', {31, 1, 2, 4, 8, 8, 8}},
      {'8', {14, 17, 17, 14, 17, 17, 14}}, {'9', {14, 17, 17, 15, 1, 2, 12}},
      {'.', {0, 0, 0, 0, 0, 12, 12}},      {',', {0, 0, 0, 0, 12, 4, 8}},
      {'-', {0, 0, 0, 31, 0, 0, 0}},       {':', {0, 12, 12, 0, 12, 12, 0}},
      {'&', {12, 18, 20, 8, 21, 18, 13}},  {'\'', {4, 4, 8, 0, 0, 0, 0}},
  };
  // Characters not in the table, such as lower case letters and the space, give null, which the
  // caller has to test for.
  for (const Glyph& g : kGlyphs)
    if (g.c == c) return g.rows;
  return nullptr;  // a blank
}

// One line of text, centred at row top, each font pixel drawn as scale x scale.
void drawTextLine(std::vector<uint32_t>& argb, int w, int h, const char* text, int top, int scale,
                  uint32_t colour) {
  // A character takes five font pixels and one of gap. The gap after the last one is left out of
  // the centring: 8 characters at scale 5 in 640 pixels are 235 wide and start at 202.
  const int n = int(std::char_traits<char>::length(text)), advance = 6 * scale;
  const int left = (w - n * advance + scale) / 2;
  for (int k = 0; k < n; ++k) {
    const uint8_t* rows = glyph(text[k]);
    // A blank still takes up its width, because positions come from k.
    if (!rows) continue;
    for (int r = 0; r < 7; ++r)
      for (int c = 0; c < 5; ++c) {
        if (!(rows[r] & (16 >> c))) continue;
        for (int dy = 0; dy < scale; ++dy)
          for (int dx = 0; dx < scale; ++dx) {
            const int x = left + k * advance + c * scale + dx, y = top + r * scale + dy;
            // Clipping here is what lets lines roll in and out at the frame's edges, and lets a
            // line too wide for the frame be drawn in part.
            if (x >= 0 && x < w && y >= 0 && y < h) argb[size_t(y) * w + x] = colour;
          }
      }
  }
}

// The credits rolling up over a dark sky.
void drawCredits(int i, std::vector<uint32_t>& argb, int w, int h, void*) {
  static const char* const kLines[] = {"VARNHOLD",
                                       "",
                                       "A SECOND WORLD WAR",
                                       "STRATEGY GAME",
                                       "",
                                       "DESIGN AND PROGRAMMING",
                                       "THE VARNHOLD TEAM",
                                       "",
                                       "MAPS, UNITS & SCENARIO",
                                       "THE VARNHOLD TEAM",
                                       "",
                                       "MUSIC, SOUND & MOVIES",
                                       "MADE BY THE GAME'S OWN TOOLS",
                                       "",
                                       "THANK YOU FOR PLAYING"};
  // Repaints every pixel, so no text from another frame can remain.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) argb[size_t(y) * w + x] = rgb(10 + 30.0 * y / h, 10 + 20.0 * y / h, 20);
  const int scale = 3, lineHeight = 12 * scale;
  // Starts at the bottom edge. In the last of 300 frames at height 480, top is -417 and the final
  // line, 518 below it, stands at y = 101. Adding lines or changing the duration in runMovies
  // moves that end position.
  const int top = h - i * 3;  // three pixels a frame
  int y = top;
  for (const char* line : kLines) {
    // Compares pointers, not text: only the first entry is the title.
    const bool title = line == kLines[0];
    drawTextLine(argb, w, h, line, y, title ? scale + 2 : scale,
                 title ? rgb(240, 210, 130) : rgb(220, 220, 220));
    // The title's seven rows are each 2 pixels taller than a normal line's, so the extra 14 keeps
    // the same gap of 15 below it.
    y += title ? lineHeight + 2 * 7 : lineHeight;
  }
}

std::vector<int16_t> rumble(double seconds, int seed) {
  Mix m(seconds);
  // A hit every half second, alternating 0.4 and 0.6; the seed decides which comes first.
  for (double t = 0; t < seconds; t += 0.5) m.drum(t, 0.4 + 0.2 * ((int(t * 2) + seed) % 2));
  // Three low notes split the length evenly. The seed rotates their order: 0 gives 45, 48, 51 and
  // 1 gives 48, 51, 45.
  for (int k = 0; k < 3; ++k) m.note(k * seconds / 3, seconds / 3, midi(45 + 3 * ((k + seed) % 3)), 0.4, 0.3);
  return m.samples();
}

int runMovies(const vhtool::Args& a) {
  if (a.size() != 1) {
    std::fprintf(stderr, "usage: vhtool make-movies DIR\n");
    return 2;
  }
  std::error_code ec;
  std::filesystem::create_directories(a[0], ec);
  struct Movie {
    const char* file;
    plat::DrawFrameFn draw;
    double seconds;
    bool sound;
  };
  const Movie movies[] = {{"intro.avi", drawDawn, 4, true},
                          {"intro2.avi", drawMap, 3, true},
                          {"intro3.avi", drawRadar, 3, true},
                          {"credits.avi", drawCredits, 12, false}};
  int seed = 0;
  for (const Movie& m : movies) {
    plat::MovieFormat movie;
    movie.width = 640;
    movie.height = 480;
    movie.framesPerSecond = 25;
    // 4 s gives 100 frames. The sound track is made from the same seconds value, so both have the
    // same length.
    movie.frames = int(m.seconds * movie.framesPerSecond);
    movie.audioRate = kRate;
    const std::string path = a[0] + "/" + m.file;
    std::string why;
    // seed advances only for movies with sound, so each of those gets a different rumble; the
    // silent one passes an empty sample list.
    if (!plat::encodeMovie(path, movie, m.draw, nullptr,
                           m.sound ? rumble(m.seconds, seed++) : std::vector<int16_t>{}, &why))
      return fail("make-movies", path, why);
  }
  return 0;
}

// As these constants are initialised, both commands are registered.
const bool regMusic = vhtool::registerCommand("make-music", "make-music DIR", &runMusic);
const bool regMovies = vhtool::registerCommand("make-movies", "make-movies DIR", &runMovies);
}  // namespace
