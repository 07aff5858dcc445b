// The readers of a saved game's own files, chosen by the first byte: flags, player places, fog
// of war, cities, the cities' supply and convoy info, topography, ai data, sea nodes, cities
// diagram and fleets. Each read is followed by its writer, whose text must read back.
#include <cstdlib>
#include <string>
#include <vector>

#include "countries/ai_data.h"
#include "fuzz_common.h"
#include "game/save_files.h"
#include "world/cities_diagram.h"
#include "world/fleet.h"
#include "world/sea_graph.h"
#include "world/strategic_moves.h"

// Each case is a round trip: a refused text normally ends it quietly, while a text that was
// accepted but whose written form is refused aborts, which the fuzzer reports as a crash. The
// small game is shared by all inputs, so what the fog and city info cases read into it stays there
// for later ones.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  vh::cGra& g = vhfuzz::smallGame();
  // The check above keeps size - 1 from wrapping round; an input of one byte gives its reader an
  // empty text.
  std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::vector<std::wstring> warnings;
  std::wstring error;
  // The remainder spreads all 256 byte values over the ten cases: 27 picks case 7, for example.
  switch (data[0] % 10) {
    case 0: {
      std::vector<int> flags;
      if (!vh::readFlagsText(text, L"flags.txt", flags, &warnings)) break;
      std::vector<int> back;
      if (!vh::readFlagsText(vh::flagsText(flags), L"flags.txt", back, nullptr)) std::abort();
      // Flags must come back equal in number and value, a stricter test than the cases that only
      // ask for a second successful read.
      if (back != flags) std::abort();
      break;
    }
    case 1: {
      vh::sMapPos places[10];
      if (!vh::readPlacesText(text, L"places.txt", places)) break;
      vh::sMapPos back[10];
      if (!vh::readPlacesText(vh::placesText(places), L"places.txt", back)) std::abort();
      for (int i = 0; i < 10; ++i)
        if (!(back[i] == places[i])) std::abort();
      break;
    }
    case 2: {
      if (vh::readFogOfWar(text, L"fow.dat", *g.map).ok()) {
        std::string bytes = vh::fogOfWarBytes(*g.map);
        // Reads back into the same map, so success is checked but not whether the fog is
        // unchanged.
        if (!vh::readFogOfWar(bytes, L"fow.dat", *g.map).ok()) std::abort();
      }
      break;
    }
    case 3: {
      std::vector<std::unique_ptr<vh::cCity>> cities;
      if (vh::readCitiesText(text, L"cities.csv", cities, &error, &warnings)) {
        std::vector<std::unique_ptr<vh::cCity>> back;
        if (!vh::readCitiesText(vh::writeCitiesText(cities), L"cities.csv", back, &error)) std::abort();
        // Only the number of cities is compared; a field changed by the round trip would pass.
        if (back.size() != cities.size()) std::abort();
      }
      break;
    }
    case 4:
    case 5: {
      bool convoy = data[0] % 10 == 5;
      for (auto& c : g.cities) {
        // Both lists go back to three entries, one per country of the small game, so values from
        // an earlier input don't carry over.
        c->supplyInfo.assign(3, 0);
        c->convoyInfo.assign(3, false);
      }
      (void)vh::readCitiesInfoText(text, L"info.csv", convoy, &warnings);
      // Written even when the input was refused: whatever the read left in the cities must still
      // give a text that reads back.
      std::string out =
          convoy ? vh::citiesConvoyInfoText(g.cities, 3) : vh::citiesSupplyInfoText(g.cities, 3);
      if (!vh::readCitiesInfoText(out, L"info.csv", convoy, nullptr).ok()) std::abort();
      break;
    }
    case 6: {
      vh::cStrategicMovesManager moves;
      if (moves.readTopographyFile(text, L"topography.csv", &error)) {
        // A second, empty manager takes the written text, so nothing kept from the first read can
        // help it succeed.
        vh::cStrategicMovesManager back;
        if (!back.readTopographyFile(moves.writeTopographyFile(), L"topography.csv", &error)) std::abort();
      }
      break;
    }
    case 7: {
      std::vector<vh::sCountryAiData> blocks(3);
      // These point into the vector's own elements, so blocks must not be resized while they are
      // in use.
      std::vector<vh::sCountryAiData*> ptrs{&blocks[0], &blocks[1], &blocks[2]};
      if (vh::readAiDataBlocks(text, ptrs, vh::gameAiCityAccess()).ok()) {
        std::vector<const vh::sCountryAiData*> cptrs{&blocks[0], &blocks[1], &blocks[2]};
        std::vector<vh::sCountryAiData> back(3);
        std::vector<vh::sCountryAiData*> bptrs{&back[0], &back[1], &back[2]};
        if (!vh::readAiDataBlocks(vh::writeAiDataBlocks(cptrs, vh::gameAiCityAccess()), bptrs,
                                  vh::gameAiCityAccess())
                 .ok())
          std::abort();
      }
      break;
    }
    case 8: {
      vh::cSeaGraph graph;
      if (graph.readNodes(text, L"sea_nodes.csv", &error, &warnings)) {
        vh::cSeaGraph back;
        if (!back.readNodes(graph.writeNodes(), L"sea_nodes.csv", &error)) std::abort();
      }
      break;
    }
    case 9: {
      std::vector<std::unique_ptr<vh::cFleet>> fleets;
      if (vh::readFleetsText(text, L"fleets.csv", 5, 3, fleets, &warnings).ok()) {
        std::vector<std::unique_ptr<vh::cFleet>> back;
        // Takes the same 5 and 3 as the first read, so the written text is judged under the limits
        // its fleets were accepted with.
        if (!vh::readFleetsText(vh::fleetsText(fleets), L"fleets.csv", 5, 3, back, nullptr).ok())
          std::abort();
      }
      break;
    }
  }
  return 0;
}
