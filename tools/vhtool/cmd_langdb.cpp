// langdb: the localisation database from text tables and back.
//   build IN.tsv... OUT.db   one record per line: key, a tab, the text (UTF-8); "\n", "\t",
//                            "\r" and "\\" escapes in texts; blank lines and lines starting
//                            with '#' are skipped. Several inputs are read as one, in order.
//   dump DB                  key, a tab, the escaped text, one record per line, in file order.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <string>

#include "base/paths.h"
#include "base/string_base.h"
#include "base/text.h"
#include "vhtool.h"

namespace {

// Goes left to right and consumes an escape as a pair, so a doubled backslash followed by n gives
// one backslash and the letter n, not a line break. A backslash at the very end has no partner and
// is copied as it is.
std::wstring unescape(std::wstring_view s) {
  std::wstring out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == L'\\' && i + 1 < s.size()) {
      wchar_t n = s[i + 1];
      // The result 0 marks a pair that is no escape; the backslash is then copied alone and the
      // next character gets its own turn.
      wchar_t c = n == L'n' ? L'\n' : n == L't' ? L'\t' : n == L'r' ? L'\r' : n == L'\\' ? L'\\' : 0;
      if (c) {
        out += c;
        ++i;
        continue;
      }
    }
    out += s[i];  // any other backslash stands for itself
  }
  return out;
}

// The inverse of unescape: a backslash is doubled only where it would otherwise start an escape.
std::wstring escape(std::wstring_view s) {
  std::wstring out;
  for (size_t i = 0; i < s.size(); ++i) {
    wchar_t c = s[i];
    if (c == L'\n')
      out += L"\\n";
    else if (c == L'\t')
      out += L"\\t";
    else if (c == L'\r')
      out += L"\\r";
    else if (c == L'\\') {
      // The value 0 stands for the end of the text, so a final backslash is doubled. C:\dir keeps
      // its single backslash, while C:\new becomes C:\\new, because unescape would read \n there.
      wchar_t n = i + 1 < s.size() ? s[i + 1] : 0;
      bool ambiguous = n == 0 || n == L'n' || n == L't' || n == L'r' || n == L'\\';
      out += ambiguous ? L"\\\\" : L"\\";
    } else
      out += c;
  }
  return out;
}

// A lone "-" reads standard input to its end. On false, bytes is left as it was.
bool readInput(const std::string& name, std::string& bytes) {
  if (name == "-") {
    bytes.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    return true;
  }
  auto data = vh::readWholeFile(name);
  if (!data) return false;
  bytes = std::move(*data);
  return true;
}

// Every input is parsed before the output is touched, so a bad line or an unreadable input returns
// before writeFileReplacing runs.
int build(const vhtool::Args& a) {
  std::vector<vh::sLangDbRecord> records;
  std::map<std::string, std::string> firstSeen;
  // Index 0 is the word "build" and the last argument is the output: with two inputs a.size() is 4
  // and f takes 1 and 2.
  for (size_t f = 1; f + 1 < a.size(); ++f) {
    std::string bytes;
    if (!readInput(a[f], bytes)) {
      std::fprintf(stderr, "vhtool langdb: cannot read %s\n", a[f].c_str());
      return 1;
    }
    // A UTF-8 byte order mark would otherwise become part of the first key, or hide the '#' of a
    // comment.
    if (bytes.rfind("\xEF\xBB\xBF", 0) == 0) bytes.erase(0, 3);
    size_t pos = 0;
    for (int lineNo = 1; pos < bytes.size(); ++lineNo) {
      size_t end = bytes.find('\n', pos);
      if (end == std::string::npos) end = bytes.size();
      std::string line = bytes.substr(pos, end - pos);
      // Without a final line break, end is the size and pos passes it, which ends the loop.
      pos = end + 1;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.empty() || line[0] == '#') continue;
      std::string where = a[f] + ":" + std::to_string(lineNo);
      // Only the first tab separates; later ones stay in the text. A tab at position 0 would mean
      // an empty key.
      size_t tab = line.find('\t');
      if (tab == std::string::npos || tab == 0) {
        std::fprintf(stderr, "vhtool langdb: %s: expected a key, a tab and the text\n", where.c_str());
        return 1;
      }
      vh::sLangDbRecord rec{vh::toCp1252(vh::fromUtf8(line.substr(0, tab))),
                            unescape(vh::fromUtf8(line.substr(tab + 1)))};
      // emplace keeps the first place, so a third use of a key is also reported against the first
      // one. Each duplicate still goes into records.
      auto [it, fresh] = firstSeen.emplace(rec.key, where);
      if (!fresh)
        std::fprintf(stderr,
                     "vhtool langdb: %s: the key \"%s\" was already given at %s; the later text wins\n",
                     where.c_str(), rec.key.c_str(), it->second.c_str());
      records.push_back(std::move(rec));
    }
  }
  std::string error;
  auto db = vh::buildLangDb(records, &error);
  if (!db) {
    std::fprintf(stderr, "vhtool langdb: %s\n", error.c_str());
    return 1;
  }
  if (!vh::writeFileReplacing(a.back(), *db)) {
    std::fprintf(stderr, "vhtool langdb: cannot write %s\n", a.back().c_str());
    return 1;
  }
  return 0;
}

int dump(const vhtool::Args& a) {
  auto bytes = vh::readWholeFile(a[1]);
  if (!bytes) {
    std::fprintf(stderr, "vhtool langdb: cannot read %s\n", a[1].c_str());
    return 1;
  }
  // Records are printed as they are read, so those before a problem are already out when the
  // result is checked.
  auto r = vh::readLangDb(*bytes, [](std::string_view key, const std::wstring& text) {
    std::string line = vh::toUtf8(vh::fromCp1252(key)) + "\t" + vh::toUtf8(escape(text)) + "\n";
    std::fwrite(line.data(), 1, line.size(), stdout);
  });
  if (!r.complete) {
    // Flushed so that the records come before the error message when both streams go to one place.
    std::fflush(stdout);
    std::fprintf(stderr, "vhtool langdb: %s: %s; stopped after %llu records\n", a[1].c_str(),
                 r.problem.c_str(), static_cast<unsigned long long>(r.recordsRead));
    return 1;
  }
  return 0;
}

int runLangdb(const vhtool::Args& a) {
  if (a.size() >= 3 && a[0] == "build") return build(a);
  if (a.size() == 2 && a[0] == "dump") return dump(a);
  std::fprintf(stderr, "usage: vhtool langdb build IN.tsv... OUT.db | vhtool langdb dump DB\n");
  return 2;
}

const bool registeredLangdb =
    vhtool::registerCommand("langdb", "langdb build IN.tsv... OUT.db | langdb dump DB", &runLangdb);

}  // namespace
