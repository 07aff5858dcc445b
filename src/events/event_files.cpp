// The three load steps of the events: the list file and the XML documents, the validation of
// every comparison and effect against the method tables, and the records. An error is a load
// error naming the file and the line; the game goes back to the menu with it.
#include <tinyxml.h>

#include <algorithm>
#include <cstdlib>
#include <cwctype>
#include <optional>
#include <sstream>
#include <string_view>

#include "base/format.h"
#include "base/game_limits.h"
#include "base/log.h"
#include "base/paths.h"
#include "base/string_base.h"
#include "base/text.h"
#include "events/event_methods.h"
#include "events/events_manager.h"
#include "events/xml_shape.h"

namespace vh {

namespace {

std::wstring joined(const std::vector<std::wstring>& lines) {
  std::wstring out;
  for (const std::wstring& l : lines) out += (out.empty() ? L"" : L"\n") + l;
  return out;
}

// A leading decimal integer ("7abc" is 7); nothing without leading digits.
bool leadingInt(const char* text, int* out) {
  if (!text) return false;
  char* end = nullptr;
  long v = std::strtol(text, &end, 10);
  if (end == text || v < -2147483647L || v > 2147483647L) return false;
  *out = static_cast<int>(v);
  return true;
}

bool leadingNumber(const char* text, double* out) {
  if (!text) return false;
  char* end = nullptr;
  double v = std::strtod(text, &end);
  if (end == text) return false;
  *out = v;
  return true;
}

bool intAttribute(const TiXmlElement& e, const char* name, int* out) {
  return leadingInt(e.Attribute(name), out);
}

}  // namespace

// A key of the string base gives its translation, trimmed; any other text stays as written.
std::wstring localizeEventText(const char* utf8) {
  if (!utf8) return {};
  if (const wchar_t* t = stringBase().findText(utf8)) {
    std::wstring s(t);
    size_t b = 0, e = s.size();
    while (b < e && std::iswspace(static_cast<wint_t>(s[b]))) ++b;
    while (e > b && std::iswspace(static_cast<wint_t>(s[e - 1]))) --e;
    return s.substr(b, e - b);
  }
  return fromUtf8(utf8);
}

namespace {

std::wstring elementText(const TiXmlElement& e) { return localizeEventText(e.GetText()); }

void readOperand(const TiXmlElement& e, sEventOperand& op) {
  op.line = e.Row();
  for (const TiXmlAttribute* a = e.FirstAttribute(); a; a = a->Next()) {
    std::string name = a->Name();
    if (name == "method") {
      op.method = localizeEventText(a->Value());
    } else if (name == "paramString0") {
      op.paramString0 = localizeEventText(a->Value());
    } else if (name == "constValue") {
      leadingNumber(a->Value(), &op.constValue);
    } else if (name.size() == 6 && name.compare(0, 5, "param") == 0 && name[5] >= '0' && name[5] <= '9') {
      leadingNumber(a->Value(), &op.params[static_cast<size_t>(name[5] - '0')]);
    }
  }
}

void readExpression(const TiXmlElement& e, sEventExpression& x) {
  for (const TiXmlElement* c = e.FirstChildElement(); c; c = c->NextSiblingElement()) {
    std::string name = c->Value();
    if (name == "leftOperand") {
      readOperand(*c, x.left);
    } else if (name == "rightOperand") {
      readOperand(*c, x.right);
    } else if (name == "operator") {
      x.line = c->Row();
      x.op = localizeEventText(c->Attribute("value"));
    }
  }
}

void readEffect(const TiXmlElement& e, sEventEffect& effect) {
  effect.line = e.Row();
  for (const TiXmlAttribute* a = e.FirstAttribute(); a; a = a->Next()) {
    std::string name = a->Name();
    std::wstring* texts[] = {&effect.paramString0, &effect.paramString1, &effect.paramString2,
                             &effect.paramString3};
    if (name == "method") {
      effect.method = localizeEventText(a->Value());
    } else if (name.size() == 12 && name.compare(0, 11, "paramString") == 0 && name[11] >= '0' &&
               name[11] <= '3') {
      *texts[name[11] - '0'] = localizeEventText(a->Value());
    } else if (name.size() == 6 && name.compare(0, 5, "param") == 0 && name[5] >= '0' && name[5] <= '9') {
      leadingNumber(a->Value(), &effect.params[static_cast<size_t>(name[5] - '0')]);
    }
  }
}

// Expressions first, then the nested and/or nodes, whatever their order in the file.
void loadEventCondition(const TiXmlElement& e, sEventCondition& out) {
  out.kind = std::string(e.Value()) == "or" ? 1 : 0;
  for (const TiXmlElement* c = e.FirstChildElement("expression"); c; c = c->NextSiblingElement("expression"))
    readExpression(*c, out.expressions.emplace_back());
  for (const TiXmlElement* c = e.FirstChildElement(); c; c = c->NextSiblingElement()) {
    std::string name = c->Value();
    if (name == "and" || name == "or") loadEventCondition(*c, out.subConditions.emplace_back());
  }
}

// Every element of the name anywhere below the node, not inside another one of them.
void collect(const TiXmlNode& parent, const char* name, std::vector<const TiXmlElement*>& out) {
  for (const TiXmlElement* c = parent.FirstChildElement(); c; c = c->NextSiblingElement()) {
    if (std::string(c->Value()) == name)
      out.push_back(c);
    else
      collect(*c, name, out);
  }
}

// "data\scenarios\<name>\" in front of a listed path is the scenario folder as the working
// folder sees it; what follows must stay inside the scenario folder.
std::wstring withinScenario(std::wstring line, const std::filesystem::path& folder) {
  // A folder given with a closing separator ("Sample1939/") names itself in its parent.
  const std::filesystem::path name =
      folder.has_filename() ? folder.filename() : folder.parent_path().filename();
  std::wstring prefix = L"data\\scenarios\\" + pathToWide(name) + L"\\";
  auto lower = [](std::wstring s) {
    for (wchar_t& c : s) c = c == L'/' ? L'\\' : static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return s;
  };
  if (line.size() > prefix.size() && lower(line.substr(0, prefix.size())) == lower(prefix))
    line.erase(0, prefix.size());
  return line;
}

}  // namespace

namespace {

// Nesting deeper than any event needs: the parser and the readers after it recurse once per
// level, and a crafted document of a hundred thousand levels would overflow the stack.
constexpr int kMaxXmlDepth = 200;

// The parts (elements, attributes, texts) the event files of a scenario may hold: 64 for each
// event ID, 3.84 million. The samples' events hold one part in every 20 to 23 bytes (50 to 130
// in 1 to 3 KB), so a file filling the 64 MiB every read stops at holds about 3.2 million. A file
// of millions of empty elements, a few hundred bytes each in the parser's memory, is none.
constexpr size_t kPartsPerEventId = 64;
constexpr size_t kMaxEventParts = kPartsPerEventId * (kMaxEventId + 1);

// An effect reads 15 attributes, an operand 13. The parser looks each new attribute up among
// those before it: 40,000 on one element take ten seconds.
constexpr size_t kMaxAttributesPerElement = 64;

// What the parser's tree of a file may take in memory: this many times the file's size, and a
// little for a file of a few elements. The samples' events take 8 to 10 times their size; a file
// of nothing but empty elements or attributes would take 25 to 60 times.
constexpr size_t kTreeBytesPerFileByte = 20;
constexpr size_t kTreeBytesOfAnyFile = size_t{64} << 10;
// And all the trees of a scenario's event files together, kept for the whole session: the
// samples' take under a megabyte, a thousand times as many events some hundreds. Files of up to
// 64 MiB are read, whose trees could take 20 times that each.
constexpr size_t kTreeBytesOfAScenario = size_t{256} << 20;

// A listed file's path in a message: room for any real install, cut where a name is made up.
constexpr size_t kMaxShownPath = 400;

// A file of the scenario as the event loader reads it: through the checks of every read (a
// regular file, no link out, a size limit). Nothing with the reason when it is not read.
std::optional<std::string> readEventFile(const std::filesystem::path& file, std::wstring* why) {
  return readWholeFile(file, why);
}

// Line ends as the parser's own file reading leaves them: "\r\n" and a lone "\r" become "\n".
void toParserLineEnds(std::string& text) {
  size_t out = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\r') {
      if (i + 1 < text.size() && text[i + 1] == '\n') continue;
      c = '\n';
    }
    text[out++] = c;
  }
  text.resize(out);
}

