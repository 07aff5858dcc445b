// A scenario's events: the input is split at "\n@@\n" into event_files.txt and the files 0.xml to
// 3.xml of a scenario folder, and the three load steps (list and documents, validation, records)
// run on them. A refusal is a load result; nothing may crash, hang or grow without end.
#include <string>
#include <string_view>

#include "events/events_manager.h"
#include "fuzz_common.h"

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
    vhfuzz::writeScratch((std::string("events/") + name).c_str(),
                         reinterpret_cast<const uint8_t*>(part.data()), part.size());
    rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 4);
  }
  vh::cEventsManager events;
  if (events.loadEventFiles(folder).ok() && events.validateEvents().ok()) (void)events.loadAllEvents();
  return 0;
}
