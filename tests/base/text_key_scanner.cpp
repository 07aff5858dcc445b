/*
 * Finds the string base keys that C++ source texts ask for, working on their tokens without
 * compiling them. Each text becomes a token list with paired brackets, and files are linked to the
 * ones they include. The scan first looks for functions that hand a parameter on to a lookup,
 * repeating until a pass adds none, and then evaluates the key argument of the calls it knows.
 * Evaluation goes back and forth between expressions, names, tables and return statements, and
 * gathers the strings an expression may give. What it cannot follow is thrown as an exception and
 * reported with its place and reason, so an unread key does not vanish silently.
 */
#include "text_key_scanner.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>

namespace vhtest {

namespace {

// Text tokens hold the decoded characters without quotes. Character literals are stored as
// kNumber, quotes included, so they can never be taken for a key.
struct Token {
  enum Kind { kId, kText, kNumber, kPunct } kind;
  std::string s;
  int line;
};

struct Range {
  size_t lo, hi;  // [lo, hi)
};

// In match, a token that is no bracket, or a bracket without a partner, holds t.size(). The
// pointers in near lead to other entries of the scanner's map, so a Source must not outlive or
// leave that map.
struct Source {
  std::string name;
  std::vector<Token> t;
  std::vector<size_t> match;  // the other bracket of every bracket token
  std::vector<std::string> includes;
  std::vector<const Source*> near;  // the headers it includes, their .cpp files, its own header

  // An index past the end simply answers false, so callers may look ahead freely. The same holds
  // for i - 1 at i = 0, which wraps to a huge number.
  bool is(size_t i, const char* p) const { return i < t.size() && t[i].kind == Token::kPunct && t[i].s == p; }
  bool id(size_t i, const char* s) const { return i < t.size() && t[i].kind == Token::kId && t[i].s == s; }
  bool isId(size_t i) const { return i < t.size() && t[i].kind == Token::kId; }
  // Joins the tokens with single spaces for the report of an unresolved argument. String literals
  // appear there without their quotes.
  std::string text(Range r) const {
    std::string out;
    for (size_t i = r.lo; i < r.hi; ++i) out += (out.empty() ? "" : " ") + t[i].s;
    return out;
  }
  std::string where(size_t i) const { return name + ":" + std::to_string(i < t.size() ? t[i].line : 0); }
};

// Thrown from deep inside the evaluation and caught in run(), where why becomes the reason listed
// beside the call.
struct Unresolved {
  std::string why;
};
// The key is a parameter handed on by a function whose own callers are read.
struct Forwarded {};

// Characters without a translation stand for themselves, which is what an escaped quote or
// backslash needs.
char escaped(char c) {
  switch (c) {
    case 'n':
      return '\n';
    case 't':
      return '\t';
    case '0':
      return '\0';
    default:
      return c;
  }
}

// Fills src.t and src.includes in one pass over the text, then pairs the brackets in a second pass
// over the tokens. Comments and directives leave no tokens, so a call written inside a #define is
// not seen.
void tokenize(Source& src, const std::string& s) {
  size_t i = 0;
  int line = 1;
  // Whitespace and comments leave this flag as it is, so an indented # still starts a directive; a
  // pushed token clears it until the next newline.
  bool lineStart = true;
  auto push = [&](Token::Kind k, std::string text) {
    src.t.push_back({k, std::move(text), line});
    lineStart = false;
  };
  while (i < s.size()) {
    const char c = s[i];
    if (c == '\n') {
      ++line, ++i, lineStart = true;
    } else if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
    } else if (s.compare(i, 2, "//") == 0) {
      // Stops on the newline and not behind it, so that the branch above still counts the line.
      i = std::min(s.find('\n', i), s.size());
    } else if (s.compare(i, 2, "/*") == 0) {
      const size_t end = std::min(s.find("*/", i + 2), s.size());
      // Newlines inside the comment are counted here because the main loop never sees them;
      // otherwise later places would be reported too high up.
      line += static_cast<int>(
          std::count(s.begin() + static_cast<long>(i), s.begin() + static_cast<long>(end), '\n'));
      // The cap matters for a comment that is never closed: end is then s.size(), and end + 2
      // would lie past the text.
      i = std::min(end + 2, s.size());
    } else if (c == '#' && lineStart) {
      size_t end = i;
      while ((end = s.find('\n', end)) != std::string::npos && s[end - 1] == '\\') ++end, ++line;
      // The loop above runs on over lines ending in a backslash and counts them. At the last line
      // of a text without a final newline, end is npos and is cut to the size here.
      end = std::min(end, s.size());
      const std::string directive = s.substr(i, end - i);
      // An include in angle brackets has no quote and is passed over, so includes lists the quoted
      // names just as they are spelled.
      const size_t open = directive.find('"');
      if (directive.find("include") != std::string::npos && open != std::string::npos)
        src.includes.push_back(directive.substr(open + 1, directive.find('"', open + 1) - open - 1));
      i = end;
    } else {
      // Position where an opening quote would stand: i for "a", i + 1 for L"a", i + 2 for u8"a".
      // The prefix is dropped, so wide and narrow literals give the same text.
      size_t quote = i;
      if (s.compare(i, 3, "u8\"") == 0)
        quote = i + 2;
      else if ((c == 'L' || c == 'u' || c == 'U') && i + 1 < s.size() && s[i + 1] == '"')
        quote = i + 1;
      if (s[quote] == '"') {
        std::string value;
        size_t j = quote + 1;
        // The escaped character is consumed together with its backslash, so an escaped quote does
        // not end the literal.
        for (; j < s.size() && s[j] != '"'; ++j) value += s[j] == '\\' ? escaped(s[++j]) : s[j];
        // Adjacent literals are one.
        if (!src.t.empty() && src.t.back().kind == Token::kText)
          src.t.back().s += value;
        else
          push(Token::kText, value);
        i = j + 1;
      } else if (c == '\'') {
        // Character literals are taken whole. Otherwise a quote or a brace between apostrophes
        // would open a string or upset the bracket pairing.
        size_t j = i + 1;
        for (; j < s.size() && s[j] != '\''; ++j)
          if (s[j] == '\\') ++j;
        push(Token::kNumber, s.substr(i, j + 1 - i));
        i = j + 1;
      } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
        size_t j = i;
        while (j < s.size() && (std::isalnum(static_cast<unsigned char>(s[j])) || s[j] == '_')) ++j;
        push(Token::kId, s.substr(i, j - i));
        i = j;
      } else if (std::isdigit(static_cast<unsigned char>(c))) {
        size_t j = i;
        while (j < s.size() && (std::isalnum(static_cast<unsigned char>(s[j])) || s[j] == '.' || s[j] == '_'))
          ++j;
        push(Token::kNumber, s.substr(i, j - i));
        i = j;
      } else {
        // Just :: and -> become two-character tokens. Other operators arrive one character at a
        // time: == is two = tokens, and >> closes two template levels as two > tokens.
        const size_t n = s.compare(i, 2, "::") == 0 || s.compare(i, 2, "->") == 0 ? 2 : 1;
        push(Token::kPunct, s.substr(i, n));
        i += n;
      }
    }
  }
  // The size serves as "no partner". is() and id() answer false for that index, so a lookup
  // through it ends quietly.
  src.match.assign(src.t.size(), src.t.size());
  std::vector<size_t> open;
  for (size_t k = 0; k < src.t.size(); ++k) {
    if (src.t[k].kind != Token::kPunct) continue;
    const std::string& p = src.t[k].s;
    if (p == "(" || p == "[" || p == "{") {
      open.push_back(k);
    } else if ((p == ")" || p == "]" || p == "}") && !open.empty()) {
      // A closing bracket is paired with the latest open one without comparing their kinds; one
      // that finds nothing open stays unpaired.
      src.match[k] = open.back();
      src.match[open.back()] = k;
      open.pop_back();
    }
  }
}