// What the event files of a scenario have left of its bounds, used up file by file.
struct sEventBudget {
  size_t parts = kMaxEventParts;
  size_t treeBytes = kTreeBytesOfAScenario;
};

// What a listed file keeps for the whole game besides its tree: its document, which holds its
// path, and its name in the list of names.
size_t documentBytes(const std::filesystem::path& file) {
  return sizeof(TiXmlDocument) + sizeof(std::unique_ptr<TiXmlDocument>) + sizeof(std::wstring) +
         file.native().size() * (1 + sizeof(wchar_t));
}

// The document the parser would build, measured first: refused when it nests too deep, has an
// element of too many attributes, would take more memory than its size allows or than the
// scenario has left, or holds more parts than the scenario has left; it then uses them up.
bool withinEventBounds(const std::string& paddedText, size_t fileBytes, sEventBudget* left,
                       std::wstring* why) {
  const size_t ownBytes = kTreeBytesPerFileByte * fileBytes + kTreeBytesOfAnyFile;
  const size_t treeBytes = std::min(ownBytes, left->treeBytes);
  const sXmlShape shape =
      measureXml(paddedText.c_str(), {kMaxXmlDepth, left->parts, kMaxAttributesPerElement, treeBytes});
  size_t* partsLeft = &left->parts;
  using ePast = sXmlShape::ePast;
  if (shape.past == ePast::Depth)
    *why = wformat(L"elements nested more than %i deep at line %i", kMaxXmlDepth, shape.line);
  if (shape.past == ePast::Attributes)
    *why = wformat(L"an element with more than %llu attributes at line %i", kMaxAttributesPerElement,
                   shape.line);
  if (shape.past == ePast::Bytes && treeBytes < ownBytes)
    *why = wformat(
        L"more elements, attributes and texts than the event files of a scenario may hold in all: their "
        L"trees would take more than %llu bytes, from line %i; the files listed before it take %llu",
        kTreeBytesOfAScenario, shape.line, kTreeBytesOfAScenario - left->treeBytes);
  else if (shape.past == ePast::Bytes)
    *why = wformat(
        L"more elements, attributes and texts than a file of %llu bytes may hold: their tree would take "
        L"more than %llu bytes, %llu times the file's size and %llu more, from line %i",
        fileBytes, treeBytes, kTreeBytesPerFileByte, kTreeBytesOfAnyFile, shape.line);
  if (shape.past == ePast::Parts) {
    *why = wformat(
        L"more elements, attributes and texts than the event files of a scenario hold "
        L"(%llu: %llu for each of the %i event IDs), from line %i",
        kMaxEventParts, kPartsPerEventId, kMaxEventId + 1, shape.line);
    if (*partsLeft < kMaxEventParts)
      *why += wformat(L"; the files listed before it hold %llu", kMaxEventParts - *partsLeft);
  }
  if (shape.past != ePast::None) return false;
  *partsLeft -= shape.parts;
  left->treeBytes -= std::min(shape.bytes, left->treeBytes);
  return true;
}

