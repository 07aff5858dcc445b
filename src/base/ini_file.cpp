#include "base/ini_file.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <unordered_map>

#include "base/format.h"
#include "base/log.h"
#include "base/paths.h"
#include "base/text.h"

namespace vh {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
  return s;
}

// Where the section name of a full key ends: at its first '/', unless there is none or it
// stands first or last, in which case the whole key is the section (npos).
size_t sectionSplit(std::string_view key) {
  size_t slash = key.find('/');
  if (slash == std::string_view::npos || slash == 0 || slash + 1 == key.size()) return std::string_view::npos;
  return slash;
}

}  // namespace

cIniFile::cIniFile(std::wstring_view path) { load(path); }

bool cIniFile::load(std::wstring_view path) {
  entries_.clear();
  autoCreate_ = true;
  loaded = false;
  refusal_ = sLoadResult::success();  // a file that cannot be read is not refused for its text
  fileName = std::wstring(path);
  logLine(L"Loading INI file %s ...", fileName);
  std::optional<std::string> data = readWholeFile(resolvePath(path));
  if (!data) {
    logLine(L"ERROR during opening INI file %s", fileName);
    return false;
  }
  if (!take(parseText(*data))) return false;
  logLine(L"Loaded");
  return true;
}

// A refused file leaves nothing of itself in the store.
bool cIniFile::take(sLoadResult parsed) {
  refusal_ = std::move(parsed);
  loaded = refusal_.ok();
  if (!loaded) {
    entries_.clear();
    logFailure(refusal_);
  }
  return loaded;
}

sLoadResult cIniFile::parseText(std::string_view text) {
  if (sLoadResult r = refuseForeignText(text); !r) return r;
  std::string pending;    // comment lines waiting for the next entry
  std::string prefix;     // "Section/" of the current section
  bool skipping = false;  // inside a refused section
  int lineNumber = 0;
  // The line each section and key was given at: one given again keeps the later value (as INI
  // files are read), and the log names both lines.
  std::unordered_map<std::string, int> givenAt;
  auto noteGiven = [&](const std::string& name, const wchar_t* what) {
    auto [it, fresh] = givenAt.emplace(name, lineNumber);
    if (!fresh)
      logLine(L"WARNING: INI file %s, line %i: the %s \"%s\" was given at line %i too; the later one holds",
              fileName, lineNumber, what, fromCp1252(name), it->second);
    it->second = lineNumber;
  };
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = trim(text.substr(pos, end - pos));
    pos = end + 1;
    ++lineNumber;
    if (line.empty()) continue;
    auto refuse = [&](const wchar_t* what, size_t bytes, size_t most) {
      return sLoadResult::malformed(
          wformat(L"ERROR: INI file %s, line %i: %s of %llu bytes, more than the %llu an INI file may hold",
                  fileName, lineNumber, what, bytes, most));
    };
    if (entries_.size() >= kMostEntries)
      return sLoadResult::malformed(
          wformat(L"ERROR: INI file %s, line %i: more than the %llu entries an INI file may hold", fileName,
                  lineNumber, kMostEntries));
    if (line.front() == ';' || line.front() == '#') {
      pending.append(line);
      pending.append("\r\n");
    } else if (line.front() == '[') {
      // The last character goes whatever it is: "[Main" names the section "Mai".
      if (line.size() > kMostNameBytes + 2) return refuse(L"a section name", line.size() - 2, kMostNameBytes);
      std::string name(line.size() >= 2 ? line.substr(1, line.size() - 2) : std::string_view());
      // A section's name is the part of a key before its first '/': a name holding '/', or a
      // character that starts a comment, a section or a value, would come back as other entries.
      if (name.empty() || name.find_first_of("/;#[]=") != std::string::npos || isBlank(name.front()) ||
          isBlank(name.back())) {
        logLine(L"INI file %s, line %i: section name \"%s\" refused; its keys are skipped", fileName,
                lineNumber, fromCp1252(name));
        skipping = true;
        pending.clear();
        continue;
      }
      skipping = false;
      noteGiven(name, L"section");
      entries_[name] = sEntry{std::move(pending), std::nullopt};
      pending.clear();
      prefix = name + "/";
    } else {
      size_t eq = line.find('=');
      if (eq == std::string_view::npos || skipping) continue;
      std::string_view keyName = trim(line.substr(0, eq));
      std::string_view value = trim(line.substr(eq + 1));
      if (keyName.size() > kMostNameBytes) return refuse(L"a key name", keyName.size(), kMostNameBytes);
      if (value.size() > kMostValueBytes) return refuse(L"a value", value.size(), kMostValueBytes);
      // A key holding '/' would be read back as a section and its key.
      if (keyName.empty() || keyName.find('/') != std::string_view::npos) {
        logLine(L"INI file %s, line %i: key \"%s\" refused", fileName, lineNumber, fromCp1252(keyName));
        pending.clear();
        continue;
      }
      std::string key = prefix + std::string(keyName);
      noteGiven(key, L"key");
      entries_[key] = sEntry{std::move(pending), std::string(value)};
      pending.clear();
    }
  }
  return sLoadResult::success();
}