// The parts of r between its top-level separators.
std::vector<Range> split(const Source& src, Range r, const char* sep) {
  std::vector<Range> parts;
  size_t start = r.lo;
  for (size_t i = r.lo; i < r.hi; ++i) {
    // Jumping to the closing bracket hides separators inside it: f(a, b), c splits into two parts
    // at the second comma.
    if (src.is(i, "(") || src.is(i, "[") || src.is(i, "{"))
      i = std::min(src.match[i], r.hi);
    else if (src.is(i, sep))
      parts.push_back({start, i}), start = i + 1;
  }
  // The result has at least one part, so a size above 1 means the separator was found. A trailing
  // separator leaves an empty last part.
  parts.push_back({start, r.hi});
  return parts;
}

// The token at open must be an opening bracket with a partner. An empty list is handled first,
// because split() would report one empty argument for it.
std::vector<Range> arguments(const Source& src, size_t open) {
  if (src.match[open] == open + 1) return {};
  return split(src, {open + 1, src.match[open]}, ",");
}

// The last identifier of a declaration, its default value and array bounds left out.
std::string declaredName(const Source& src, Range r) {
  std::string name;
  for (size_t i = r.lo; i < r.hi; ++i) {
    if (src.is(i, "=")) break;
    if (src.is(i, "[") || src.is(i, "(") || src.is(i, "{") || src.is(i, "<")) {
      // Names inside template arguments are read like any others and then overwritten by the later
      // declared name: in std::vector<Row> rows the result goes from std to vector to Row to rows.
      if (src.is(i, "<")) continue;
      if (!name.empty()) break;
      // A bracket before any name, such as a leading attribute, is skipped whole; one after a name
      // ends the search.
      i = src.match[i];
      continue;
    }
    if (src.isId(i)) name = src.t[i].s;
  }
  return name;
}

// params keeps the declared names in order, so a position found in it is also the position of the
// argument at a call. body runs from the opening brace to one past the closing one.
struct Function {
  std::string name;  // empty: an unnamed lambda
  // Set when the name is written after ::, as in cA::f. A body written inside its class leaves it
  // false.
  bool member = false;
  std::vector<std::string> params;
  Range body{0, 0};
};

// These words can stand before a parenthesis or a name without being a function or a type, which
// tells "if (x) {" from a function and "return x" from a declaration.
bool isKeyword(const std::string& s) {
  static const std::set<std::string> k = {"if",     "for",  "while", "switch", "catch",
                                          "return", "else", "case",  "do"};
  return k.count(s) > 0;
}

// The function (or lambda) whose body holds token at; null outside any.
std::optional<Function> enclosingFunction(const Source& src, size_t at) {
  // Walks backwards from the token before at. Blocks that are already closed are jumped over, so
  // the first open brace met is one that really surrounds at.
  for (size_t j = at; j-- > 0;) {
    if (src.is(j, "}")) {
      j = src.match[j];
      continue;
    }
    if (!src.is(j, "{") || src.match[j] < at) continue;
    size_t k = j - 1;
    while (k > 0 &&
           (src.id(k, "const") || src.id(k, "noexcept") || src.id(k, "override") || src.id(k, "mutable")))
      --k;
    // A trailing return type.
    for (size_t back = k; back > 0 && back + 8 > k; --back) {
      // Looks at k and up to seven tokens before it. For [](int a) -> const char* { it steps back
      // over the type to the arrow and leaves k on the closing parenthesis.
      if (src.is(back, "->")) {
        k = back - 1;
        break;
      }
      if (!src.isId(back) && !src.is(back, "::") && !src.is(back, "<") && !src.is(back, ">") &&
          !src.is(back, "*") && !src.is(back, "&"))
        break;
    }
    // Braces of a struct, a namespace, an initialiser or an else have no parenthesis before them,
    // so the walk goes on outwards.
    if (!src.is(k, ")")) continue;
    const size_t open = src.match[k];
    if (open == 0 || open >= src.t.size()) continue;
    Function f;
    if (src.isId(open - 1)) {
      // The block of an if or a loop also follows a parenthesis, but the function sought lies
      // further out.
      if (isKeyword(src.t[open - 1].s)) continue;
      f.name = src.t[open - 1].s;
      f.member = open >= 2 && src.is(open - 2, "::");
    } else if (src.is(open - 1, "]")) {
      const size_t capture = src.match[open - 1];
      // A lambda assigned to a variable takes that variable's name, since calls are written with
      // it. One passed straight as an argument stays unnamed.
      if (capture > 1 && src.is(capture - 1, "=")) {
        size_t n = capture - 2;
        if (src.is(n, ")")) {  // a pointer to function: (*name)(...) = [...]
          n = src.match[n] + 1;
          while (n < capture && !src.isId(n)) ++n;
        }
        if (src.isId(n)) f.name = src.t[n].s;
      }
    } else {
      continue;
    }
    for (Range p : arguments(src, open)) f.params.push_back(declaredName(src, p));
    f.body = {j, src.match[j] + 1};
    return f;
  }
  return std::nullopt;
}