// Parses a listed file; on a failure the reason, with the line where the parser has one.
std::unique_ptr<TiXmlDocument> parseEventFile(const std::filesystem::path& file, sEventBudget* left,
                                              std::wstring* why) {
  const size_t kept = documentBytes(file);
  if (kept > left->treeBytes) {
    *why = wformat(
        L"the event files listed before it already take the %llu bytes the event files of a "
        L"scenario may take in all",
        kTreeBytesOfAScenario);
    return nullptr;
  }
  left->treeBytes -= kept;
  std::optional<std::string> text = readEventFile(file, why);
  if (!text) return nullptr;
  toParserLineEnds(*text);
  const size_t fileBytes = text->size();
  padXmlText(*text);
  if (!withinEventBounds(*text, fileBytes, left, why)) return nullptr;
  auto doc = std::make_unique<TiXmlDocument>(file.string().c_str());
  doc->Parse(text->c_str(), nullptr, TIXML_DEFAULT_ENCODING);
  if (!doc->Error()) return doc;
  *why = fromUtf8(doc->ErrorDesc());
  if (doc->ErrorRow() > 0) *why += wformat(L" at line %i", doc->ErrorRow());
  return nullptr;
}

// "<line>: <what is wrong>" for a byte-order mark, a NUL byte or lines ended by a carriage
// return alone; nothing for a plain list.
std::optional<std::wstring> foreignListText(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF") || text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF"))
    return std::wstring(
        L"1: the file starts with a byte-order mark (Unicode text): the game reads the list as "
        L"plain text without one");
  if (const size_t zero = text.find('\0'); zero != std::string_view::npos)
    return wformat(L"%i: a NUL byte, which no file name holds",
                   1 + static_cast<int>(
                           std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(zero), '\n')));
  if (const size_t cr = text.find('\r'); cr != std::string_view::npos && cr + 1 < text.size() &&
                                         text[cr + 1] != '\n' && text.find('\n') == std::string_view::npos)
    return std::wstring(
        L"1: its lines end in a carriage return alone: the game reads lines ended by CR LF or LF");
  return std::nullopt;
}

}  // namespace

