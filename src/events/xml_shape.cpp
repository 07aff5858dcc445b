// The parser's own walk over a document, without its recursion and without keeping anything:
// every leaf (a declaration, comment, CDATA section, other markup, text, attribute) is read by
// the parser's own code, so a quote, a '>' or a tag hidden in one ends where the parser ends
// it; only the elements' nesting is followed here, with a stack of the open elements' end tags.
#include "events/xml_shape.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstring>
#include <unordered_set>
#include <vector>

namespace vh {

namespace {

// The parser's reading steps are protected members of its base class.
class cParserSteps : public TiXmlBase {
 public:
  using TiXmlBase::IsAlpha;
  using TiXmlBase::ReadName;
  using TiXmlBase::SkipWhiteSpace;
  using TiXmlBase::StringEqual;
};
using P = cParserSteps;

// A text node; the parser keeps only those that are not blank.
class cTextNode : public TiXmlText {
 public:
  cTextNode() : TiXmlText("") {}
  using TiXmlText::Blank;
};

// The kinds of part the parser builds; all but texts start with '<'.
enum class eNode { None, Declaration, Comment, CData, Other, Element, Text };

// What the parser's tree takes in memory, in the allocator's blocks (a header of 8 bytes, steps
// of 16, 32 at the least).
size_t blockBytes(size_t bytes) { return std::max<size_t>(32, (bytes + 8 + 15) & ~size_t{15}); }

// A string of this length: nothing beside itself while it fits in its own small buffer, else a
// block of up to twice its length, which appending a character at a time grows it to.
size_t stringBytes(size_t length) {
  static const size_t inPlace = std::string().capacity();
  return length <= inPlace ? 0 : blockBytes(2 * length + 1);
}
size_t stringBytes(const std::string& s) { return stringBytes(s.size()); }

size_t nodeBytes(eNode kind) {
  switch (kind) {
    case eNode::Declaration:
      return blockBytes(sizeof(TiXmlDeclaration));
    case eNode::Comment:
      return blockBytes(sizeof(TiXmlComment));
    case eNode::CData:
    case eNode::Text:
      return blockBytes(sizeof(TiXmlText));
    case eNode::Element:
      return blockBytes(sizeof(TiXmlElement));
    default:
      return blockBytes(sizeof(TiXmlUnknown));
  }
}

size_t declarationBytes(const TiXmlDeclaration& d) {
  return stringBytes(std::strlen(d.Version())) + stringBytes(std::strlen(d.Encoding())) +
         stringBytes(std::strlen(d.Standalone()));
}

size_t attributeBytes(const TiXmlAttribute& a) {
  return blockBytes(sizeof(TiXmlAttribute)) + stringBytes(a.NameTStr()) + stringBytes(a.ValueStr());
}

// The kind of node that starts at p, as the parser tells them apart.
eNode identify(const char* p, TiXmlEncoding encoding) {
  p = P::SkipWhiteSpace(p, encoding);
  if (!p || !*p || *p != '<') return eNode::None;
  if (P::StringEqual(p, "<?xml", true, encoding)) return eNode::Declaration;
  if (P::StringEqual(p, "<!--", false, encoding)) return eNode::Comment;
  if (P::StringEqual(p, "<![CDATA[", false, encoding)) return eNode::CData;
  if (P::StringEqual(p, "<!", false, encoding)) return eNode::Other;
  if (P::IsAlpha(static_cast<unsigned char>(p[1]), encoding) || p[1] == '_') return eNode::Element;
  return eNode::Other;
}

const char* parse(TiXmlBase& node, const char* p, TiXmlEncoding encoding) {
  return node.Parse(p, nullptr, encoding);
}

class cShapeWalk {
 public:
  cShapeWalk(const char* text, const sXmlBounds& bounds) : text_(text), bounds_(bounds) {}

  sXmlShape document();

