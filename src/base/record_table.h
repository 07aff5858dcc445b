#pragma once
// Record tables: each file format is described once, as a table of its fields in file order,
// and the same table drives its reader and its writer, so the two cannot drift and a field is
// added in one line.
//
// Binary records (sByteField): each field has a name and a width; its offset follows from the
// order. Integers are little-endian; a byte array is copied as it stands; a reserved field is
// skipped on reading and written as zeros; a field whose bytes do not map one to one onto a
// member has its own read and write functions.
//
//   const sByteField<sHex> kHexRecord[] = {
//       byteField<&sHex::terrain>("terrain"),
//       byteField<&sHex::weather, 1>("weather"),  // an int member kept in one byte
//       reservedBytes<sHex>("unused", 20),
//   };
//   readRecord(kHexRecord, hex, bytes);  writeRecord(kHexRecord, hex, bytes);
//
// Text records (sCsvColumn): the ';'-separated columns of a row, each with its header, its
// type (how it is parsed and printed: decimal, 0/1, base 16, real, text), an optional clamp
// applied on reading, and for trailing optional columns what a row without them gets. A row
// is read with readCsvRow (every number through the one number parser, an error names file,
// line, column and header) and written with writeCsvRow. A writer that needs more than the
// record (the saved game's mode) gets it as the context W.
//
//   using Col = sCsvColumn<cCountry, sCountryWriteContext>;
//   static const Col kColumns[] = {
//       Col::member<&cCountry::id>(L"ID"),
//       Col::element<&cCountry::colors, 0>(L"Color1", eCsvType::Hex),
//       Col::member<&cCountry::socialUnrest>(L"Social unrest").clamped(0, 100),
//   };
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "base/format.h"
#include "base/load_result.h"
#include "base/number_field.h"

namespace vh {

namespace record_detail {

template <class M>
struct sMemberOf;
template <class C, class T>
struct sMemberOf<T C::*> {
  using Class = C;
  using Type = T;
};

inline uint64_t loadLittleEndian(const uint8_t* p, size_t size) {
  uint64_t v = 0;
  for (size_t i = 0; i < size; ++i) v |= static_cast<uint64_t>(p[i]) << (8 * i);
  return v;
}
inline void storeLittleEndian(uint8_t* p, size_t size, uint64_t v) {
  for (size_t i = 0; i < size; ++i) p[i] = static_cast<uint8_t>((v >> (8 * i)) & 0xFF);
}

}  // namespace record_detail

// ---- Binary records ----

template <class R>
struct sByteField {
  const char* name;
  size_t size;                        // bytes in the record
  void (*read)(R&, const uint8_t*);   // null: reserved
  void (*write)(const R&, uint8_t*);  // null: reserved, written as zeros
};

// A member of integer type (stored in Width bytes, by default its own size) or a byte array.
template <auto Member, size_t Width = 0>
constexpr auto byteField(const char* name) {
  using Info = record_detail::sMemberOf<decltype(Member)>;
  using R = typename Info::Class;
  using T = typename Info::Type;
  if constexpr (std::is_array_v<T>) {
    static_assert(std::is_same_v<std::remove_extent_t<T>, uint8_t> && Width == 0, "byte arrays only");
    return sByteField<R>{name, sizeof(T),
                         [](R& r, const uint8_t* p) { std::memcpy(r.*Member, p, sizeof(T)); },
                         [](const R& r, uint8_t* p) { std::memcpy(p, r.*Member, sizeof(T)); }};
  } else {
    static_assert(std::is_integral_v<T>, "integer members only");
    constexpr size_t width = Width == 0 ? sizeof(T) : Width;
    static_assert(width <= 8);
    return sByteField<R>{
        name, width,
        [](R& r, const uint8_t* p) { r.*Member = static_cast<T>(record_detail::loadLittleEndian(p, width)); },
        [](const R& r, uint8_t* p) {
          record_detail::storeLittleEndian(p, width, static_cast<uint64_t>(r.*Member));
        }};
  }
}

template <class R>
constexpr sByteField<R> reservedBytes(const char* name, size_t size) {
  return sByteField<R>{name, size, nullptr, nullptr};
}

template <class R, size_t N>
constexpr size_t recordSize(const sByteField<R> (&fields)[N]) {
  size_t n = 0;
  for (const sByteField<R>& f : fields) n += f.size;
  return n;
}

template <class R, size_t N>
void readRecord(const sByteField<R> (&fields)[N], R& record, const uint8_t* bytes) {
  for (const sByteField<R>& f : fields) {
    if (f.read) f.read(record, bytes);
    bytes += f.size;
  }
}

// Writes the whole record: reserved bytes become zeros.
template <class R, size_t N>
void writeRecord(const sByteField<R> (&fields)[N], const R& record, uint8_t* bytes) {
  for (const sByteField<R>& f : fields) {
    if (f.write)
      f.write(record, bytes);
    else
      std::memset(bytes, 0, f.size);
    bytes += f.size;
  }
}

// ---- Text records ----

enum class eCsvType : uint8_t {
  Int,   // decimal, written "%i"
  Bool,  // decimal, not 0 = true, written 0 or 1
  Hex,   // base 16, written "%X"
  Real,  // written with the column's format, "%f" unless it says otherwise
  Text,  // as it stands
};

// One column's value between the file and the record; the type says which member holds it.
struct sCsvValue {
  long long integer = 0;
  double real = 0.0;
  std::wstring text;
};

struct sNoWriteContext {};

// A real column printed with six decimals, or with as many more as it takes to read back the
// very value held (a running total saved and loaded again must not drift).
inline constexpr wchar_t kExactReal[] = L"%f exact";
std::wstring exactRealText(double value);

template <class R, class W = sNoWriteContext>
struct sCsvColumn {
  using SetFn = void (*)(R&, const sCsvValue&);
  using GetFn = sCsvValue (*)(const R&, const W&);
  using HasValueFn = bool (*)(const R&, const W&);