sLoadResult cEventsManager::loadEventFiles(const std::filesystem::path& scenarioFolder) {
  logLine(L"Initializing XML events file");
  // Each listed name is resolved in the scenario folder: its listing is read once for all.
  const cFolderListingScope listings;
  documents_.clear();
  documentNames_.clear();
  const std::filesystem::path list = scenarioFolder / "event_files.txt";
  std::wstring listWhy;
  std::optional<std::string> listText = readWholeFile(list, &listWhy);
  if (!listText) {
    std::error_code ec;
    // A scenario without a list has no events: no error, and nothing to log.
    if (!std::filesystem::exists(std::filesystem::symlink_status(list, ec))) return sLoadResult::success();
    return sLoadResult::malformed(pathToWide(list) + L": " + listWhy);
  }
  // Text no list of names holds would become part of a name: refused, naming the line.
  if (std::optional<std::wstring> why = foreignListText(*listText))
    return sLoadResult::malformed(pathToWide(list) + L":" + *why);
  // White space inside texts is kept as written; TinyXML would otherwise condense it.
  TiXmlBase::SetCondenseWhiteSpace(false);
  std::istringstream in(*listText);
  std::string raw;
  int lineNo = 0;
  sEventBudget left;
  while (std::getline(in, raw)) {
    ++lineNo;
    while (!raw.empty() && (raw.back() == '\r' || raw.back() == ' ' || raw.back() == '\t')) raw.pop_back();
    size_t start = raw.find_first_not_of(" \t");
    if (start == std::string::npos || raw[start] == ';') continue;
    // Each file listed is read, parsed and kept for the whole game, however often it is named.
    if (documents_.size() >= static_cast<size_t>(limits::kMostEventFiles))
      return sLoadResult::malformed(wformat(L"%s:%i: more than the %i event files a scenario may list",
                                            pathToWide(list), lineNo, limits::kMostEventFiles));
    std::wstring listed = withinScenario(fromUtf8(raw.substr(start)), scenarioFolder);
    std::wstring why;
    std::optional<std::filesystem::path> file = fileInsideFolder(scenarioFolder, listed, &why);
    std::unique_ptr<TiXmlDocument> doc = file ? parseEventFile(*file, &left, &why) : nullptr;
    if (!doc) {
      // The name as an excerpt: a listed name may be thousands of characters, and the dialog
      // would push the file and the reason after it off the screen.
      std::wstring message = wformat(L"ERROR initializing events from file %s. Exiting...",
                                     excerpt(fromUtf8(raw.substr(start))));
      logEventMessage(message);
      const std::wstring shown = pathToWide(list) + wformat(L":%i", lineNo);
      const std::wstring named = file ? excerpt(pathToWide(*file), kMaxShownPath) + L": " : std::wstring();
      message.append(L"\n").append(shown).append(L": ").append(named).append(why);
      return sLoadResult::malformed(std::move(message));
    }
    documentNames_.push_back(pathToWide(*file));
    documents_.push_back(std::move(doc));
  }
  return sLoadResult::success();
}