// What a declaration tells about the braces that initialise it. field() needs this to turn a field
// name into a position: it tries fields first and looks the struct up by type when fields is
// empty.
struct Shape {
  bool stdArray = false;            // std::array<T, N>: its brace holds one brace of elements
  std::string type;                 // a struct named by the declaration
  std::vector<std::string> fields;  // an unnamed struct's fields, in order
};

// A possible value at some stage of evaluation. kString carries its value in text, and a null src
// there marks a field left out of its braces, which gives no string. kTable covers a brace pair,
// both braces included. kExpr is a range of tokens still to be evaluated.
struct Item {
  enum Kind { kString, kTable, kExpr } kind;
  std::string text;
  const Source* src = nullptr;
  Range r{0, 0};
  Shape shape{};
};

// One place where a name gets a value. bindingIndex counts from zero, so b in [a, b] has 1. nameAt
// is compared with the place of use to drop what comes later.
struct Definition {
  enum Kind { kValue, kRangeFor, kBinding } kind;
  Item item;  // kValue: the initialiser; kRangeFor and kBinding: the container expression
  size_t bindingIndex = 0;
  size_t nameAt = 0;
};

// A parameter through which a function receives a key. If show(int x, const char* key) passes key
// to getText, show is recorded with {1, false}.
struct WrapperParam {
  int index;
  bool elements;  // the argument is a container of keys
  // Compares both fields so that a set can hold the same parameter once as a key and once as a
  // container of keys.
  bool operator<(const WrapperParam& o) const {
    return index != o.index ? index < o.index : elements < o.elements;
  }
};
using Wrappers = std::map<std::string, std::set<WrapperParam>>;

// What asks the string base itself, the key its first argument.
const std::set<std::string> kLookups = {"getText", "formatText", "stringBaseText"};
// What only asks whether a key has a text: its keys need none.
const std::set<std::string> kOptionalLookups = {"findText", "findStringBaseText"};
// Standard string types with two uses: a conversion such as std::string(x) is read as x itself,
// and a header parameter of such a type counts as able to carry a key.
const std::set<std::string> kConversions = {"string", "string_view", "wstring", "wstring_view"};
// Calls of these are read as their argument. returned() refuses them, so their bodies are never
// searched for strings.
const std::set<std::string> kSameKey = {"toCp1252", "fromCp1252", "widen"};

// Sources are linked in the constructor and run() does the rest. Results pile up in out_, so use
// one scanner for one run. Ranges and items refer to token indexes, which stay right because the
// tokens do not change after construction.
class Scanner {
 public:
  explicit Scanner(const std::map<std::string, std::string>& texts) {
    for (const auto& [name, text] : texts) {
      Source& s = sources_[name];
      s.name = name;
      tokenize(s, text);
    }
    // Linking needs a second loop: addNear() finds files by name, and a file not yet read would be
    // missed.
    for (auto& [name, s] : sources_) {
      // For gui/a.cpp the stem is gui/a, so its header and source are linked even if neither
      // includes the other. Names must match the map's keys exactly.
      const std::string stem = name.substr(0, name.rfind('.'));
      addNear(s, stem + ".h");
      addNear(s, stem + ".cpp");
      for (const std::string& h : s.includes) {
        addNear(s, h);
        addNear(s, h.substr(0, h.rfind('.')) + ".cpp");
      }
    }
  }

  // Wrappers must be known first. Without them a parameter inside a wrapper would be judged as an
  // ordinary one, and the calls of the wrapper would not be visited at all.
  sKeyScan run() {
    findWrappers();
    forEachKeyArgument([&](const Source& src, size_t call, const WrapperParam& p, Range arg) {
      const std::optional<Function> f = enclosingFunction(src, call);
      try {
        std::set<std::string> keys = p.elements ? elementValues(src, arg, 0) : values(src, arg, 0);
        keys.erase("");
        // An argument that gives just an empty string or nullptr is reported as open through the
        // handler below. An empty container is accepted, since it asks for nothing.
        if (keys.empty() && !p.elements) throw Unresolved{"no key"};
        for (const std::string& key : keys) out_.keys.emplace(key, src.where(call));
      } catch (const Unresolved& u) {
        // f is used just to name the function in the report; a call outside any function gets an
        // empty name. Forwarded needs no entry, because the keys are read where the wrapper is
        // called.
        out_.open.push_back({src.where(call), f ? f->name : "", src.text(arg), u.why});
      } catch (const Forwarded&) {
      }
    });
    return out_;
  }

 private:
  void addNear(Source& s, const std::string& name) {
    auto it = sources_.find(name);
    if (it != sources_.end() && &it->second != &s &&
        std::find(s.near.begin(), s.near.end(), &it->second) == s.near.end())
      s.near.push_back(&it->second);
  }

  // Combines the basic lookups, the wrappers of the file itself and those of the headers it
  // includes directly. Headers included by those headers are not followed.
  Wrappers visible(const Source& src) const {
    Wrappers v;
    for (const std::string& name : kLookups) v[name] = {{0, false}};
    auto merge = [&](const Wrappers& w) {
      for (const auto& [name, params] : w) v[name].insert(params.begin(), params.end());
    };
    if (auto it = local_.find(src.name); it != local_.end()) merge(it->second);
    if (auto it = exported_.find(src.name); it != exported_.end()) merge(it->second);
    for (const std::string& h : src.includes)
      if (auto it = exported_.find(h); it != exported_.end()) merge(it->second);
    return v;
  }

  // A call, not a declaration; of a member only getText with an argument (a control's getText
  // has none).
  static bool isCall(const Source& src, size_t i) {
    if (!src.is(i + 1, "(")) return false;
    if (i == 0) return true;
    if (src.is(i - 1, ".") || src.is(i - 1, "->")) return src.t[i].s == "getText" && !src.is(i + 2, ")");
    // In "return getText(" the word before is a keyword, so it is a call; in "wchar_t name(" it is
    // a type, so it is a declaration.
    if (src.isId(i - 1)) return isKeyword(src.t[i - 1].s);
    return !(src.is(i - 1, "*") || src.is(i - 1, "&") || src.is(i - 1, ">") || src.is(i - 1, "::") ||
             src.is(i - 1, "~"));
  }