sLoadResult cIniFile::refuseForeignText(std::string_view text) const {
  auto refuse = [&](int line, const wchar_t* what) {
    return sLoadResult::malformed(wformat(L"ERROR: INI file %s, line %i: %s", fileName, line, what));
  };
  auto lineAt = [&](size_t at) {
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + at, '\n'));
  };
  if (text.starts_with("\xEF\xBB\xBF") || text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF"))
    return refuse(1,
                  L"the file starts with a byte-order mark (Unicode text): the game reads INI files as "
                  L"Windows-1252 text without one");
  if (size_t zero = text.find('\0'); zero != std::string_view::npos)
    return refuse(lineAt(zero), L"a NUL byte, which no INI text holds");
  // A line of more than a section's name holding carriage returns and no line feed: a file of
  // old line ends, which would read as one long line.
  if (const size_t cr = text.find('\r'); cr != std::string_view::npos && cr + 1 < text.size() &&
                                         text[cr + 1] != '\n' && text.find('\n') == std::string_view::npos)
    return refuse(1, L"its lines end in a carriage return alone: the game reads lines ended by CR LF or LF");
  return sLoadResult::success();
}

bool cIniFile::loadText(std::string_view text, std::wstring_view name) {
  entries_.clear();
  autoCreate_ = true;
  fileName = std::wstring(name);
  return take(parseText(text));
}

std::string cIniFile::buildText() const {
  // Grouped by section rather than by a plain walk in key order, so that a section whose name
  // is another's start followed by a character below '/' ("A" and "A B") cannot take the
  // other's keys, and a value whose section entry is missing still gets its header.
  struct Group {
    const sEntry* section = nullptr;
    std::string values;
  };
  std::string loose;  // values outside any section: written first, so they read back as such
  std::map<std::string, Group, std::less<>> groups;
  for (const auto& [key, entry] : entries_) {
    size_t split = sectionSplit(key);
    if (!entry.value) {
      groups[key].section = &entry;
      continue;
    }
    std::string& out = split == std::string::npos ? loose : groups[key.substr(0, split)].values;
    out += entry.comment;
    out += split == std::string::npos ? key : key.substr(split + 1);
    out += " = ";
    out += *entry.value;
    out += '\n';
  }
  std::string text = std::move(loose);
  for (const auto& [name, group] : groups) {
    text += '\n';
    if (group.section) text += group.section->comment;
    text += '[';
    text += name;
    text += "]\n";
    text += group.values;
  }
  return text;
}

std::string cIniFile::fileBytes() const {
  const std::string text = buildText();
  std::string bytes;
  bytes.reserve(text.size() + text.size() / 8);
  for (char c : text) {
    if (c == '\n') bytes += '\r';
    bytes += c;
  }
  return bytes;
}

bool cIniFile::save() {
  if (!loaded) return false;
  if (!writeFileReplacing(resolvePath(fileName), fileBytes())) {
    logLine(L"ERROR during saving INI file %s", fileName);
    return false;
  }
  return true;
}

void cIniFile::ensureSection(std::string_view key) {
  if (!autoCreate_) return;
  size_t split = sectionSplit(key);
  std::string_view section = split == std::string_view::npos ? key : key.substr(0, split);
  if (entries_.find(section) == entries_.end()) entries_.emplace(std::string(section), sEntry{});
}