  const wchar_t* name = L"";
  eCsvType type = eCsvType::Int;
  SetFn set = nullptr;
  GetFn get = nullptr;
  const wchar_t* realFormat = L"%f";
  double low = -std::numeric_limits<double>::infinity();  // the clamp on reading
  double high = std::numeric_limits<double>::infinity();
  bool optional = false;       // a trailing column that rows may leave out
  bool refuseOutside = false;  // a number outside low..high refuses the row instead of being clamped
  // The largest magnitude the member holds (a float's for a float member): a real beyond it is
  // out of range, never an infinity that the writer could not write back.
  double largest = std::numeric_limits<double>::max();
  size_t maxLength = 0;  // text: longer texts are cut to this many characters on reading (0: no limit)
  HasValueFn hasValue = nullptr;  // null: every record writes the field; else only where it says so

  // A member: int, bool, float, double, uint32_t (give Hex) or std::wstring.
  template <auto Member>
  static sCsvColumn member(
      const wchar_t* name,
      eCsvType type = typeOf<typename record_detail::sMemberOf<decltype(Member)>::Type>()) {
    using T = typename record_detail::sMemberOf<decltype(Member)>::Type;
    sCsvColumn c{name, type, [](R& r, const sCsvValue& v) { assign<T>(r.*Member, v); },
                 [](const R& r, const W&) { return valueOf<T>(r.*Member); }};
    c.largest = largestOf<T>();
    return c;
  }
  // Element I of an array member (C array or std::array).
  template <auto Member, size_t I>
  static sCsvColumn element(
      const wchar_t* name,
      eCsvType type = typeOf<std::remove_cvref_t<decltype((std::declval<R&>().*Member)[0])>>()) {
    using T = std::remove_cvref_t<decltype((std::declval<R&>().*Member)[0])>;
    sCsvColumn c{name, type, [](R& r, const sCsvValue& v) { assign<T>((r.*Member)[I], v); },
                 [](const R& r, const W&) { return valueOf<T>((r.*Member)[I]); }};
    c.largest = largestOf<T>();
    return c;
  }
  // A column with its own functions (a setter with side effects, a saved form that differs).
  static sCsvColumn custom(const wchar_t* name, eCsvType type, SetFn set, GetFn get) {
    return {name, type, set, get};
  }