 private:
  // Counting ends at `at`, past a bound; null, as the parser's failures.
  const char* stop(sXmlShape::ePast past, const char* at) {
    shape_.past = past;
    shape_.line = 1 + static_cast<int>(std::count(text_, at, '\n'));
    return nullptr;
  }
  // One more part, at `at`, taking `bytes`; false once past a bound.
  bool count(const char* at, size_t bytes) {
    if (++shape_.parts > bounds_.parts) {
      stop(sXmlShape::ePast::Parts, at);
      return false;
    }
    return spend(at, bytes);
  }
  // Bytes more of the part at `at`; false once past the bound.
  bool spend(const char* at, size_t bytes) {
    shape_.bytes += bytes;
    if (shape_.bytes <= bounds_.bytes) return true;
    stop(sXmlShape::ePast::Bytes, at);
    return false;
  }
  const char* leaf(eNode kind, const char* p, TiXmlEncoding encoding, TiXmlEncoding* declared = nullptr);
  const char* element(const char* p, TiXmlEncoding encoding);
  const char* startTag(const char* p, TiXmlEncoding encoding, bool* empty);

  const char* const text_;
  const sXmlBounds bounds_;
  sXmlShape shape_;
  std::string name_;                                // of the element read last
  std::unordered_set<std::string> attributeNames_;  // of its attributes
};

// A node other than an element (counted), read by the parser's own code with the strings it
// keeps; null where the parser fails or past a bound. A declaration gives the encoding it names
// in `declared`.
const char* cShapeWalk::leaf(eNode kind, const char* p, TiXmlEncoding encoding, TiXmlEncoding* declared) {
  const char* const at = p;
  auto kept = [&](const char* end, size_t bytes) { return spend(at, bytes) ? end : nullptr; };
  switch (kind) {
    case eNode::Declaration: {
      TiXmlDeclaration declaration;
      p = parse(declaration, p, encoding);
      const char* name = declaration.Encoding();
      if (declared)
        *declared = !*name || P::StringEqual(name, "UTF-8", true, TIXML_ENCODING_UNKNOWN) ||
                            P::StringEqual(name, "UTF8", true, TIXML_ENCODING_UNKNOWN)
                        ? TIXML_ENCODING_UTF8
                        : TIXML_ENCODING_LEGACY;
      return kept(p, declarationBytes(declaration));
    }
    case eNode::Comment: {
      TiXmlComment comment;
      p = parse(comment, p, encoding);
      return kept(p, stringBytes(comment.ValueStr()));
    }
    case eNode::CData: {
      cTextNode text;
      text.SetCDATA(true);
      p = parse(text, p, encoding);
      return kept(p, stringBytes(text.ValueStr()));
    }
    default: {
      TiXmlUnknown other;
      p = parse(other, p, encoding);
      return kept(p, stringBytes(other.ValueStr()));
    }
  }
}

// An element's start tag up to its '>' (or its "/>" when empty): its name (into name_) and its
// attributes. The parser stops at a repeated attribute.
const char* cShapeWalk::startTag(const char* p, TiXmlEncoding encoding, bool* empty) {
  p = P::SkipWhiteSpace(p, encoding);
  if (!p || *p != '<') return nullptr;
  const char* const at = p;
  name_.clear();
  p = P::ReadName(P::SkipWhiteSpace(p + 1, encoding), &name_, encoding);
  if (!spend(at, stringBytes(name_)) || !p || !*p) return nullptr;
  if (!attributeNames_.empty()) attributeNames_.clear();
  for (;;) {
    p = P::SkipWhiteSpace(p, encoding);
    if (!p || !*p) return nullptr;
    if (*p == '/') {
      if (p[1] != '>') return nullptr;
      *empty = true;
      return p + 2;
    }
    if (*p == '>') {
      *empty = false;
      return p + 1;
    }
    if (attributeNames_.size() == bounds_.attributesPerElement) return stop(sXmlShape::ePast::Attributes, p);
    const char* at = p;
    TiXmlAttribute attribute;
    p = parse(attribute, p, encoding);
    if (!p || !*p || !attributeNames_.insert(attribute.NameTStr()).second ||
        !count(at, attributeBytes(attribute)))
      return nullptr;
  }
}

// An element and all it holds (p at its '<'); past its end tag, or null where the parser fails.
const char* cShapeWalk::element(const char* p, TiXmlEncoding encoding) {
  std::vector<std::string> open;  // "</name" of the elements entered, the innermost last
  bool atStartTag = true;
  for (;;) {
    if (atStartTag) {
      const int depth = static_cast<int>(open.size()) + 1;
      if (depth > bounds_.depth) return stop(sXmlShape::ePast::Depth, p);
      shape_.deepest = std::max(shape_.deepest, depth);
      bool empty = false;
      p = startTag(p, encoding, &empty);
      if (!p) return nullptr;
      if (!empty) open.push_back("</" + name_);
      if (open.empty()) return p;
      atStartTag = false;
    }
    // The content of the innermost open element: texts and nodes in any order, then its end tag.
    const char* withWhiteSpace = p;
    p = P::SkipWhiteSpace(p, encoding);
    if (!p || !*p) return nullptr;
    if (*p != '<') {
      cTextNode text;
      const char* at = TiXmlBase::IsWhiteSpaceCondensed() ? p : withWhiteSpace;
      p = parse(text, at, encoding);
      if (!text.Blank() && !count(at, nodeBytes(eNode::Text) + stringBytes(text.ValueStr()))) return nullptr;
    } else if (P::StringEqual(p, "</", false, encoding)) {
      // The end tag: white space may stand before its '>'.
      if (!P::StringEqual(p, open.back().c_str(), false, encoding)) return nullptr;
      p = P::SkipWhiteSpace(p + open.back().size(), encoding);
      if (!p || *p != '>') return nullptr;
      ++p;
      open.pop_back();
      if (open.empty()) return p;
    } else {
      const eNode kind = identify(p, encoding);
      if (kind == eNode::None || !count(p, nodeBytes(kind))) return nullptr;
      if (kind == eNode::Element)
        atStartTag = true;
      else
        p = leaf(kind, p, encoding);
    }
  }
}

// The parser's document loop: nodes one after another until one fails or none starts. The first
// declaration met while the encoding is unknown decides it.
sXmlShape cShapeWalk::document() {
  const char* p = text_;
  if (!p || !*p) return shape_;
  TiXmlEncoding encoding = TIXML_ENCODING_UNKNOWN;
  const auto* u = reinterpret_cast<const unsigned char*>(p);
  if (u[0] == 0xEF && u[1] == 0xBB && u[2] == 0xBF) encoding = TIXML_ENCODING_UTF8;
  p = P::SkipWhiteSpace(p, encoding);
  while (p && *p) {
    const eNode kind = identify(p, encoding);
    if (kind == eNode::None || !count(p, nodeBytes(kind))) break;
    TiXmlEncoding declared = encoding;
    p = kind == eNode::Element ? element(p, encoding) : leaf(kind, p, encoding, &declared);
    if (encoding == TIXML_ENCODING_UNKNOWN) encoding = declared;
    p = P::SkipWhiteSpace(p, encoding);
  }
  return shape_;
}

}  // namespace

sXmlShape measureXml(const char* text, const sXmlBounds& bounds) {
  return cShapeWalk(text, bounds).document();
}

namespace {
eNode kindOf(const TiXmlNode& node) {
  switch (node.Type()) {
    case TiXmlNode::TINYXML_ELEMENT:
      return eNode::Element;
    case TiXmlNode::TINYXML_COMMENT:
      return eNode::Comment;
    case TiXmlNode::TINYXML_TEXT:
      return eNode::Text;
    case TiXmlNode::TINYXML_DECLARATION:
      return eNode::Declaration;
    default:
      return eNode::Other;
  }
}

void addTree(const TiXmlNode& node, int depth, sXmlShape& out) {
  for (const TiXmlNode* c = node.FirstChild(); c; c = c->NextSibling()) {
    ++out.parts;
    out.bytes += nodeBytes(kindOf(*c));
    if (const TiXmlDeclaration* d = c->ToDeclaration())
      out.bytes += declarationBytes(*d);
    else
      out.bytes += stringBytes(c->ValueStr());
    if (const TiXmlElement* e = c->ToElement()) {
      out.deepest = std::max(out.deepest, depth + 1);
      for (const TiXmlAttribute* a = e->FirstAttribute(); a; a = a->Next()) {
        ++out.parts;
        out.bytes += attributeBytes(*a);
      }
      addTree(*c, depth + 1, out);
    }
  }
}
}  // namespace

sXmlShape treeShape(const TiXmlNode& document) {
  sXmlShape out;
  addTree(document, 0, out);
  return out;
}

}  // namespace vh