  // The identifier an argument hands on unchanged, if that is all it is.
  static std::string passedName(const Source& src, Range r) {
    // The forms are told apart by token count: key is 1, key.c_str() is 5, std::string(key) is 6
    // and widen(key) is 4. Other forms give an empty name and are left to values().
    const size_t n = r.hi - r.lo;
    if (n == 1 && src.isId(r.lo)) return src.t[r.lo].s;
    if (n == 5 && src.isId(r.lo) && src.is(r.lo + 1, ".") && src.id(r.lo + 2, "c_str")) return src.t[r.lo].s;
    if (n == 6 && src.id(r.lo, "std") && kConversions.count(src.t[r.lo + 2].s) && src.isId(r.lo + 4))
      return src.t[r.lo + 4].s;
    if (n == 4 && kSameKey.count(src.t[r.lo].s) && src.isId(r.lo + 2)) return src.t[r.lo + 2].s;
    return {};
  }

  // A free function declared in its header is seen by the files including that header; anything
  // else by its own file only.
  Wrappers& wrappersFor(const Source& src, const Function& f, int index) {
    if (!f.member) {
      if (src.name.ends_with(".h")) return exported_[src.name];
      // A function from a .cpp file is stored under its header's name when that header declares
      // it, because visible() looks wrappers up by the included header.
      const std::string header = src.name.substr(0, src.name.rfind('.')) + ".h";
      auto h = sources_.find(header);
      if (h != sources_.end() && headerDeclares(h->second, f.name, index)) return exported_[header];
    }
    return local_[src.name];
  }

  static bool headerDeclares(const Source& h, const std::string& name, int index) {
    for (size_t i = 1; i + 1 < h.t.size(); ++i) {
      if (!h.id(i, name.c_str()) || !h.is(i + 1, "(") || h.is(i - 1, ".") || h.is(i - 1, "->")) continue;
      const std::vector<Range> params = arguments(h, i + 1);
      // An overload with too few parameters cannot take the key at this position. The type check
      // below likewise passes over overloads whose parameter there is no text.
      if (static_cast<size_t>(index) >= params.size()) continue;
      for (size_t k = params[index].lo; k < params[index].hi; ++k)
        if (h.id(k, "char") || h.id(k, "wchar_t") || kConversions.count(h.t[k].s)) return true;
    }
    return false;
  }

  // Functions that hand a parameter on as the key (or as a container of keys), until no more
  // are found.
  void findWrappers() {
    // A wrapper found in one pass can reveal its own callers as wrappers in the next: label(key)
    // calls getText(key), then title(k) calls label(k). The loop ends because entries are only
    // added and there are finitely many parameters.
    for (bool changed = true; changed;) {
      changed = false;
      forEachKeyArgument([&](const Source& src, size_t call, const WrapperParam& p, Range arg) {
        const std::string passed = passedName(src, arg);
        const std::optional<Function> f = enclosingFunction(src, call);
        // An unnamed lambda is left out, since no call could be found by its name.
        if (passed.empty() || !f || f->name.empty()) return;
        std::optional<WrapperParam> found;
        if (auto at = std::find(f->params.begin(), f->params.end(), passed); at != f->params.end()) {
          found = WrapperParam{static_cast<int>(at - f->params.begin()), p.elements};
        } else if (!p.elements) {
          // for (const char* key : keys) getText(key), keys a parameter
          for (const Definition& d : definitions(src, passed, call)) {
            const std::string container = d.kind == Definition::kRangeFor ? passedName(src, d.item.r) : "";
            auto at = std::find(f->params.begin(), f->params.end(), container);
            if (!container.empty() && at != f->params.end())
              found = WrapperParam{static_cast<int>(at - f->params.begin()), true};
          }
        }
        // insert() reports true just for a new entry, so a wrapper met again does not keep the
        // loop going.
        if (found && wrappersFor(src, *f, found->index)[f->name].insert(*found).second) changed = true;
      });
    }
  }

  // Every argument naming a key in a call of a lookup, or of a wrapper its file sees.
  template <class Visit>
  void forEachKeyArgument(Visit visit) {
    for (const auto& [name, src] : sources_) {
      // This must be a copy. While findWrappers() runs, visit adds to local_ and exported_, and
      // the iterators into names have to stay valid meanwhile.
      const Wrappers names = visible(src);
      for (size_t i = 0; i + 1 < src.t.size(); ++i) {
        auto call = src.isId(i) ? names.find(src.t[i].s) : names.end();
        if (call == names.end() || !isCall(src, i)) continue;
        const std::vector<Range> args = arguments(src, i + 1);
        for (const WrapperParam& p : call->second)
          if (static_cast<size_t>(p.index) < args.size() && args[p.index].lo < args[p.index].hi)
            visit(src, i, p, args[p.index]);
      }
    }
  }

  // Tells named() that a parameter's values are read at the callers. The lookups' own first
  // parameter counts too, so the bodies that implement them are not reported as unresolved.
  bool isWrapperParam(const Source& src, const Function& f, size_t index) const {
    auto has = [&](const std::map<std::string, Wrappers>& m, const std::string& file) {
      auto it = m.find(file);
      if (it == m.end()) return false;
      auto fn = it->second.find(f.name);
      if (fn == it->second.end()) return false;
      return std::any_of(fn->second.begin(), fn->second.end(),
                         [&](const WrapperParam& p) { return static_cast<size_t>(p.index) == index; });
    };
    const std::string header = src.name.substr(0, src.name.rfind('.')) + ".h";
    return ((kLookups.count(f.name) || kOptionalLookups.count(f.name)) && index == 0) ||
           has(local_, src.name) || has(exported_, src.name) || has(exported_, header);
  }

