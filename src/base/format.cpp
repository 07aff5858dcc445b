#include "base/format.h"

#include <link.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <utility>

#include "base/text.h"

namespace vh {

namespace {

// printf's flags, as bits: their order and repetition do not change what printf makes of them.
enum eFlag : unsigned { kMinus = 1, kPlus = 2, kSpace = 4, kZero = 8, kHash = 16 };

struct Spec {
  unsigned flags = 0;
  int width = -1;
  int precision = -1;
  bool longMod = false;   // l, ll, I64
  bool shortMod = false;  // h
  wchar_t conv = 0;
};

// Where the formatter appends: wide characters, or the same text as UTF-16LE bytes (the log's
// lines, which reach the file in that form and so skip a wide copy and a second pass).
struct WideOut {
  std::wstring& s;
  void text(std::wstring_view t) { s.append(t); }
  void fill(size_t n, wchar_t c) { s.append(n, c); }
  void put(wchar_t c) { s += c; }
  // Bytes taken as Latin-1 characters: a narrow %s, printf's and to_chars's digits.
  void narrow(std::string_view t) {
    for (char ch : t) s += static_cast<wchar_t>(static_cast<unsigned char>(ch));
  }
};

// Written straight into the bytes' room: a log line is a dozen small pieces.
struct Utf16Out {
  cUtf16Bytes& s;
  void text(std::wstring_view t) { appendUtf16le(s, t); }
  void fill(size_t n, wchar_t c) {
    if (static_cast<uint32_t>(c) > 0xFFFF) {  // a pair: spelt by the one appendUtf16le
      for (size_t k = 0; k < n; ++k) appendUtf16le(s, std::wstring_view(&c, 1));
      return;
    }
    char* o = s.extend(2 * n);
    for (size_t k = 0; k < n; ++k) {
      o[2 * k] = static_cast<char>(c & 0xFF);
      o[2 * k + 1] = static_cast<char>((c >> 8) & 0xFF);
    }
  }
  void put(wchar_t c) { fill(1, c); }
  void narrow(std::string_view t) {
    char* o = s.extend(2 * t.size());
    for (char ch : t) {
      *o++ = ch;
      *o++ = 0;
    }
  }
};

unsigned flagOf(wchar_t c) {
  switch (c) {
    case L'-':
      return kMinus;
    case L'+':
      return kPlus;
    case L' ':
      return kSpace;
    case L'0':
      return kZero;
    case L'#':
      return kHash;
    default:
      return 0;
  }
}

bool leftAligned(const Spec& sp) { return (sp.flags & kMinus) != 0; }

template <class Out>
void pad(Out& out, std::wstring_view body, const Spec& sp) {
  bool left = leftAligned(sp);
  size_t w = sp.width > 0 ? static_cast<size_t>(sp.width) : 0;
  if (!left && body.size() < w) out.fill(w - body.size(), L' ');
  out.text(body);
  if (left && body.size() < w) out.fill(w - body.size(), L' ');
}

// A %s argument, cut to its precision and padded, appended without a copy of its own: a log
// line per unit names its unit and city, and a string made for each cost more than the line.
template <class Out>
void appendText(Out& out, const FmtArg* a, const Spec& sp) {
  const bool wide = a && a->kind == FmtArg::WStr;
  size_t size = !a ? 0 : wide ? a->ws.size() : a->kind == FmtArg::Str ? a->s.size() : 0;
  if (sp.precision >= 0 && size > static_cast<size_t>(sp.precision)) size = static_cast<size_t>(sp.precision);
  const bool left = leftAligned(sp);
  const size_t w = sp.width > 0 ? static_cast<size_t>(sp.width) : 0;
  if (!left && size < w) out.fill(w - size, L' ');
  if (wide)
    out.text(a->ws.substr(0, size));
  else if (size > 0)
    out.narrow(a->s.substr(0, size));
  if (left && size < w) out.fill(w - size, L' ');
}

std::string narrowSpec(const Spec& sp, const char* length, char conv) {
  std::string f(1, '%');
  for (const auto& [bit, ch] :
       {std::pair{kMinus, '-'}, {kPlus, '+'}, {kSpace, ' '}, {kZero, '0'}, {kHash, '#'}})
    if (sp.flags & bit) f += ch;
  if (sp.width >= 0) f += std::to_string(sp.width);
  if (sp.precision >= 0) {
    f += '.';
    f += std::to_string(sp.precision);
  }
  f += length;
  f += conv;
  return f;
}

template <class Out>
void appendNarrowFormatted(Out& out, const std::string& f, auto value) {
  char buf[512];
  int n = std::snprintf(buf, sizeof buf, f.c_str(), value);
  if (n < 0) return;
  if (static_cast<size_t>(n) < sizeof buf) {
    out.narrow(std::string_view(buf, static_cast<size_t>(n)));
    return;
  }
  std::string big(static_cast<size_t>(n) + 1, '\0');
  std::snprintf(big.data(), big.size(), f.c_str(), value);
  out.narrow(std::string_view(big.data(), static_cast<size_t>(n)));
}

// The common conversions (no flags but '-' or '0', no precision for integers) written straight
// from std::to_chars, which gives printf's digits: the log formats a number per unit and a
// printf call with its format text built first cost more than the rest of the line.
bool plainFlags(const Spec& sp) { return sp.flags == 0 || sp.flags == kMinus || sp.flags == kZero; }

template <class Out>
void appendPadded(Out& out, const char* first, const char* last, const Spec& sp) {
  const size_t n = static_cast<size_t>(last - first);
  const size_t w = sp.width > 0 ? static_cast<size_t>(sp.width) : 0;
  const size_t fill = n < w ? w - n : 0;
  if (fill > 0 && sp.flags == 0) out.fill(fill, L' ');
  if (fill > 0 && sp.flags == kZero) {
    if (first != last && *first == '-') out.put(static_cast<wchar_t>(*first++));
    out.fill(fill, L'0');
  }
  out.narrow(std::string_view(first, static_cast<size_t>(last - first)));
  if (fill > 0 && sp.flags == kMinus) out.fill(fill, L' ');
}

template <class Out>
bool appendFastInteger(Out& out, const Spec& sp, long long value) {
  if (sp.precision >= 0 || !plainFlags(sp)) return false;
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, value);
  appendPadded(out, buf, r.ptr, sp);
  return true;
}

template <class Out>
bool appendFastUnsigned(Out& out, const Spec& sp, unsigned long long value) {
  if (sp.precision >= 0 || !plainFlags(sp)) return false;
  int base = 10;
  if (sp.conv == L'x' || sp.conv == L'X') base = 16;
  if (sp.conv == L'o') base = 8;
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, value, base);
  if (sp.conv == L'X')
    for (char* p = buf; p != r.ptr; ++p)
      if (*p >= 'a' && *p <= 'f') *p = static_cast<char>(*p - 'a' + 'A');
  appendPadded(out, buf, r.ptr, sp);
  return true;
}

