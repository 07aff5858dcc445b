// The shape of an XML document measured before parsing: the same depth and number of parts as
// the tree the parser builds from the same text, where quotes, '>' and tags hide in the places
// only the parser knows how to read, and where the parser stops on an error.
#include "events/xml_shape.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "test_paths.h"
#include "test_util.h"

using namespace vh;

namespace {

std::string padded(std::string text) {
  padXmlText(text);
  return text;
}

// What a tree holds in memory: its nodes and the strings that do not fit in their own buffers, at
// the capacity they have.
size_t heldBytes(const TiXmlNode& node) {
  auto held = [](const std::string& s) {
    return s.capacity() > std::string().capacity() ? s.capacity() + 1 : 0;
  };
  size_t bytes = 0;
  for (const TiXmlNode* c = node.FirstChild(); c; c = c->NextSibling()) {
    bytes += held(c->ValueStr()) + heldBytes(*c);
    if (const TiXmlElement* e = c->ToElement()) {
      bytes += sizeof(TiXmlElement);
      for (const TiXmlAttribute* a = e->FirstAttribute(); a; a = a->Next())
        bytes += sizeof(TiXmlAttribute) + held(a->NameTStr()) + held(a->ValueStr());
    } else if (c->ToDeclaration()) {
      bytes += sizeof(TiXmlDeclaration);
    } else {
      bytes += sizeof(TiXmlText);  // the largest of the others
    }
  }
  return bytes;
}

std::string nested(int depth) {
  std::string open, close;
  for (int i = 0; i < depth; ++i) {
    open += "<a>";
    close += "</a>";
  }
  return open + close;
}

TEST(XmlShape, CountsWhatTheParserBuilds) {
  const std::string sample = vhtest::readFile(std::filesystem::path(vhtest::sourceDir()) /
                                              "data/scenarios/Sample1939/events/war_1939.xml");
  const std::string documents[] = {
      sample,
      // A quote inside the declaration's quoted version, another after it.
      "<?xml version=\"><z '\"?><a><b><c/></b></a>",
      // Markup the parser does not know ends at the first '>', whatever the quotes.
      "< '><a><b/></a>",
      "<!DOCTYPE x [ <!ENTITY y \"<a>\"> ]><r><s/></r>",
      "<?pi x=\"'\"?><a><b/></a>",
      // Quoted '>' and "/>", an unquoted value, entities, comments and CDATA holding tags.
      "<a x='>' y=\"/>\" z=&quot;>t &amp; <!-- <b><b> --><![CDATA[<c><c>]]><d/>&#x3c;</a>",
      // White space between elements makes no text node; other text does.
      "<a>  <b/>\n  x <c> </c></a>",
      // Several top-level nodes; the parser stops at text outside any element.
      "<a/><b><c/></b><!-- c -->tail<d/>",
      // A byte-order mark and UTF-8; a declared legacy encoding; a UTF-8 lead byte before a quote.
      "\xEF\xBB\xBF<a>\xC3\xA9<b\xC3\xA9/></a>",
      "<?xml version=\"1.0\" encoding=\"ISO-8859-2\"?><a x=\"\xF0\"><b><c/></b></a>",
      "<?xml version=\"1.0\"?><e x=\"\xF0\">\"><f><g/></f></e>",
      // Names, values and texts longer than a string holds in itself.
      "<elementWithALongName attributeWithALongName=\"a value longer than sixteen\">a text longer than "
      "sixteen<!-- a comment longer than sixteen --><![CDATA[character data longer than sixteen]]></"
      "elementWithALongName>",
      // Where the parser fails: what it built up to there.
      "<a><b></a></b>",
      "<a b=\"1\" b=\"2\"><c/></a>",
      "<a><b><c>",
      "<a><b></b\n><c/></a >",
      "<a><b></bc><c/></a>",
      "<a/ ><b/>",
      "<a>&#xZZ;<b/></a>",
      "<a><!-- open",
      "<a><![CDATA[ open",
      "<a x=\"open",
      "<a x='1' \"><b/></a>",
      "",
      "  \n ",
      nested(150),
  };
  for (bool condensed : {false, true}) {
    TiXmlBase::SetCondenseWhiteSpace(condensed);
    for (const std::string& d : documents) {
      const std::string text = padded(d);
      TiXmlDocument doc;
      doc.Parse(text.c_str(), nullptr, TIXML_DEFAULT_ENCODING);
      const sXmlShape tree = treeShape(doc);
      const sXmlShape measured = measureXml(text.c_str(), {1000, 1000000, 1000});
      EXPECT_EQ(measured.past, sXmlShape::ePast::None);
      EXPECT_EQ(measured.deepest, tree.deepest) << d.substr(0, 80) << (condensed ? " condensed" : "");
      EXPECT_EQ(measured.parts, tree.parts) << d.substr(0, 80) << (condensed ? " condensed" : "");
      EXPECT_EQ(measured.bytes, tree.bytes) << d.substr(0, 80) << (condensed ? " condensed" : "");
      EXPECT_GE(tree.bytes, heldBytes(doc)) << d.substr(0, 80) << (condensed ? " condensed" : "");
    }
  }
  TiXmlBase::SetCondenseWhiteSpace(true);  // the parser's default
}

TEST(XmlShape, StopsAtTheFirstThingPastABound) {
  std::string attributes64 = "<e", attributes65;
  for (int i = 0; i < 64; ++i) attributes64 += " a" + std::to_string(i) + "=\"\"";
  attributes65 = attributes64 + " z=\"\"";
  using ePast = sXmlShape::ePast;
  const struct {
    std::string text;
    sXmlBounds bounds;
    ePast past;
    int line;
  } cases[] = {
      {"<r>\n" + nested(200) + "</r>", {200, 100000, 64}, ePast::Depth, 2},
      {"<r>\n" + nested(199) + "</r>", {200, 100000, 64}, ePast::None, 0},
      {"<?xml version=\"><z '\"?>\n\n" + nested(300), {200, 100000, 64}, ePast::Depth, 3},
      {"<r>\n<a/>\n<a/>\n<a/>\n</r>", {200, 3, 64}, ePast::Parts, 4},
      {"<r>\n<a/>\n<a/>\n<a/>\n</r>", {200, 4, 64}, ePast::None, 0},
      {"<r>\n" + attributes64 + "/></r>", {200, 100, 64}, ePast::None, 0},
      {"<r>\n" + attributes65 + "/></r>", {200, 100, 64}, ePast::Attributes, 2},
  };
  for (const auto& c : cases) {
    const std::string text = padded(c.text);
    const sXmlShape shape = measureXml(text.c_str(), c.bounds);
    EXPECT_EQ(shape.past, c.past) << c.text.substr(0, 60);
    EXPECT_EQ(shape.line, c.line) << c.text.substr(0, 60);
  }
  // The memory bound: what the whole document takes passes, a byte less stops at its last part.
  const std::string text = padded("<r>\n<a/>\n<b x='a value longer than sixteen'/></r>");
  const size_t whole = measureXml(text.c_str(), {200, 100, 64}).bytes;
  EXPECT_EQ(measureXml(text.c_str(), {200, 100, 64, whole}).past, ePast::None);
  const sXmlShape shape = measureXml(text.c_str(), {200, 100, 64, whole - 1});
  EXPECT_EQ(shape.past, ePast::Bytes);
  EXPECT_EQ(shape.line, 3);
}

}  // namespace