  // The declaration's shape: std::array, an unnamed struct's fields, or the declared type.
  static Shape shapeOf(const Source& src, size_t nameAt) {
    Shape shape;
    // A closing brace right before the name means the struct is written in place, as in struct {
    // const char* key; int n; } rows[]; its fields are then read from there.
    if (nameAt > 0 && src.is(nameAt - 1, "}")) {
      const size_t open = src.match[nameAt - 1];
      if (open > 0 && src.id(open - 1, "struct"))
        for (Range m : memberRanges(src, open)) shape.fields.push_back(declaredName(src, m));
      return shape;
    }
    // The walk goes backwards, so > opens a template level and < closes it. Commas inside one do
    // not end it: std::array<Row, 3> rows is read in full.
    int angle = 0;
    std::vector<std::string> ids;
    for (size_t k = nameAt; k-- > 0;) {
      if (angle == 0 &&
          (src.is(k, ";") || src.is(k, "{") || src.is(k, "}") || src.is(k, "(") || src.is(k, ",")))
        break;
      if (src.is(k, ">")) ++angle;
      if (src.is(k, "<")) --angle;
      if (src.id(k, "array")) shape.stdArray = true;
      if (src.isId(k)) ids.insert(ids.begin(), src.t[k].s);
    }
    // The first word not listed here is taken as the struct's name: static const std::array<Row,
    // 3> leaves Row.
    static const std::set<std::string> plain = {
        "const", "constexpr", "static", "inline",   "extern", "std",   "array",  "char",  "wchar_t",
        "int",   "auto",      "size_t", "unsigned", "bool",   "float", "double", "struct"};
    auto type = std::find_if(ids.begin(), ids.end(), [&](const std::string& s) { return !plain.count(s); });
    if (type != ids.end()) shape.type = *type;
    return shape;
  }

  // The member declarations of the struct body opened at open.
  static std::vector<Range> memberRanges(const Source& src, size_t open) {
    std::vector<Range> members;
    for (Range statement : split(src, {open + 1, src.match[open]}, ";")) {
      bool function = false;
      // A statement with a parenthesis is taken as a method and gives no field; counting it would
      // shift the positions field() relies on.
      for (size_t k = statement.lo; k < statement.hi; ++k) function = function || src.is(k, "(");
      if (function || statement.lo == statement.hi) continue;
      // A statement such as int x, y; gives two members, since the second part still ends in its
      // name.
      for (Range m : split(src, statement, ",")) members.push_back(m);
    }
    return members;
  }

  // Searches the file itself before those near it and takes the first body found. The brace must
  // follow the name directly, so a struct with a base class does not match.
  std::vector<std::string> structFields(const Source& src, const std::string& type) const {
    std::vector<const Source*> where = {&src};
    where.insert(where.end(), src.near.begin(), src.near.end());
    for (const Source* s : where)
      for (size_t i = 0; i + 2 < s->t.size(); ++i)
        if ((s->id(i, "struct") || s->id(i, "class")) && s->id(i + 1, type.c_str()) && s->is(i + 2, "{")) {
          std::vector<std::string> fields;
          for (Range m : memberRanges(*s, i + 2)) fields.push_back(declaredName(*s, m));
          return fields;
        }
    throw Unresolved{"no struct " + type};
  }

  // Every value a declared name takes: in the functions around at (a lambda, then the function
  // holding it), its declaration nearest before at with the plain assignments after it; else a
  // declaration outside any function in the file, else in the files near it.
  std::vector<Definition> definitions(const Source& src, const std::string& name, size_t at) const {
    for (const Function& f : enclosingFunctions(src, at)) {
      std::vector<Definition> found = definitionsIn(src, name, f.body);
      // Assignments written after the use cannot have set the value read there.
      std::erase_if(found, [&](const Definition& d) { return d.nameAt > at; });
      auto last = std::find_if(found.rbegin(), found.rend(),
                               [&](const Definition& d) { return isDeclaration(src, d.nameAt); });
      // Drops what stands before the nearest declaration. With four entries and the declaration at
      // index 2, rend - last is 3, so the first two go; they may belong to another variable of
      // that name in an earlier block.
      if (last != found.rend()) found.erase(found.begin(), found.begin() + (found.rend() - last - 1));
      if (!found.empty()) return found;
    }
    std::vector<const Source*> files = {&src};
    files.insert(files.end(), src.near.begin(), src.near.end());
    for (const Source* s : files) {
      std::vector<Definition> found = definitionsIn(*s, name, {0, s->t.size()});
      // A local variable of some other function may share the name, so just declarations outside
      // functions remain here.
      std::erase_if(found, [&](const Definition& d) {
        return !isDeclaration(*s, d.nameAt) || enclosingFunction(*s, d.nameAt).has_value();
      });
      if (!found.empty()) return found;
    }
    return {};
  }

  static std::vector<Function> enclosingFunctions(const Source& src, size_t at) {
    std::vector<Function> out;
    // body.lo is the opening brace and the search starts before it, so each step moves outwards
    // and the innermost function comes first.
    for (std::optional<Function> f = enclosingFunction(src, at); f; f = enclosingFunction(src, f->body.lo))
      out.push_back(*f);
    return out;
  }

  static bool isDeclaration(const Source& s, size_t nameAt) {
    if (nameAt == 0) return false;
    // For a definition such as const char* cA::names[] the token before the name is ::, so the
    // question is passed on to what stands before cA.
    if (s.is(nameAt - 1, "::") && nameAt >= 3 && s.isId(nameAt - 2)) return isDeclaration(s, nameAt - 2);
    if (s.isId(nameAt - 1)) return !isKeyword(s.t[nameAt - 1].s);
    return s.is(nameAt - 1, "*") || s.is(nameAt - 1, "&") || s.is(nameAt - 1, ">") || s.is(nameAt - 1, "[") ||
           s.is(nameAt - 1, ",");
  }

  // The end of an expression starting at from: the first top-level ; , or closing bracket.
  static size_t expressionEnd(const Source& s, size_t from) {
    size_t e = from;
    while (e < s.t.size() &&
           !(s.is(e, ";") || s.is(e, ",") || s.is(e, ")") || s.is(e, "]") || s.is(e, "}"))) {
      if (s.is(e, "(") || s.is(e, "[") || s.is(e, "{")) e = s.match[e];
      ++e;
    }
    return e;
  }

