#pragma once
// What the XML parser will build from a text, found before it builds anything: how deep its
// elements nest, how many parts (nodes of every kind and attributes) the document will hold and
// what they take in memory. The parser recurses once per level of nesting and spends a few
// hundred bytes a part, so a crafted file could overflow the stack or take gigabytes; the loader
// measures first.
#include <cstddef>
#include <cstdint>
#include <string>

class TiXmlNode;

namespace vh {

// What a document may hold before counting stops.
struct sXmlBounds {
  int depth = 0;                    // elements nested this deep (a root element is 1 deep)
  size_t parts = 0;                 // elements, texts, comments, declarations and attributes
  size_t attributesPerElement = 0;  // the parser looks each new one up among those before it
  size_t bytes = SIZE_MAX;          // the tree in memory, as sXmlShape::bytes counts it
};

struct sXmlShape {
  enum class ePast { None, Depth, Parts, Attributes, Bytes };
  int deepest = 0;
  size_t parts = 0;
  // The tree in memory: each part's node and each name, value or text longer than a string keeps
  // inside itself, at the most appending grows it to (twice its length), in the allocator's
  // blocks.
  size_t bytes = 0;
  ePast past = ePast::None;  // the bound counting stopped at
  int line = 0;              // the line it stopped on
};

// The parser reads a few bytes past the end of an unfinished attribute or text: the text it is
// given, and measured here, ends with this many more zero bytes.
inline constexpr size_t kXmlZeroPadding = 8;
inline void padXmlText(std::string& text) { text.append(kXmlZeroPadding, '\0'); }

// The document as the parser reads `text` (padded, in the parser's automatic encoding and its
// current white-space setting), up to where the parser would stop on an error, or up to the
// first thing past a bound.
sXmlShape measureXml(const char* text, const sXmlBounds& bounds);

// The same counts over a tree the parser built (recursively: for a tree within the bounds).
sXmlShape treeShape(const TiXmlNode& document);

}  // namespace vh