// %.Nf of a finite value below 1e9 with N up to 9, worked out from the value's bits: the value
// is m * 2^-shift exactly, so m * 10^N shifted right by shift, rounded to the nearest with exact
// halves to even, is the number printf and std::to_chars write (both round the exact value so)
// for a fraction of to_chars's work: the log writes two such numbers a unit in every war turn.
// False, with nothing written, for any other value or precision.
bool fixedDigits(double value, int precision, char* buf, char*& end) {
  static constexpr uint64_t kPow10[] = {1,      10,      100,      1000,      10000,
                                        100000, 1000000, 10000000, 100000000, 1000000000};
  if (precision < 0 || precision > 9 || !(std::fabs(value) < 1e9)) return false;
  const auto bits = std::bit_cast<uint64_t>(value);
  const int exponent = static_cast<int>((bits >> 52) & 0x7FF);
  uint64_t mantissa = bits & ((1ull << 52) - 1);
  int shift = 1074;  // a subnormal value
  if (exponent != 0) {
    mantissa |= 1ull << 52;
    shift = 1075 - exponent;  // at least 23 below 1e9
  }
  const uint64_t scale = kPow10[precision];
  uint64_t q = 0;  // the value times 10^N, rounded
  // Past 127 the product (below 2^83) is less than half a unit: it rounds to 0.
  if (shift < 128) {
    const unsigned __int128 n = static_cast<unsigned __int128>(mantissa) * scale;
    q = static_cast<uint64_t>(n >> shift);
    const unsigned __int128 rest = n - (static_cast<unsigned __int128>(q) << shift);
    const unsigned __int128 half = static_cast<unsigned __int128>(1) << (shift - 1);
    if (rest > half || (rest == half && (q & 1) != 0)) ++q;
  }
  char* o = buf;
  if ((bits >> 63) != 0) *o++ = '-';  // -0.0 and negatives that round to 0 keep their sign
  o = std::to_chars(o, o + 24, q / scale).ptr;
  if (precision > 0) {
    *o++ = '.';
    uint64_t fraction = q % scale;
    for (int k = precision - 1; k >= 0; --k) {
      o[k] = static_cast<char>('0' + fraction % 10);
      fraction /= 10;
    }
    o += precision;
  }
  end = o;
  return true;
}

