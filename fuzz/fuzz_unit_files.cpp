// The unit files' readers, chosen by the first byte: land, air and naval units, commanders,
// unit names, temporary visibility and pending air attacks. What a reader accepts is written
// back where the writer works on the list alone, and that text must read again.
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_common.h"
#include "units/commander.h"
#include "units/unit.h"
#include "units/unit_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  vh::cGra& g = vhfuzz::smallGame();
  // Each input starts from the same game: what an earlier input read is gone.
  auto clearRead = [&g] {
    for (auto& c : g.countries) {
      c->pendingAirAttackReports.clear();
      c->spottedEnemies.clear();
    }
  };
  clearRead();
  std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  vh::Warnings warnings;
  switch (data[0] % 7) {
    case 0: {
      vh::LandUnitList list;
      (void)vh::readLandUnitsText(text, L"land_units.csv", list, &warnings);
      break;
    }
    case 1: {
      vh::AirUnitList list;
      (void)vh::readAirUnitsText(text, L"air_units.csv", list, &warnings);
      break;
    }
    case 2: {
      vh::ShipList list;
      (void)vh::readNavalUnitsText(text, L"naval_units.csv", list, &warnings);
      break;
    }
    case 3: {
      vh::CommanderList list;
      if (vh::readCommandersText(text, L"commanders.csv", list, &warnings).ok()) {
        vh::CommanderList back;
        if (!vh::readCommandersText(vh::commandersText(list), L"commanders.csv", back, nullptr).ok())
          std::abort();
        if (back.size() != list.size()) std::abort();
      }
      break;
    }
    case 4:
      (void)vh::readUnitNamesText(text, L"unit_names.csv", g, &warnings);
      break;
    case 5: {
      (void)vh::readTemporaryVisibleText(text, L"temporary_visible.csv", g, &warnings);
      std::string written = vh::temporaryVisibleText(g);
      clearRead();
      if (!vh::readTemporaryVisibleText(written, L"temporary_visible.csv", g, nullptr).ok()) std::abort();
      if (vh::temporaryVisibleText(g) != written) std::abort();
      break;
    }
    default: {
      (void)vh::readAirshipAttacksText(text, L"airship_attacks.csv", g, &warnings);
      std::string written = vh::airshipAttacksText(g);
      clearRead();
      if (!vh::readAirshipAttacksText(written, L"airship_attacks.csv", g, nullptr).ok()) std::abort();
      if (vh::airshipAttacksText(g) != written) std::abort();
      break;
    }
  }
  return 0;
}