  // Recognises name = value, name = {...}, name{...}, a range-for variable and a structured
  // binding. The caller decides which of the finds apply at its place of use.
  static std::vector<Definition> definitionsIn(const Source& s, const std::string& name, Range scope) {
    std::vector<Definition> out;
    for (size_t i = scope.lo; i + 1 < scope.hi; ++i) {
      // After a dot or an arrow the same word is somebody's field and not the variable looked for.
      if (!s.id(i, name.c_str()) || (i > 0 && (s.is(i - 1, ".") || s.is(i - 1, "->")))) continue;
      size_t j = i + 1;
      while (s.is(j, "[")) j = s.match[j] + 1;
      // The second test keeps comparisons out, as == arrives as two tokens.
      if (s.is(j, "=") && !s.is(j + 1, "=")) {
        if (s.is(j + 1, "{"))
          out.push_back({Definition::kValue, tableAt(s, j + 1, shapeOf(s, i)), 0, i});
        else
          out.push_back({Definition::kValue,
                         {Item::kExpr, {}, &s, {j + 1, expressionEnd(s, j + 1)}, shapeOf(s, i)},
                         0,
                         i});
      } else if (s.is(j, "{") && isDeclaration(s, i) && !s.is(i - 1, "[")) {
        out.push_back({Definition::kValue, tableAt(s, j, shapeOf(s, i)), 0, i});
      } else if (s.is(j, ":") && isDeclaration(s, i)) {
        // Requiring a declaration keeps out the colon of a conditional expression or a case label,
        // where no type precedes the name.
        out.push_back({Definition::kRangeFor, {Item::kExpr, {}, &s, {j + 1, expressionEnd(s, j + 1)}}, 0, i});
      } else if ((s.is(j, ",") || s.is(j, "]")) && (s.is(i - 1, "[") || s.is(i - 1, ","))) {
        // for (auto [a, b] : container)
        size_t open = i - 1;
        while (open > 0 && !s.is(open, "[")) --open;
        const size_t close = s.match[open];
        // A colon after the closing bracket and auto before the opening one tell a binding from a
        // lambda's capture list or an index.
        if (open == 0 || !s.is(close + 1, ":") || !(s.id(open - 1, "auto") || s.id(open - 2, "auto")))
          continue;
        size_t index = 0;
        for (size_t k = open + 1; k < i; ++k) index += s.is(k, ",") ? 1 : 0;
        out.push_back({Definition::kBinding,
                       {Item::kExpr, {}, &s, {close + 2, expressionEnd(s, close + 2)}},
                       index,
                       i});
      }
    }
    return out;
  }

  static Item tableAt(const Source& s, size_t open, Shape shape) {
    return {Item::kTable, {}, &s, {open, s.match[open] + 1}, std::move(shape)};
  }

  // A table's elements: strings, tables (a brace, or T{...} typed by T) or expressions.
  static std::vector<Item> elements(const Item& table) {
    const Source& s = *table.src;
    std::vector<Range> parts = split(s, {table.r.lo + 1, table.r.hi - 1}, ",");
    // Removes the empty part left by a trailing comma, and the single one of an empty table.
    std::erase_if(parts, [](Range p) { return p.lo >= p.hi; });
    // Elements take over the shape of their table: in Row rows[] = {{"a", 1}, {"b", 2}} each inner
    // brace is a Row.
    Shape element = table.shape;
    if (element.stdArray) {
      // Cleared before going one brace deeper, so the extra level of std::array is removed once
      // and not again from its elements.
      element.stdArray = false;
      if (parts.size() == 1 && s.is(parts[0].lo, "{") && s.match[parts[0].lo] + 1 == parts[0].hi)
        return elements(tableAt(s, parts[0].lo, element));
    }
    std::vector<Item> out;
    for (Range p : parts) {
      if (s.is(p.lo, "{"))
        out.push_back(tableAt(s, p.lo, element));
      else if (s.isId(p.lo) && s.is(p.lo + 1, "{") && s.match[p.lo + 1] + 1 == p.hi)
        out.push_back(tableAt(s, p.lo + 1, Shape{false, s.t[p.lo].s, {}}));
      else
        out.push_back({Item::kExpr, {}, &s, p, {}});
    }
    return out;
  }

  Item field(const Item& table, const std::string& name) const {
    if (table.kind != Item::kTable) throw Unresolved{"field " + name + " of a value"};
    const Source& s = *table.src;
    std::vector<Range> parts = split(s, {table.r.lo + 1, table.r.hi - 1}, ",");
    // Designated initialisers are matched by name first. In .key = "a" the value starts three
    // tokens after the dot.
    for (Range p : parts)
      if (s.is(p.lo, ".") && s.id(p.lo + 1, name.c_str())) return {Item::kExpr, {}, &s, {p.lo + 3, p.hi}, {}};
    std::vector<std::string> fields = table.shape.fields;
    if (fields.empty() && !table.shape.type.empty()) fields = structFields(s, table.shape.type);
    auto at = std::find(fields.begin(), fields.end(), name);
    if (at == fields.end()) throw Unresolved{"field " + name + " of an unknown struct"};
    // Without designators the field's position in the struct selects the part: with fields key and
    // n, the n of {"a", 1} is part 1.
    const size_t k = static_cast<size_t>(at - fields.begin());
    if (k >= parts.size()) return {Item::kString, {}, nullptr, {0, 0}, {}};  // left to its default
    if (s.is(parts[k].lo, "{")) return tableAt(s, parts[k].lo, {});
    return {Item::kExpr, {}, &s, parts[k], {}};
  }

  // Strips parentheses that enclose the whole range. The match test leaves (a) + (b) alone, where
  // the first and last parentheses are not partners.
  static Range unwrapped(const Source& s, Range r) {
    while (r.hi - r.lo >= 2 && s.is(r.lo, "(") && s.match[r.lo] == r.hi - 1) r = {r.lo + 1, r.hi - 1};
    return r;
  }