template <class Out>
bool appendFastDouble(Out& out, const Spec& sp, double value) {
  // Infinities and NaNs keep printf's spelling and padding.
  if (!plainFlags(sp) || sp.precision > 60 || !std::isfinite(value)) return false;
  std::chars_format style;
  switch (sp.conv) {
    case L'f':
      style = std::chars_format::fixed;
      break;
    case L'e':
      style = std::chars_format::scientific;
      break;
    case L'g':
      style = std::chars_format::general;
      break;
    default:
      return false;  // F, E, G: printf's upper case, inf and nan spelt its way
  }
  const int precision = sp.precision >= 0 ? sp.precision : 6;
  char buf[400];
  char* end = nullptr;
  if (style == std::chars_format::fixed && fixedDigits(value, precision, buf, end)) {
    appendPadded(out, buf, end, sp);
    return true;
  }
  const auto r = std::to_chars(buf, buf + sizeof buf, value, style, precision);
  if (r.ec != std::errc()) return false;
  appendPadded(out, buf, r.ptr, sp);
  return true;
}

// A floating conversion (f, F, e, E, g, G) of value.
template <class Out>
void appendDouble(Out& out, const Spec& sp, double value) {
  if (!appendFastDouble(out, sp, value))
    appendNarrowFormatted(out, narrowSpec(sp, "", static_cast<char>(sp.conv)), value);
}

long long asInt(const FmtArg& a) {
  switch (a.kind) {
    case FmtArg::Int:
      return a.i;
    case FmtArg::UInt:
      return static_cast<long long>(a.u);
    case FmtArg::Double:
      return static_cast<long long>(a.d);
    default:
      return 0;
  }
}

double asDouble(const FmtArg& a) {
  switch (a.kind) {
    case FmtArg::Int:
      return static_cast<double>(a.i);
    case FmtArg::UInt:
      return static_cast<double>(a.u);
    case FmtArg::Double:
      return a.d;
    default:
      return 0;
  }
}

// Reads the flags, width, precision and length of a conversion from j (just past its '%') into
// sp, and gives back where its conversion character is (fmt.size() for a lone '%'). star: a '*'
// width or precision, which no argument gives here; clamped: a width or precision above 4096,
// cut to that.
size_t readSpec(std::wstring_view fmt, size_t j, Spec& sp, bool& star, bool& clamped) {
  while (j < fmt.size() && flagOf(fmt[j]) != 0) sp.flags |= flagOf(fmt[j++]);
  if (j < fmt.size() && fmt[j] == L'*') {
    star = true;
    ++j;
  }
  while (j < fmt.size() && fmt[j] >= L'0' && fmt[j] <= L'9') {
    sp.width = (sp.width < 0 ? 0 : sp.width) * 10 + (fmt[j++] - L'0');
    if (sp.width > 4096) {
      clamped = true;
      sp.width = 4096;
    }
  }
  if (j < fmt.size() && fmt[j] == L'.') {
    ++j;
    sp.precision = 0;
    if (j < fmt.size() && fmt[j] == L'*') {
      star = true;
      ++j;
    }
    while (j < fmt.size() && fmt[j] >= L'0' && fmt[j] <= L'9') {
      sp.precision = sp.precision * 10 + (fmt[j++] - L'0');
      if (sp.precision > 4096) {
        clamped = true;
        sp.precision = 4096;
      }
    }
  }
  while (j < fmt.size()) {
    if (fmt[j] == L'l' || fmt[j] == L'L') {
      sp.longMod = true;
      ++j;
    } else if (fmt[j] == L'h') {
      sp.shortMod = true;
      ++j;
    } else if (fmt[j] == L'I' && fmt.substr(j, 3) == L"I64") {
      sp.longMod = true;
      j += 3;
    } else
      break;
  }
  return j;
}

