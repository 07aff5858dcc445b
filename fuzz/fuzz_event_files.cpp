// A scenario's events: the input is split at "\n@@\n" into event_files.txt and the files 0.xml to
// 3.xml of a scenario folder, and the three load steps (list and documents, validation, records)
// run on them. A refusal is a load result; nothing may crash, hang or grow without end. Each
// XML file's shape measured before parsing must be the parser's tree: the loader's bounds on
// depth and size rest on it.
#include <tinyxml.h>

#include <string>
#include <string_view>

#include "events/events_manager.h"
#include "events/xml_shape.h"
#include "fuzz_common.h"

namespace {
void checkShape(std::string_view xml) {
  std::string text(xml);
  vh::padXmlText(text);
  const vh::sXmlShape measured = vh::measureXml(text.c_str(), {200, 1000000, 64});
  if (measured.past != vh::sXmlShape::ePast::None) return;
  TiXmlDocument doc;
  doc.Parse(text.c_str(), nullptr, TIXML_DEFAULT_ENCODING);
  const vh::sXmlShape tree = vh::treeShape(doc);
  if (tree.deepest != measured.deepest || tree.parts != measured.parts) __builtin_trap();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vhfuzz::quietLog();
  static const std::filesystem::path folder = [] {
    std::filesystem::path f = vhfuzz::scratchFolder() / "events";
    std::filesystem::create_directories(f);
    return f;
  }();
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  const char* names[] = {"event_files.txt", "0.xml", "1.xml", "2.xml", "3.xml"};
  for (const char* name : names) {
    const size_t cut = rest.find("\n@@\n");
    const std::string_view part = rest.substr(0, cut);
    if (name != names[0]) checkShape(part);
    vhfuzz::writeScratch((std::string("events/") + name).c_str(),
                         reinterpret_cast<const uint8_t*>(part.data()), part.size());
    rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 4);
  }
  vh::cEventsManager events;
  if (events.loadEventFiles(folder).ok() && events.validateEvents().ok()) (void)events.loadAllEvents();
  return 0;
}