  // Every string the expression may be.
  std::set<std::string> values(const Source& s, Range r, int depth) const {
    // Definitions may refer to each other in a circle; the limit turns endless recursion into a
    // reported argument.
    if (depth > 12) throw Unresolved{"too deep"};
    r = unwrapped(s, r);
    if (r.lo >= r.hi) throw Unresolved{"empty"};
    std::set<std::string> out;
    const std::vector<Range> branches = split(s, r, "?");
    if (branches.size() > 1) {
      // For c ? a : d ? b : e the parts are c, "a : d" and "b : e". The left side of each colon is
      // a value; the right side is one in the last part alone, since d is a condition.
      for (size_t b = 1; b < branches.size(); ++b) {
        const std::vector<Range> sides = split(s, branches[b], ":");
        // Happens when a conditional stands between ? and :, because its condition is then a part
        // without a colon.
        if (sides.size() < 2) throw Unresolved{"a conditional expression"};
        out.merge(values(s, sides.front(), depth + 1));
        if (b + 1 == branches.size()) out.merge(values(s, {sides[1].lo, branches[b].hi}, depth + 1));
      }
      return out;
    }
    const std::vector<Range> parts = split(s, r, "+");
    if (parts.size() > 1) {
      // Starts with one empty string so that the first part has something to be appended to. From
      // there it builds each combination: {"a_", "b_"} + {"1", "2"} gives four keys.
      std::set<std::string> joined = {""};
      for (Range p : parts) {
        std::set<std::string> next, tails;
        try {
          tails = values(s, p, depth + 1);
        } catch (const Forwarded&) {
          // A wrapper's callers pass just a piece of such a key, so reading their arguments would
          // give wrong keys. It is reported here instead.
          throw Unresolved{"a parameter joined into a key"};
        }
        for (const std::string& tail : tails)
          for (const std::string& head : joined) next.insert(head + tail);
        joined = std::move(next);
      }
      return joined;
    }
    if (r.hi - r.lo == 1 && s.t[r.lo].kind == Token::kText) return {s.t[r.lo].s};
    // No string at all, so cond ? "a" : nullptr yields a alone.
    if (r.hi - r.lo == 1 && s.id(r.lo, "nullptr")) return {};
    if (r.hi - r.lo > 4 && s.id(r.lo, "std") && kConversions.count(s.t[r.lo + 2].s) && s.is(r.lo + 3, "(") &&
        s.match[r.lo + 3] + 1 == r.hi)
      return values(s, {r.lo + 4, r.hi - 1}, depth + 1);
    if (kSameKey.count(s.t[r.lo].s) && s.is(r.lo + 1, "(") && s.match[r.lo + 1] + 1 == r.hi)
      return values(s, {r.lo + 2, r.hi - 1}, depth + 1);
    if (r.hi - r.lo > 4 && s.id(r.hi - 3, "c_str") && s.is(r.hi - 4, "."))
      return values(s, {r.lo, r.hi - 4}, depth + 1);
    // What remains is a name or a call, with indexes and fields behind it.
    for (const Item& item : items(s, r, depth + 1)) out.merge(stringsOf(item, depth + 1));
    return out;
  }

  std::set<std::string> stringsOf(const Item& item, int depth) const {
    if (item.kind == Item::kString)
      return item.src ? std::set<std::string>{item.text} : std::set<std::string>{};
    if (item.kind == Item::kExpr) return values(*item.src, item.r, depth);
    throw Unresolved{"a whole table as a key"};
  }

  // Used where the argument is a container: a table gives the strings of its elements, and a
  // single value counts as its own element.
  std::set<std::string> elementValues(const Source& s, Range r, int depth) const {
    std::set<std::string> out;
    for (const Item& container : expressionItems(s, r, depth, {}))
      for (const Item& e :
           container.kind == Item::kTable ? elements(container) : std::vector<Item>{container})
        out.merge(stringsOf(e, depth + 1));
    return out;
  }

  // Unlike values(), this keeps a table as a table, so that a later index, field or loop can still
  // take it apart. A conditional or a sum goes to values(), which accepts strings alone.
  std::vector<Item> expressionItems(const Source& s, Range r, int depth, const Shape& shape) const {
    r = unwrapped(s, r);
    if (s.is(r.lo, "{")) return {tableAt(s, r.lo, shape)};
    if (s.isId(r.lo) && !s.id(r.lo, "std") && !s.id(r.lo, "nullptr") && !kSameKey.count(s.t[r.lo].s) &&
        split(s, r, "?").size() == 1 && split(s, r, "+").size() == 1) {
      std::vector<Item> found = items(s, r, depth);
      // A table that knows its own type keeps it; one without takes the shape of the declaration
      // or return type it is read for.
      for (Item& i : found)
        if (i.kind == Item::kTable && i.shape.type.empty() && i.shape.fields.empty()) i.shape = shape;
      return found;
    }
    std::vector<Item> out;
    for (const std::string& v : values(s, r, depth)) out.push_back({Item::kString, v, &s, r, {}});
    return out;
  }

  // What a name (with its calls, indexes and fields) stands for.
  std::vector<Item> items(const Source& s, Range r, int depth) const {
    if (depth > 12) throw Unresolved{"too deep"};
    if (!s.isId(r.lo)) throw Unresolved{"an expression"};
    size_t q = r.lo;
    std::string name = s.t[q++].s;
    while (q + 1 < r.hi && s.is(q, "::") && s.isId(q + 1)) name = s.t[q + 1].s, q += 2;
    std::vector<Item> found;
    if (s.is(q, "(")) {
      found = returned(s, name, depth);
      // The arguments of the call are skipped: the result is whatever the function's return
      // statements may give.
      q = s.match[q] + 1;
    } else {
      found = named(s, name, r.lo, depth);
    }
    while (q < r.hi) {
      if (s.is(q, "[")) {
        const size_t close = s.match[q];
        std::vector<Item> next;
        for (const Item& t : found) {
          if (t.kind != Item::kTable) throw Unresolved{"an index of a value"};
          std::vector<Item> all = elements(t);
          if (close == q + 2 && s.t[q + 1].kind == Token::kNumber) {
            const size_t k = std::stoul(s.t[q + 1].s);
            // A constant index past the end adds nothing.
            if (k < all.size()) next.push_back(all[k]);
          } else {
            // The value of any other index is unknown here, so each element is a possible result.
            next.insert(next.end(), all.begin(), all.end());
          }
        }
        found = std::move(next);
        q = close + 1;
      } else if ((s.is(q, ".") || s.is(q, "->")) && s.isId(q + 1) && !s.is(q + 2, "(")) {
        for (Item& t : found) t = field(t, s.t[q + 1].s);
        q += 2;
      } else {
        // Reached by a method call such as .size() or by an operator that has no meaning here.
        throw Unresolved{"a call on a value"};
      }
    }
    return found;
  }