template <class Out>
bool formatTo(Out& out, std::wstring_view fmt, const FmtArg* args, size_t count, bool checked) {
  size_t next = 0;
  bool ok = true;
  for (size_t i = 0; i < fmt.size(); ++i) {
    if (fmt[i] != L'%') {
      // The text up to the next conversion in one piece: log lines are mostly such text.
      const size_t end = std::min(fmt.find(L'%', i), fmt.size());
      out.text(fmt.substr(i, end - i));
      i = end - 1;
      continue;
    }
    if (i + 1 < fmt.size() && fmt[i + 1] == L'%') {
      out.put(L'%');
      ++i;
      continue;
    }
    Spec sp;
    bool star = false, clamped = false;
    const size_t j = readSpec(fmt, i + 1, sp, star, clamped);
    if (checked && (star || clamped)) return false;
    if (star) ok = false;
    if (j >= fmt.size()) {  // a lone '%' at the end
      if (checked) return false;
      out.text(fmt.substr(i));
      break;
    }
    sp.conv = fmt[j];
    i = j;
    if (sp.conv == L'n') {
      if (checked) return false;
      continue;
    }

    const FmtArg* a = next < count ? &args[next] : nullptr;
    auto take = [&](bool matches) {
      if (!a || !matches) ok = false;
      ++next;
    };
    switch (sp.conv) {
      case L'd':
      case L'i': {
        take(a && (a->kind == FmtArg::Int || a->kind == FmtArg::UInt));
        if (checked && !ok) return false;
        const long long v = a ? asInt(*a) : 0LL;
        if (!appendFastInteger(out, sp, v)) appendNarrowFormatted(out, narrowSpec(sp, "ll", 'd'), v);
        break;
      }
      case L'u':
      case L'x':
      case L'X':
      case L'o': {
        take(a && (a->kind == FmtArg::Int || a->kind == FmtArg::UInt));
        if (checked && !ok) return false;
        unsigned long long v = a ? static_cast<unsigned long long>(asInt(*a)) : 0;
        if (a && a->kind == FmtArg::Int && !sp.longMod) v &= 0xFFFFFFFFull;  // a 32-bit int as unsigned
        if (!appendFastUnsigned(out, sp, v))
          appendNarrowFormatted(out, narrowSpec(sp, "ll", static_cast<char>(sp.conv)), v);
        break;
      }
      case L'f':
      case L'F':
      case L'e':
      case L'E':
      case L'g':
      case L'G': {
        take(a && a->kind == FmtArg::Double);
        if (checked && !ok) return false;
        appendDouble(out, sp, a ? asDouble(*a) : 0.0);
        break;
      }
      case L'c':
      case L'C': {
        take(a && (a->kind == FmtArg::Int || a->kind == FmtArg::UInt));
        if (checked && !ok) return false;
        wchar_t ch = a ? static_cast<wchar_t>(asInt(*a)) : L'?';
        pad(out, std::wstring_view(&ch, 1), sp);
        break;
      }
      case L's':
      case L'S': {
        bool wide = (sp.conv == L's') ? !sp.shortMod : sp.longMod;
        bool isText = a && (a->kind == FmtArg::WStr || a->kind == FmtArg::Str);
        // A wide %s given a narrow text (or the reverse) is still a text: accepted in code
        // formats, refused in data formats only when it is not a text at all.
        take(isText);
        if (checked && !ok) return false;
        (void)wide;
        appendText(out, a, sp);
        break;
      }
      case L'p': {
        take(a && a->kind == FmtArg::Ptr);
        if (checked && !ok) return false;
        appendNarrowFormatted(out, std::string("%p"), a ? a->p : nullptr);
        break;
      }
      default:
        if (checked) return false;
        ok = false;
        out.put(L'%');
        out.put(sp.conv);
        break;
    }
  }
  // Unused arguments are allowed, as printf allows them: a translation may leave a value out.
  return ok;
}

}  // namespace

bool formatInto(std::wstring& out, std::wstring_view fmt, const FmtArg* args, size_t count, bool checked) {
  WideOut o{out};
  return formatTo(o, fmt, args, count, checked);
}

