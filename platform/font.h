#pragma once
// Fonts: faces mapped to shipped TrueType files; one layout routine for drawing and measuring.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/types.h"

namespace plat {

class Sprite;

// Text format flags (the numbers the GUI tables use).
constexpr unsigned DT_TOP = 0x0000;
constexpr unsigned DT_LEFT = 0x0000;
constexpr unsigned DT_CENTER = 0x0001;
constexpr unsigned DT_RIGHT = 0x0002;
constexpr unsigned DT_VCENTER = 0x0004;
constexpr unsigned DT_BOTTOM = 0x0008;
constexpr unsigned DT_WORDBREAK = 0x0010;
constexpr unsigned DT_SINGLELINE = 0x0020;
constexpr unsigned DT_EXPANDTABS = 0x0040;
constexpr unsigned DT_NOCLIP = 0x0100;
constexpr unsigned DT_CALCRECT = 0x0400;

// The TrueType file for a face name and weight: known faces map to DejaVu files, weights of
// 600 and above to the bold file; unknown faces fall back to DejaVu Sans.
std::string fontFileFor(std::wstring_view face, int weight);

class Font {
 public:
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  // Draws text into rect with the format flags in color (through sprite when it is begun,
  // at depth 0, else at once). Clipped to rect unless DT_NOCLIP. With DT_CALCRECT nothing is
  // drawn and rect becomes the box the text would fill. Returns the text's height in pixels.
  int drawText(Sprite* sprite, std::wstring_view text, Rect* rect, unsigned format, Color color);
  // The box the text fills when drawn into rect with format (what DT_CALCRECT gives).
  Rect measure(std::wstring_view text, const Rect& rect, unsigned format);
  // The pen x of every character's leading edge on one line of text, and after the last one
  // (text.size() + 1 values, the first 0): the advances and kerning drawing uses.
  std::vector<int> caretPositions(std::wstring_view text);
  int height() const;      // cell height asked for
  int lineHeight() const;  // distance between lines
  const std::wstring& face() const;
  int weight() const;
  void onDeviceLost() {}
  void onDeviceReset() {}

  struct Impl;

 private:
  explicit Font(std::unique_ptr<Impl> impl);
  friend std::unique_ptr<Font> createFont(std::wstring_view, int, int);
  std::unique_ptr<Impl> impl_;
};
// height: cell height in pixels (negative: character height); weight 100..900 (700 bold).
// Null when the font file cannot be opened.
std::unique_ptr<Font> createFont(std::wstring_view face, int height, int weight);

// Opens these fonts' files on a thread of its own: parsing them at start-up takes as long as
// creating the window. The next createFont waits for that thread and takes the faces it
// opened. Only while no font is in use (the font library is not shared between threads).
struct FontRequest {
  std::wstring face;
  int height = 0;
  int weight = 0;
};
void prefetchFonts(std::vector<FontRequest> fonts);

}  // namespace plat
