#pragma once
// The one formatter: formats read as the Windows wide printf reads them (%s a wide string,
// %S a narrow one, %ls/%lS wide, %hs narrow), whatever the platform's printf does.
//
// wformat() is for formats written in the code. Formats that come from data (string-base
// texts, name patterns) go through wformatChecked()/formatDataText(): every conversion is
// checked against its argument, %n and '*' widths are refused, and a mismatch yields nothing
// (or the key) instead of a formatted text.
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace vh {

struct FmtArg {
  enum Kind { Int, UInt, Double, WStr, Str, Ptr } kind;
  long long i = 0;
  unsigned long long u = 0;
  double d = 0;
  std::wstring_view ws;
  std::string_view s;
  const void* p = nullptr;

  template <class T>
  FmtArg(const T& v) : kind(Int) {  // NOLINT: implicit on purpose
    using D = std::decay_t<T>;
    if constexpr (std::is_same_v<D, bool>) {
      kind = Int;
      i = v ? 1 : 0;
    } else if constexpr (std::is_enum_v<D> || std::is_same_v<D, wchar_t>) {
      kind = Int;
      i = static_cast<long long>(v);  // NOLINT(bugprone-signed-char-misuse): wchar_t is 32-bit
    } else if constexpr (std::is_same_v<D, char>) {
      kind = Int;
      i = static_cast<unsigned char>(v);
    } else if constexpr (std::is_integral_v<D> && std::is_signed_v<D>) {
      kind = Int;
      i = v;
    } else if constexpr (std::is_integral_v<D>) {
      kind = UInt;
      u = v;
      i = static_cast<long long>(v);
    } else if constexpr (std::is_floating_point_v<D>) {
      kind = Double;
      d = v;
    } else if constexpr (std::is_same_v<D, std::wstring> || std::is_same_v<D, std::wstring_view>) {
      kind = WStr;
      ws = v;
    } else if constexpr (std::is_same_v<D, std::string> || std::is_same_v<D, std::string_view>) {
      kind = Str;
      s = v;
    } else if constexpr (std::is_same_v<D, const wchar_t*> || std::is_same_v<D, wchar_t*>) {
      kind = WStr;
      if constexpr (std::is_array_v<T>)
        ws = std::wstring_view(v);
      else
        ws = v ? std::wstring_view(v) : std::wstring_view(L"(null)");
    } else if constexpr (std::is_same_v<D, const char*> || std::is_same_v<D, char*>) {
      kind = Str;
      if constexpr (std::is_array_v<T>)
        s = std::string_view(v);
      else
        s = v ? std::string_view(v) : std::string_view("(null)");
    } else if constexpr (std::is_pointer_v<D>) {
      kind = Ptr;
      p = v;
    } else
      static_assert(sizeof(D) == 0, "unsupported format argument");
  }
};

// Formats into out. Returns false when the format does not match its arguments (checked mode)
// or uses a refused conversion; in unchecked mode a mismatched argument is converted as best
// it can be and the text is always produced.
bool formatInto(std::wstring& out, std::wstring_view fmt, const FmtArg* args, size_t count, bool checked);
// An integer appended as "%i" prints it, without a format to read: the plain conversion a save's
// rows hold thousands of.
void appendDecimal(std::wstring& out, long long value);
void appendDecimal(std::string& out, long long value);
// UTF-16LE bytes of a text being formatted, grown by hand: a log line is a dozen small pieces,
// and a few stores append each (a string's append costs more than the piece).
class cUtf16Bytes {
 public:
  cUtf16Bytes() = default;
  ~cUtf16Bytes() = default;
  cUtf16Bytes(const cUtf16Bytes&) = delete;
  cUtf16Bytes& operator=(const cUtf16Bytes&) = delete;
  cUtf16Bytes(cUtf16Bytes&& o) noexcept
      : data_(std::move(o.data_)),
        size_(std::exchange(o.size_, 0)),
        capacity_(std::exchange(o.capacity_, 0)) {}
  cUtf16Bytes& operator=(cUtf16Bytes&& o) noexcept {
    data_ = std::move(o.data_);
    size_ = std::exchange(o.size_, 0);
    capacity_ = std::exchange(o.capacity_, 0);
    return *this;
  }
  void clear() { size_ = 0; }
  bool empty() const { return size_ == 0; }
  size_t capacity() const { return capacity_; }
  void reserve(size_t n) {
    if (n > capacity_) grow(n);
  }
  size_t size() const { return size_; }
  std::string_view view() const { return {data_.get(), size_}; }
  // The last n bytes dropped.
  void shrink(size_t n) { size_ -= n; }
  // The first n bytes dropped, the rest moved to the start.
  void dropFront(size_t n) {
    std::memmove(data_.get(), data_.get() + n, size_ - n);
    size_ -= n;
  }
  // Room for n more bytes at the end, to be written by the caller.
  char* extend(size_t n) {
    if (n > capacity_ - size_) grow(size_ + n);
    char* at = data_.get() + size_;
    size_ += n;
    return at;
  }

 private:
  void grow(size_t need);
  std::unique_ptr<char[]> data_;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

// Appends text as UTF-16LE, as appendUtf16le spells it.
void appendUtf16le(cUtf16Bytes& out, std::wstring_view text);

// The same text appended to out as UTF-16LE bytes, as appendUtf16le spells them (the log's lines).
bool formatIntoUtf16le(cUtf16Bytes& out, std::wstring_view fmt, const FmtArg* args, size_t count,
                       bool checked);

// A format whose conversions are all plain (%s of a text, %d or %i of an integer, and %f of a
// real number with no flags but '-' or '0', any width and a precision up to 60; %% is text), as
// nearly every log line's: its texts as UTF-16LE bytes, each followed by its conversion.
struct sParsedFormat {
  struct sPart {
    uint32_t textEnd = 0;    // where the text before the conversion ends in text
    wchar_t conv = 0;        // 's', 'd', 'i' or 'f'; 0 after the last text
    int16_t width = -1;      // of 'f', -1 none
    int16_t precision = -1;  // of 'f', -1 none (6)
    uint8_t flags = 0;       // of 'f': '-' 1, '0' 8, as the general formatter keeps them
  };
  std::string text;
  std::vector<sPart> parts;
  bool plain = true;  // false: the general formatter formats it
};
sParsedFormat parseFormat(std::wstring_view fmt);
// What formatIntoUtf16le(out, fmt, args, count, false) appends, fmt parsed beforehand.
void formatParsedUtf16le(cUtf16Bytes& out, const sParsedFormat& parsed, std::wstring_view fmt,
                         const FmtArg* args, size_t count);

// The formats written in the code, each parsed once and kept by its address: a literal lies in
// the program's read-only data, which never changes. About 15,000 log lines an impulse come
// from a few dozen formats. A format anywhere else (a string-base text) is not kept.
class cParsedFormats {
 public:
  // What is kept of each: the format parsed, or (kVerbatim) the text itself as UTF-16LE in
  // sParsedFormat::text with no conversion, for lines written as they are.
  enum eKind { kFormats, kVerbatim };
  explicit cParsedFormats(eKind kind = kFormats);
  // The parsed format, or nullptr where fmt is not in the program's read-only data.
  const sParsedFormat* find(std::wstring_view fmt);
  // The same for a zero-terminated format, found by its address alone: a kept one is not
  // measured again. measured is the whole format either way.
  const sParsedFormat* find(const wchar_t* fmt, std::wstring_view& measured);

 private:
  struct sSlot {
    const wchar_t* key = nullptr;
    size_t size = 0;
    bool terminated = false;  // key[size] is the format's end, in the read-only data too
    std::unique_ptr<sParsedFormat> parsed;
  };
  size_t firstSlot(const wchar_t* key) const;
  // The slot kept for key that match accepts, or nullptr.
  template <class Match>
  const sSlot* keptSlot(const wchar_t* key, const Match& match) const;
  size_t freeSlot(const wchar_t* key) const;  // where key goes in the table
  bool inReadOnlyData(const wchar_t* begin, size_t characters) const;
  [[gnu::cold]] const sParsedFormat* add(std::wstring_view fmt, bool terminated);  // a format's first line
  void grow();
  eKind kind_;
  std::vector<std::pair<uintptr_t, uintptr_t>> readOnly_;  // the program's read-only segments
  std::vector<sSlot> slots_;                               // open addressing, at most half full
  size_t used_ = 0;
};

template <class... A>
std::wstring wformat(std::wstring_view fmt, const A&... args) {
  std::wstring out;
  const FmtArg list[] = {FmtArg(args)..., FmtArg(0)};
  formatInto(out, fmt, list, sizeof...(A), false);
  return out;
}

template <class... A>
std::optional<std::wstring> wformatChecked(std::wstring_view fmt, const A&... args) {
  std::wstring out;
  const FmtArg list[] = {FmtArg(args)..., FmtArg(0)};
  if (!formatInto(out, fmt, list, sizeof...(A), true)) return std::nullopt;
  return out;
}

// A data text used as a format: the formatted text, or the key itself when the text's
// conversions do not fit the arguments.
template <class... A>
std::wstring formatDataText(std::wstring_view key, std::wstring_view fmt, const A&... args) {
  auto r = wformatChecked(fmt, args...);
  return r ? std::move(*r) : std::wstring(key);
}

// Outside text (a name from a file or a save) as a message quotes it: at most limit characters,
// "..." marking a cut, so a hostile file's megabytes never reach a log line or a dialog whole,
// and its invisible characters written out as "<U+XXXX>" (visibleText), so none of them can
// break a line or turn the message around.
constexpr size_t kMaxQuotedText = 100;
std::wstring excerpt(std::wstring_view text, size_t limit = kMaxQuotedText);

}  // namespace vh