void cUtf16Bytes::grow(size_t need) {
  const size_t capacity = std::max(need, 2 * capacity_ + 256);
  auto bigger = std::make_unique<char[]>(capacity);
  if (size_ > 0) std::memcpy(bigger.get(), data_.get(), size_);
  data_ = std::move(bigger);
  capacity_ = capacity;
}

namespace {
#if defined(__SSE2__)
// Characters k to k + 7 as their low halves, and their bits or-ed into highs.
inline void lowHalvesOfEight(const wchar_t* in, char* o, size_t k, __m128i& highs) {
  const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + k));
  const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + k + 4));
  highs = _mm_or_si128(highs, _mm_or_si128(a, b));
  // Sign-extended from the low half, so the saturating pack keeps every half as it is.
  const __m128i lowA = _mm_srai_epi32(_mm_slli_epi32(a, 16), 16);
  const __m128i lowB = _mm_srai_epi32(_mm_slli_epi32(b, 16), 16);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 2 * k), _mm_packs_epi32(lowA, lowB));
}
#endif
}  // namespace

void appendUtf16le(cUtf16Bytes& out, std::wstring_view text) {
  // Below U+10000 (nearly every text) a character is its low two bytes, stored straight into the
  // room at the end; anything else is spelt by the one appendUtf16le. Most texts are a name or a
  // number of a few characters: eight at a time, the last eight overlapping those before, costs
  // less than a loop's set-up for a longer text.
  static_assert(std::endian::native == std::endian::little, "UTF-16LE is the low halves");
  const size_t n = text.size();
  const wchar_t* in = text.data();
  char* o = out.extend(2 * n);
  bool beyondBmp = false;
#if defined(__SSE2__)
  if (n >= 8) {
    __m128i highs = _mm_setzero_si128();
    size_t k = 0;
    for (; k + 8 <= n; k += 8) lowHalvesOfEight(in, o, k, highs);
    if (k < n) lowHalvesOfEight(in, o, n - 8, highs);
    const __m128i upper = _mm_srli_epi32(highs, 16);
    beyondBmp = _mm_movemask_epi8(_mm_cmpeq_epi32(upper, _mm_setzero_si128())) != 0xFFFF;
  } else
#endif
  {
    uint32_t high = 0;
    for (size_t k = 0; k < n; ++k) {
      const auto c = static_cast<uint32_t>(in[k]);  // NOLINT(bugprone-signed-char-misuse): wchar_t is 32-bit
      const auto unit = static_cast<uint16_t>(c);
      std::memcpy(o + 2 * k, &unit, 2);
      high |= c;
    }
    beyondBmp = high > 0xFFFF;
  }
  if (!beyondBmp) return;
  out.shrink(2 * n);
  std::string bytes;
  appendUtf16le(bytes, text);
  std::memcpy(out.extend(bytes.size()), bytes.data(), bytes.size());
}

namespace {
// The argument of a plain conversion (%s given a text, %d or %i given an integer, %f given a real
// number); false, with nothing written, for any other.
bool appendPlainArg(Utf16Out& o, const sParsedFormat::sPart& part, const FmtArg* a) {
  if (!a) return false;
  const wchar_t conv = part.conv;
  if (conv == L's' && a->kind == FmtArg::WStr) {
    o.text(a->ws);
  } else if (conv == L's' && a->kind == FmtArg::Str) {
    o.narrow(a->s);
  } else if ((conv == L'd' || conv == L'i') && (a->kind == FmtArg::Int || a->kind == FmtArg::UInt)) {
    char digits[24];
    const auto r = std::to_chars(digits, digits + sizeof digits, asInt(*a));
    o.narrow(std::string_view(digits, static_cast<size_t>(r.ptr - digits)));
  } else if (conv == L'f' && a->kind == FmtArg::Double) {
    Spec sp;
    sp.flags = part.flags;
    sp.width = part.width;
    sp.precision = part.precision;
    sp.conv = conv;
    appendDouble(o, sp, a->d);
  } else {
    return false;
  }
  return true;
}

// The formats of nearly every log line: text, %s given a text, %d or %i given an integer, and %%.
// Such a format is done here without the general parsing of each conversion; false, with out
// as it was, for any other, which the general formatter then does.
bool formatPlainUtf16le(cUtf16Bytes& out, std::wstring_view fmt, const FmtArg* args, size_t count) {
  const size_t before = out.size();
  Utf16Out o{out};
  size_t next = 0;
  for (size_t i = 0; i < fmt.size();) {
    if (fmt[i] != L'%') {
      const size_t end = std::min(fmt.find(L'%', i), fmt.size());
      appendUtf16le(out, fmt.substr(i, end - i));
      i = end;
      continue;
    }
    const wchar_t conv = i + 1 < fmt.size() ? fmt[i + 1] : L'\0';
    i += 2;
    if (conv == L'%') {
      o.put(L'%');
      continue;
    }
    if (!appendPlainArg(o, {0, conv}, next < count ? &args[next++] : nullptr)) {
      out.shrink(out.size() - before);
      return false;
    }
  }
  return true;
}
}  // namespace