void cIniFile::removeKeysOf(std::string_view section) {
  const std::string prefix = std::string(section) + "/";
  auto it = entries_.lower_bound(prefix);
  while (it != entries_.end() && it->first.starts_with(prefix)) it = entries_.erase(it);
}

bool cIniFile::hasKey(std::string_view key) const { return entries_.find(key) != entries_.end(); }

const std::string* cIniFile::lookup(std::string_view key, const std::string& def) {
  static const std::string kEmpty;
  ensureSection(key);
  auto it = entries_.find(key);
  if (it != entries_.end()) return it->second.value ? &*it->second.value : &kEmpty;
  if (!autoCreate_) return nullptr;
  it = entries_.emplace(std::string(key), sEntry{std::string(), def}).first;
  return &*it->second.value;
}

void cIniFile::set(std::string_view key, std::string text) {
  ensureSection(key);
  auto it = entries_.find(key);
  if (it != entries_.end())
    it->second.value = std::move(text);
  else
    entries_.emplace(std::string(key), sEntry{std::string(), std::move(text)});
}

std::wstring cIniFile::getWString(std::string_view key, std::wstring_view def) {
  const std::string* v = lookup(key, toCp1252(def));
  return v ? fromCp1252(*v) : std::wstring(def);
}

std::string cIniFile::getString(std::string_view key, std::string_view def) {
  const std::string* v = lookup(key, std::string(def));
  return v ? *v : std::string(def);
}

int cIniFile::getInt(std::string_view key, int def) {
  const std::string* v = lookup(key, std::to_string(def));
  return v ? parseInt(*v) : def;
}

float cIniFile::getFloat(std::string_view key, float def) {
  const std::string* v = lookup(key, floatText(def));
  return v ? parseFloat(*v) : def;
}

bool cIniFile::getBool(std::string_view key, bool def) {
  const std::string* v = lookup(key, def ? "true" : "false");
  return v ? parseBool(*v) : def;
}

void cIniFile::setWString(std::string_view key, std::wstring_view value) { set(key, toCp1252(value)); }
void cIniFile::setString(std::string_view key, std::string_view value) { set(key, std::string(value)); }
void cIniFile::setInt(std::string_view key, int value) { set(key, std::to_string(value)); }
void cIniFile::setFloat(std::string_view key, float value) { set(key, floatText(value)); }
void cIniFile::setBool(std::string_view key, bool value) { set(key, value ? "true" : "false"); }

int cIniFile::parseInt(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && isBlank(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long long v = 0;
  // Saturates instead of overflowing: a huge number in a file reads as the int limit.
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    v = v * 10 + (text[i] - '0');
    if (v > 1LL + std::numeric_limits<int>::max()) v = 1LL + std::numeric_limits<int>::max();
  }
  if (negative) v = -v;
  if (v > std::numeric_limits<int>::max()) v = std::numeric_limits<int>::max();
  return static_cast<int>(v);
}

float cIniFile::parseFloat(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && isBlank(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  // from_chars reads in the C locale whatever the process locale is.
  double v = 0;
  auto [ptr, ec] = std::from_chars(text.data() + i, text.data() + text.size(), v, std::chars_format::general);
  if (ec == std::errc::result_out_of_range) {
    // Too large or too small: as strtod, infinity or zero.
    std::string_view digits = text.substr(i, static_cast<size_t>(ptr - (text.data() + i)));
    size_t e = digits.find_first_of("eE");
    bool tiny = e != std::string_view::npos && e + 1 < digits.size() && digits[e + 1] == '-';
    v = tiny ? 0.0 : std::numeric_limits<double>::infinity();
  } else if (ec != std::errc()) {
    v = 0;
  }
  if (negative) v = -v;
  if (std::isfinite(v) && std::fabs(v) > std::numeric_limits<float>::max())
    v = v > 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
  return static_cast<float>(v);
}

std::string cIniFile::floatText(float value) {
  char buf[400];
  auto [ptr, ec] =
      std::to_chars(buf, buf + sizeof buf, static_cast<double>(value), std::chars_format::fixed, 4);
  if (ec != std::errc()) return "0.0000";
  return std::string(buf, ptr);
}

}  // namespace vh