sLoadResult cEventsManager::validateEvents() {
  cEventMessageCapture capture;
  validationExpressions_.clear();
  validationEffects_.clear();
  logLine(L"Validation of events XML file. Searching for expressions...");
  std::vector<size_t> exprDoc, effectDoc;
  for (size_t d = 0; d < documents_.size(); ++d) {
    std::vector<const TiXmlElement*> found;
    collect(*documents_[d], "expression", found);
    for (const TiXmlElement* e : found) {
      logLine(L"<expression> found at row %i", e->Row());
      sEventExpression x;
      readExpression(*e, x);
      validationExpressions_.push_back(std::move(x));
      exprDoc.push_back(d);
    }
  }
  for (size_t i = 0; i < validationExpressions_.size(); ++i) {
    sEventExpression& x = validationExpressions_[i];
    bool ok = validateOperandMethod(x.left);
    ok = validateOperandMethod(x.right) && ok;
    ok = validateEventOperator(x) && ok;
    if (!ok) {
      logEventMessage(L"CRITICAL: Expression was incorrect. Terminating program. See errors above.");
      return sLoadResult::malformed(documentNames_[exprDoc[i]] + L":\n" + joined(capture.lines));
    }
  }
  logLine(L"Validation of events XML file. Searching for effects...");
  for (size_t d = 0; d < documents_.size(); ++d) {
    std::vector<const TiXmlElement*> found;
    collect(*documents_[d], "effect", found);
    for (const TiXmlElement* e : found) {
      logLine(L"<effect> found at row %i", e->Row());
      sEventEffect effect;
      readEffect(*e, effect);
      validationEffects_.push_back(std::move(effect));
      effectDoc.push_back(d);
    }
  }
  for (size_t i = 0; i < validationEffects_.size(); ++i) {
    sEventEffect& effect = validationEffects_[i];
    if (!validateEffectMethod(effect)) {
      logEventMessage(wformat(
          L"CRITICAL: Effect at line %i is not correct. See error messages above. Exiting...", effect.line));
      return sLoadResult::malformed(documentNames_[effectDoc[i]] + L":\n" + joined(capture.lines));
    }
  }
  return sLoadResult::success();
}