bool formatIntoUtf16le(cUtf16Bytes& out, std::wstring_view fmt, const FmtArg* args, size_t count,
                       bool checked) {
  if (!checked && formatPlainUtf16le(out, fmt, args, count)) return true;
  Utf16Out o{out};
  return formatTo(o, fmt, args, count, checked);
}

sParsedFormat parseFormat(std::wstring_view fmt) {
  sParsedFormat parsed;
  std::wstring text;
  auto endText = [&](sParsedFormat::sPart part) {
    appendUtf16le(parsed.text, text);
    text.clear();
    part.textEnd = static_cast<uint32_t>(parsed.text.size());
    parsed.parts.push_back(part);
  };
  for (size_t i = 0; i < fmt.size(); ++i) {
    if (fmt[i] != L'%') {
      text += fmt[i];
      continue;
    }
    if (i + 1 < fmt.size() && fmt[i + 1] == L'%') {
      text += L'%';
      ++i;
      continue;
    }
    Spec sp;
    bool star = false, clamped = false;
    const size_t j = readSpec(fmt, i + 1, sp, star, clamped);
    const wchar_t conv = j < fmt.size() ? fmt[j] : L'\0';
    if (j == i + 1 && (conv == L's' || conv == L'd' || conv == L'i')) {
      endText({0, conv});
    } else if (conv == L'f' && !star && !clamped && !sp.longMod && !sp.shortMod && plainFlags(sp) &&
               sp.precision <= 60) {
      endText({0, conv, static_cast<int16_t>(sp.width), static_cast<int16_t>(sp.precision),
               static_cast<uint8_t>(sp.flags)});
    } else {
      parsed.plain = false;
      return parsed;
    }
    i = j;
  }
  endText({0, L'\0'});
  return parsed;
}

void formatParsedUtf16le(cUtf16Bytes& out, const sParsedFormat& parsed, std::wstring_view fmt,
                         const FmtArg* args, size_t count) {
  if (parsed.plain) {
    const size_t before = out.size();
    Utf16Out o{out};
    uint32_t textStart = 0;
    size_t next = 0;
    for (const sParsedFormat::sPart& part : parsed.parts) {
      const size_t n = part.textEnd - textStart;
      if (n > 0) std::memcpy(out.extend(n), parsed.text.data() + textStart, n);
      textStart = part.textEnd;
      if (part.conv == L'\0') return;
      if (!appendPlainArg(o, part, next < count ? &args[next++] : nullptr)) {
        out.shrink(out.size() - before);  // an argument that does not fit: the general way
        break;
      }
    }
  }
  Utf16Out o{out};
  formatTo(o, fmt, args, count, false);
}

cParsedFormats::cParsedFormats(eKind kind) : kind_(kind) {
  // The program's own segments that are neither written nor run: its literals and constants.
  // The program comes first in the list of loaded objects.
  ::dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data) {
        auto& ranges = *static_cast<std::vector<std::pair<uintptr_t, uintptr_t>>*>(data);
        for (int k = 0; k < info->dlpi_phnum; ++k) {
          const ElfW(Phdr)& segment = info->dlpi_phdr[k];
          if (segment.p_type != PT_LOAD || (segment.p_flags & (PF_W | PF_X)) != 0) continue;
          const uintptr_t begin = info->dlpi_addr + segment.p_vaddr;
          ranges.emplace_back(begin, begin + segment.p_memsz);
        }
        return 1;
      },
      &readOnly_);
}