  std::vector<Item> named(const Source& s, const std::string& name, size_t at, int depth) const {
    // Parameters are checked in each surrounding function, from the inside out, before any
    // variable is looked up.
    for (const Function& f : enclosingFunctions(s, at)) {
      auto p = std::find(f.params.begin(), f.params.end(), name);
      if (p == f.params.end()) continue;
      const size_t index = static_cast<size_t>(p - f.params.begin());
      // Stops the evaluation without an error: the wrapper's calls are visited on their own, so
      // following them here would read the keys twice.
      if (!f.name.empty() && isWrapperParam(s, f, index)) throw Forwarded{};
      return callerArguments(s, f, index, depth);
    }
    const std::vector<Definition> defs = definitions(s, name, at);
    if (defs.empty()) throw Unresolved{"no value for " + name};
    std::vector<Item> out;
    for (const Definition& d : defs) {
      std::vector<Item> add;
      if (d.kind == Definition::kValue && d.item.kind == Item::kTable) {
        add = {d.item};
      } else if (d.kind == Definition::kValue) {
        add = expressionItems(*d.item.src, d.item.r, depth + 1, d.item.shape);
      } else {
        for (const Item& c : expressionItems(*d.item.src, d.item.r, depth + 1, {})) {
          if (c.kind != Item::kTable) throw Unresolved{"a loop over a value"};
          for (const Item& e : elements(c)) {
            if (d.kind == Definition::kRangeFor) {
              add.push_back(e);
              continue;
            }
            if (e.kind != Item::kTable) throw Unresolved{"a binding of a value"};
            // A binding takes an element apart by position, so no struct is needed: the second
            // name over {"a", "b"} gets "b".
            std::vector<Range> parts = split(*e.src, {e.r.lo + 1, e.r.hi - 1}, ",");
            if (d.bindingIndex < parts.size())
              add.push_back({Item::kExpr, {}, e.src, parts[d.bindingIndex], {}});
          }
        }
      }
      out.insert(out.end(), add.begin(), add.end());
    }
    return out;
  }

  // A parameter of a function that is not a wrapper: what its callers in the same file pass.
  std::vector<Item> callerArguments(const Source& s, const Function& f, size_t index, int depth) const {
    if (f.name.empty()) throw Unresolved{"a parameter of a lambda"};
    std::vector<Item> out;
    bool called = false;
    for (size_t i = 0; i + 1 < s.t.size(); ++i) {
      // Calls inside the function's own body are left out; a recursive one would hand the
      // parameter to itself.
      if (!s.id(i, f.name.c_str()) || !isCall(s, i) || (i >= f.body.lo && i < f.body.hi)) continue;
      const std::vector<Range> args = arguments(s, i + 1);
      // Such a call leaves the parameter to its default or belongs to another overload. It does
      // not count as a call that shows a value.
      if (index >= args.size()) continue;
      called = true;
      for (const std::string& v : values(s, args[index], depth + 1))
        out.push_back({Item::kString, v, &s, args[index], {}});
    }
    if (!called) throw Unresolved{"a parameter of " + f.name};
    return out;
  }

  // What a function's return statements give.
  std::vector<Item> returned(const Source& s, const std::string& name, int depth) const {
    if (kSameKey.count(name) || name == "to_string" || name == "to_wstring")
      throw Unresolved{name == "to_string" || name == "to_wstring" ? "a number" : "a conversion"};
    // Nearer files come first, so a function of the same name elsewhere is used just when the file
    // and those near it define none.
    std::vector<const Source*> where = {&s};
    where.insert(where.end(), s.near.begin(), s.near.end());
    for (const auto& [n, other] : sources_)
      if (std::find(where.begin(), where.end(), &other) == where.end()) where.push_back(&other);
    for (const Source* w : where) {
      for (size_t i = 1; i + 1 < w->t.size(); ++i) {
        if (!w->id(i, name.c_str()) || !w->is(i + 1, "(") || w->is(i - 1, ".") || w->is(i - 1, "->"))
          continue;
        size_t k = w->match[i + 1] + 1;
        while (w->id(k, "const") || w->id(k, "noexcept")) ++k;
        // The opening brace after the parameter list sets a definition apart from declarations and
        // calls, and the token before the name must fit a return type or a qualifier.
        if (!w->is(k, "{") || !(w->isId(i - 1) || w->is(i - 1, "*") || w->is(i - 1, "::"))) continue;
        if (w->isId(i - 1) && isKeyword(w->t[i - 1].s)) continue;
        Shape shape;
        // In Row cA::make( the return type stands three tokens before the name, in Row make( just
        // one. It gives return {"a", 1}; the fields of Row.
        size_t typeAt = w->is(i - 1, "::") ? i - 3 : i - 1;
        if (w->isId(typeAt)) shape.type = w->t[typeAt].s;
        std::vector<Item> out;
        for (size_t j = k; j < w->match[k]; ++j) {
          if (!w->id(j, "return")) continue;
          size_t end = j + 1;
          // Brackets are jumped over, so a semicolon inside a lambda or brace does not end the
          // returned expression early.
          while (!w->is(end, ";"))
            end = w->is(end, "(") || w->is(end, "{") || w->is(end, "[") ? w->match[end] + 1 : end + 1;
          std::vector<Item> add = expressionItems(*w, {j + 1, end}, depth + 1, shape);
          out.insert(out.end(), add.begin(), add.end());
        }
        // The first definition found settles the result; overloads further on are not read.
        return out;
      }
    }
    throw Unresolved{"a call of " + name};
  }

  // A std::map keeps its entries in place, which the pointers in near and in the items depend on.
  std::map<std::string, Source> sources_;
  // Both are keyed by file name and then by function name. Wrappers in local_ are seen in that
  // file alone, those in exported_ also by files that include that header.
  std::map<std::string, Wrappers> local_, exported_;
  sKeyScan out_;
};

}  // namespace

sKeyScan scanTextKeys(const std::map<std::string, std::string>& sources) { return Scanner(sources).run(); }

// Names are made relative to the given folder, with forward slashes: base/a.h below src is stored
// as base/a.h, the way an include line spells it. A folder that does not exist makes the directory
// iterator throw.
std::map<std::string, std::string> readSources(const std::string& root,
                                               const std::vector<std::string>& folders) {
  std::map<std::string, std::string> out;
  for (const std::string& folder : folders) {
    const std::filesystem::path base = std::filesystem::path(root) / folder;
    for (const auto& e : std::filesystem::recursive_directory_iterator(base)) {
      const std::string ext = e.path().extension().string();
      if (!e.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
      std::ifstream in(e.path(), std::ios::binary);
      std::ostringstream text;
      text << in.rdbuf();
      // If two folders hold a file with the same relative name, the one read later replaces the
      // earlier.
      out[std::filesystem::relative(e.path(), base).generic_string()] = text.str();
    }
  }
  return out;
}

}  // namespace vhtest