  sCsvColumn clamped(double lowest, double highest) const {
    sCsvColumn c = *this;
    c.low = lowest;
    c.high = highest;
    return c;
  }
  sCsvColumn printedAs(const wchar_t* format) const {
    sCsvColumn c = *this;
    c.realFormat = format;
    return c;
  }
  // Values outside lowest..highest refuse the row, naming file, line and column.
  sCsvColumn only(double lowest, double highest) const {
    sCsvColumn c = clamped(lowest, highest);
    c.refuseOutside = true;
    return c;
  }
  sCsvColumn cutTo(size_t length) const {
    sCsvColumn c = *this;
    c.maxLength = length;
    return c;
  }
  sCsvColumn leftOutAllowed() const {
    sCsvColumn c = *this;
    c.optional = true;
    return c;
  }
  // A trailing optional column that only some records fill: the others write an empty field,
  // which reads as left out. A reader that joins runs of ';' drops the empty field, so the
  // column must stay the last of such a file.
  sCsvColumn leftEmptyUnless(HasValueFn has) const {
    sCsvColumn c = leftOutAllowed();
    c.hasValue = has;
    return c;
  }

  template <class T>
  static constexpr eCsvType typeOf() {
    if constexpr (std::is_same_v<T, bool>)
      return eCsvType::Bool;
    else if constexpr (std::is_floating_point_v<T>)
      return eCsvType::Real;
    else if constexpr (std::is_same_v<T, std::wstring>)
      return eCsvType::Text;
    else
      return eCsvType::Int;
  }
  template <class T>
  static constexpr double largestOf() {
    if constexpr (std::is_same_v<T, float>)
      return static_cast<double>(std::numeric_limits<float>::max());
    else
      return std::numeric_limits<double>::max();
  }
  template <class T>
  static void assign(T& to, const sCsvValue& v) {
    if constexpr (std::is_same_v<T, bool>)
      to = v.integer != 0;
    else if constexpr (std::is_floating_point_v<T>)
      to = static_cast<T>(v.real);
    else if constexpr (std::is_same_v<T, std::wstring>)
      to = v.text;
    else
      to = static_cast<T>(v.integer);
  }
  template <class T>
  static sCsvValue valueOf(const T& from) {
    sCsvValue v;
    if constexpr (std::is_floating_point_v<T>)
      v.real = static_cast<double>(from);
    else if constexpr (std::is_same_v<T, std::wstring>)
      v.text = from;
    else
      v.integer = static_cast<long long>(from);
    return v;
  }
};

// The columns a row must have: all but the trailing optional ones.
template <class R, class W>
size_t requiredColumns(std::span<const sCsvColumn<R, W>> columns) {
  size_t n = columns.size();
  while (n > 0 && columns[n - 1].optional) --n;
  return n;
}

// "#" and the headers joined by ';': a file's column line.
template <class R, class W>
std::wstring csvHeaderLine(std::span<const sCsvColumn<R, W>> columns) {
  std::wstring out = L"#";
  for (size_t i = 0; i < columns.size(); ++i) {
    if (i) out += L';';
    out += columns[i].name;
  }
  return out;
}

// Parses one field by its column's type and clamp.
sLoadResult parseCsvValue(eCsvType type, double low, double high, std::wstring_view field,
                          const sFieldPlace& place, sCsvValue& out);

// Reads fields[0..] into the record, column by column (further fields are ignored; a left-out
// or empty optional column leaves its member alone). A field that does not parse stops the row
// with an error naming the file, line, column and header; the columns before it are already set.
template <class R, class W>
sLoadResult readCsvRow(std::span<const sCsvColumn<R, W>> columns, const std::vector<std::wstring>& fields,
                       R& record, std::wstring_view file, int line) {
  if (fields.size() < requiredColumns(columns))
    return sLoadResult::malformed(wformat(L"ERROR: %s line %i: %i fields where %i are needed",
                                          std::wstring(file), line, static_cast<int>(fields.size()),
                                          static_cast<int>(requiredColumns(columns))));
  sCsvValue value;
  for (size_t i = 0; i < columns.size() && i < fields.size(); ++i) {
    const sCsvColumn<R, W>& c = columns[i];
    if (c.optional && fields[i].empty()) continue;
    sFieldPlace place{file, line, static_cast<int>(i) + 1, c.name};
    sLoadResult r = c.refuseOutside
                        ? parseCsvValue(c.type, -std::numeric_limits<double>::infinity(),
                                        std::numeric_limits<double>::infinity(), fields[i], place, value)
                        : parseCsvValue(c.type, c.low, c.high, fields[i], place, value);
    if (!r) return r;
    if (c.type == eCsvType::Real && std::abs(value.real) > c.largest)
      return sLoadResult::malformed(numberErrorText(eNumberError::OutOfRange, fields[i], place));
    if (c.refuseOutside) {
      double v = c.type == eCsvType::Real ? value.real : static_cast<double>(value.integer);
      if (v < c.low || v > c.high)
        return sLoadResult::malformed(wformat(
            L"ERROR: %s line %i, column %i (%s): \"%s\" is outside %i to %i", std::wstring(file), line,
            static_cast<int>(i) + 1, c.name, fields[i], static_cast<int>(c.low), static_cast<int>(c.high)));
    }
    if (c.maxLength && value.text.size() > c.maxLength) value.text.resize(c.maxLength);
    c.set(record, value);
  }
  return sLoadResult::success();
}

// A list held in one text field: its items separated by spaces (an empty list is written "-",
// which is no item of a list of numbers).
std::vector<std::wstring> listFieldItems(std::wstring_view text);

// Every column's text followed by ';'. A text never breaks its row: ';', CR and LF become
// spaces, and an empty text is written as "-" so that the field is not dropped on reading.
std::wstring csvFieldText(eCsvType type, const wchar_t* realFormat, const sCsvValue& value);
// The same text appended to out.
void appendCsvField(std::wstring& out, eCsvType type, const wchar_t* realFormat, const sCsvValue& value);
// The same text appended to out as the code page's bytes (toCp1252 of it).
void appendCsvField(std::string& out, eCsvType type, const wchar_t* realFormat, const sCsvValue& value);

template <class R, class W>
std::wstring writeCsvRow(std::span<const sCsvColumn<R, W>> columns, const R& record, const W& context = W{}) {
  std::wstring out;
  out.reserve(8 * columns.size());  // most fields are short numbers: one allocation a row
  for (const sCsvColumn<R, W>& c : columns) {
    if (!c.hasValue || c.hasValue(record, context))
      appendCsvField(out, c.type, c.realFormat, c.get(record, context));
    out += L';';
  }
  return out;
}

// writeCsvRow's row appended to out as the code page's bytes: the long files of a save are put
// down without a wide copy of them to convert.
template <class R, class W>
void appendCsvRow(std::string& out, std::span<const sCsvColumn<R, W>> columns, const R& record,
                  const W& context = W{}) {
  for (const sCsvColumn<R, W>& c : columns) {
    if (!c.hasValue || c.hasValue(record, context))
      appendCsvField(out, c.type, c.realFormat, c.get(record, context));
    out += ';';
  }
}

// The same row on a line of its own, after what out holds.
template <class R, class W>
void appendCsvRowLine(std::string& out, std::span<const sCsvColumn<R, W>> columns, const R& record,
                      const W& context = W{}) {
  out += "\r\n";
  appendCsvRow(out, columns, record, context);
}

// Every column's text joined by ';', without a trailing one.
template <class R, class W>
std::wstring writeCsvRowJoined(std::span<const sCsvColumn<R, W>> columns, const R& record,
                               const W& context = W{}) {
  std::wstring out = writeCsvRow(columns, record, context);
  if (!out.empty()) out.pop_back();
  return out;
}

// A name made safe for a ';' row: ';', CR and LF become spaces; empty becomes "-".
std::wstring rowSafeText(std::wstring_view text);
// The same text appended to out.
void appendRowSafeText(std::wstring& out, std::wstring_view text);

}  // namespace vh