size_t cParsedFormats::firstSlot(const wchar_t* key) const {
  return (reinterpret_cast<uintptr_t>(key) * 0x9E3779B97F4A7C15ull >> 32) & (slots_.size() - 1);
}

bool cParsedFormats::inReadOnlyData(const wchar_t* text, size_t characters) const {
  const auto begin = reinterpret_cast<uintptr_t>(text);
  const auto end = begin + characters * sizeof(wchar_t);
  return std::any_of(readOnly_.begin(), readOnly_.end(),
                     [&](const auto& r) { return r.first <= begin && end <= r.second; });
}

template <class Match>
const cParsedFormats::sSlot* cParsedFormats::keptSlot(const wchar_t* key, const Match& match) const {
  if (slots_.empty()) return nullptr;
  for (size_t at = firstSlot(key);; at = (at + 1) & (slots_.size() - 1)) {
    const sSlot& slot = slots_[at];
    if (slot.key == key && match(slot)) return &slot;
    if (slot.key == nullptr) return nullptr;
  }
}

size_t cParsedFormats::freeSlot(const wchar_t* key) const {
  size_t at = firstSlot(key);
  while (slots_[at].key != nullptr) at = (at + 1) & (slots_.size() - 1);
  return at;
}

const sParsedFormat* cParsedFormats::find(std::wstring_view fmt) {
  // A kept key was in the read-only data when it was added, and nothing else can ever lie at its
  // address: only a format not kept yet needs the look at the segments.
  if (const sSlot* slot = keptSlot(fmt.data(), [&](const sSlot& s) { return s.size == fmt.size(); }))
    return slot->parsed.get();
  if (!inReadOnlyData(fmt.data(), fmt.size())) return nullptr;
  return add(fmt, false);
}

const sParsedFormat* cParsedFormats::find(const wchar_t* fmt, std::wstring_view& measured) {
  // Text and end both in the read-only data: the same address always starts the same format.
  if (const sSlot* slot = keptSlot(fmt, [](const sSlot& s) { return s.terminated; })) {
    measured = std::wstring_view(fmt, slot->size);
    return slot->parsed.get();
  }
  measured = std::wstring_view(fmt);
  if (!inReadOnlyData(fmt, measured.size() + 1)) return nullptr;
  return add(measured, true);
}

const sParsedFormat* cParsedFormats::add(std::wstring_view fmt, bool terminated) {
  if (2 * (used_ + 1) > slots_.size()) grow();
  const size_t at = freeSlot(fmt.data());
  auto parsed = std::make_unique<sParsedFormat>();
  if (kind_ == kVerbatim) {
    appendUtf16le(parsed->text, fmt);
    parsed->parts.push_back({static_cast<uint32_t>(parsed->text.size()), L'\0'});
  } else {
    *parsed = parseFormat(fmt);
  }
  slots_[at] = {fmt.data(), fmt.size(), terminated, std::move(parsed)};
  ++used_;
  return slots_[at].parsed.get();
}

void cParsedFormats::grow() {
  std::vector<sSlot> old = std::exchange(slots_, std::vector<sSlot>(std::max<size_t>(64, 2 * slots_.size())));
  for (sSlot& slot : old)
    if (slot.key != nullptr) slots_[freeSlot(slot.key)] = std::move(slot);
}

std::wstring excerpt(std::wstring_view text, size_t limit) {
  if (text.size() <= limit) return visibleText(text);
  return visibleText(text.substr(0, limit)) + L"...";
}

namespace {
template <class S>
void appendDecimalTo(S& out, long long value) {
  using C = typename S::value_type;
  if (value >= 0 && value < 10) {  // most of a row's fields
    out += static_cast<C>('0' + value);
    return;
  }
  char digits[24];
  const char* const end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  if constexpr (std::is_same_v<C, char>) {
    out.append(digits, static_cast<size_t>(end - digits));
  } else {
    C wide[24];
    C* to = wide;
    for (const char* c = digits; c != end; ++c) *to++ = static_cast<C>(*c);
    out.append(wide, static_cast<size_t>(to - wide));
  }
}
}  // namespace

void appendDecimal(std::wstring& out, long long value) { appendDecimalTo(out, value); }
void appendDecimal(std::string& out, long long value) { appendDecimalTo(out, value); }

}  // namespace vh