sLoadResult cEventsManager::loadAllEvents() {
  cEventMessageCapture capture;
  logLine(L"*****************************");
  logLine(L"*LOADING ALL EVENTS FROM DOM*");
  logLine(L"*****************************");
  // The scan's state and the reads it indexes belong to the list they were made for.
  events_.clear();
  reads_.clear();
  scan_ = sScan{};
  resumeAt_ = 0;
  int maxID = -1;
  size_t maxDocument = 0;  // the file of the event with the largest ID
  // A refused load keeps no event: one whose ID is past the checked marks must never be tested.
  auto failIn = [&](size_t d, const std::wstring& message) {
    events_.clear();
    logEventMessage(message);
    return sLoadResult::malformed(documentNames_[d] + L":\n" + message);
  };
  for (size_t d = 0; d < documents_.size(); ++d) {
    auto fail = [&](const std::wstring& message) { return failIn(d, message); };
    const TiXmlElement* root = documents_[d]->RootElement();
    if (!root) continue;
    for (const TiXmlElement* e = root->FirstChildElement("event"); e; e = e->NextSiblingElement("event")) {
      sEvent ev;
      ev.line = e->Row();
      const char* required[] = {"eventID", "countryID", "visibleByPlayer", "oneTimeChecking"};
      int* fields[] = {&ev.eventID, &ev.countryID, &ev.visibleByPlayer, &ev.oneTimeChecking};
      for (int k = 0; k < 4; ++k) {
        if (!intAttribute(*e, required[k], fields[k]))
          return fail(wformat(L"ERROR: <event> at line %i has no %S attribute or it's not an integer!",
                              e->Row(), std::string(required[k])));
        if (k == 0) logLine(L"Loading event id=%i at line %i", ev.eventID, e->Row());
      }
      // The checked marks are indexed by the ID: one below 0 would index before them.
      if (ev.eventID < 0)
        return fail(wformat(L"ERROR: <event> at line %i has eventID %i below 0", e->Row(), ev.eventID));
      if (!intAttribute(*e, "enableInPbem", &ev.enableInPbem)) ev.enableInPbem = 1;
      if (ev.eventID > maxID) {
        maxID = ev.eventID;
        maxDocument = d;
      }
      for (const TiXmlElement* c = e->FirstChildElement(); c; c = c->NextSiblingElement()) {
        std::string name = c->Value();
        if (name == "title") {
          ev.title = elementText(*c);
        } else if (name == "description") {
          ev.description = elementText(*c);
        } else if (name == "image") {
          ev.image = elementText(*c);
        } else if (name == "beginDate" || name == "endDate") {
          bool begin = name == "beginDate";
          int* parts[] = {begin ? &ev.beginDay : &ev.endDay, begin ? &ev.beginMonth : &ev.endMonth,
                          begin ? &ev.beginYear : &ev.endYear};
          const char* attrs[] = {"day", "month", "year"};
          for (int k = 0; k < 3; ++k)
            if (!intAttribute(*c, attrs[k], parts[k]))
              return fail(wformat(L"ERROR: <%S> at line %i has no '%S' attribute or it's not an integer!",
                                  name, c->Row(), std::string(attrs[k])));
        } else if (name == "condition") {
          for (const TiXmlElement* a = c->FirstChildElement(); a; a = a->NextSiblingElement()) {
            std::string n = a->Value();
            if (n == "and" || n == "or") {
              loadEventCondition(*a, ev.condition);
              break;
            }
          }
        } else if (name == "options") {
          for (const TiXmlElement* o = c->FirstChildElement("option"); o;
               o = o->NextSiblingElement("option")) {
            sEventOption& option = ev.options.emplace_back();
            intAttribute(*o, "optionID", &option.optionID);
            intAttribute(*o, "chanceAI", &option.chanceAI);
            for (const TiXmlElement* oc = o->FirstChildElement(); oc; oc = oc->NextSiblingElement()) {
              std::string on = oc->Value();
              if (on == "description") {
                option.description = elementText(*oc);
              } else if (on == "tooltip") {
                option.tooltip = elementText(*oc);
              } else if (on == "effects") {
                for (const TiXmlElement* f = oc->FirstChildElement("effect"); f;
                     f = f->NextSiblingElement("effect"))
                  readEffect(*f, option.effects.emplace_back());
              }
            }
          }
        }
      }
      // Its dialog would have no button and the computer no choice.
      if (ev.options.empty()) return fail(wformat(L"ERROR: <event> at line %i has no option", e->Row()));
      // Each event is checked at every end of an impulse, and an ID names one event.
      if (events_.size() >= static_cast<size_t>(limits::kMostEvents))
        return fail(wformat(L"ERROR: <event> at line %i is more than the %i events a scenario may hold",
                            e->Row(), limits::kMostEvents));
      events_.push_back(std::move(ev));
    }
  }
  logLine(
      L"Reserving memory for event bool vector... Max no. of events is %d, event with ID higher than %d will "
      L"crash...",
      kMaxEventId, kMaxEventId);
  // The largest ID is checked once all are read, after the line above, before anything is sized.
  if (maxID > kMaxEventId)
    return failIn(maxDocument, wformat(L"ERROR: maxID = %d (have to be >= 0 && <= %d", maxID, kMaxEventId));
  checked_.assign(static_cast<size_t>(maxID) + 1, false);
  fired_.assign(static_cast<size_t>(maxID) + 1, false);
  indexEventReads();
  logLine(L"*****************************");
  logLine(L"*  FINISHED LOADING EVENTS  *");
  logLine(L"*****************************");
  return sLoadResult::success();
}

sLoadResult cEventsManager::loadEvents(const std::wstring& scenarioPathFormat) {
  const std::filesystem::path folder = resolvePath(folderOfFileFormat(scenarioPathFormat));
  if (sLoadResult r = loadEventFiles(folder); !r) return r;
  if (sLoadResult r = validateEvents(); !r) return r;
  return loadAllEvents();
}

}  // namespace vh
