#pragma once
// The most a game may hold of each kind, in one table: what a scenario, a save or a
// play-by-e-mail folder may bring, checked as each file is read, before anything is built, and
// kept to by the writers, so that a save the game writes is always one it reads back. Each bound
// is sized from what the game is built for; its comment says why.
#include <cstddef>
#include <cstdint>

namespace vh::limits {

// ---- The model: countries, cities, sea graph, units, names, events ----

// The map file addresses at most 100 x 100 hexes (the map reader's kMaxMapSide is this side). A
// sea node's marker and a land unit each take a hex of their own, so the hexes bound them.
inline constexpr int kMostMapSide = 100;
inline constexpr int kMostHexes = kMostMapSide * kMostMapSide;

// A hex names its owner, its controller and its first owner in one byte each (0 for none), so a
// country past 255 could hold no land. The relations and losses tables are N x N: 65,025 cells.
// The samples hold 3 to 10 (the closing pseudo-country counted), the generated game 30.
inline constexpr int kMostCountries = 255;

// Every city keeps its land distance to every other (4 bytes a pair): 64 MiB at 4,096 cities.
// The samples hold 5 to 23, the generated game 150 for its 30 countries (799 for 255).
inline constexpr int kMostCities = 4096;
// The land and sea links of the cities' routes, one row a direction: a city links to the cities
// round it and a port to the ports of its sea. The generated game holds 5.3 a city, the largest
// sample 2.3; sixteen a city leaves room for a port on a crowded sea.
inline constexpr int kMostCityLinks = 16 * kMostCities;

// Each sea zone and port is drawn on a main hex of its own. The samples hold up to 19 nodes, the
// generated game 66.
inline constexpr int kMostSeaNodes = kMostHexes;
// One row a direction of a link. Zones and ports touch as the regions of a flat map do, at most
// three links a node on average, so six rows; twice that leaves room for straits and for a port
// open to several zones. The generated game and the largest sample hold 2 a node.
inline constexpr int kMostSeaEdges = 12 * kMostSeaNodes;

// A land unit stands on a hex of its own; as many again wait in the reserve or ride ships. The
// generated game holds 2,000, the largest sample 43.
inline constexpr int kMostLandUnits = 2 * kMostHexes;
// An air unit is based on a hex of its own; as many again in the reserve. The generated game
// holds one for every 20 land units.
inline constexpr int kMostAirUnits = 2 * kMostHexes;
// Ships sail in fleets at the sea nodes or wait in the naval reserve; a fleet holds one ship at
// least. The generated game holds 100 ships in 54 fleets, the largest sample 34 in 14.
inline constexpr int kMostShips = 2 * kMostHexes;
inline constexpr int kMostFleets = kMostShips;
// Commanders lead land units.
inline constexpr int kMostCommanders = kMostLandUnits;
// Convoys sail between the ports as ships do, each costing transport points: no more of them
// than of ships. The generated game holds one a country, the samples none.
inline constexpr int kMostConvoys = kMostShips;

// The IDs of units, ships, fleets, commanders and convoys a file gives, and the last IDs a save
// keeps: each one made takes the next ID and none is reused. At most 2^30, so a game goes on to
// hand out a billion more; at the int's end it makes no more (cModel::roomFor).
inline constexpr int kLargestReadId = 1 << 30;

// unit_names.csv holds one row of name patterns for each of the 17 unit templates, a column for
// each country; the file is carried into every save as it was read. A row is at most 257
// patterns of some dozen characters: the samples' files are under 1 KB.
inline constexpr int kMostUnitNameRows = 256;
inline constexpr size_t kMostUnitNamesBytes = size_t{1} << 20;

// Events are numbered 0 to 60,000: the number indexes the marks of the events checked and fired.
inline constexpr int kMostEvents = 60001;
// The event files event_files.txt lists: the samples list 1 to 5. A file is read, parsed and
// kept as a tree for the whole game.
inline constexpr int kMostEventFiles = 1024;

// The computer's declarations of war told at the next check of the events: each is a dialog the
// player clicks away and a key of the save's Info.ini. One for each country; those past it
// are declared all the same, and logged.
inline constexpr int kMostWarDeclarationsTold = kMostCountries;
// The players of a play-by-e-mail game that a save's Info.ini names.
inline constexpr int kMostPbemPlayers = 8;

// ---- What play adds to a save, kept to as it is made ----
// The reports kept for the reports dialog, saved as reports.dat. A country-turn of the generated
// game adds some ten; 100,000 keep hundreds of turns of a 30-country game, and read in well under
// a second. Past the count or the bytes (half the read bound, so a save is always read back) the
// oldest quarter goes, as a log rotates. One report's text is cut at 16,384 characters, far past
// what its dialog shows, so one long event title cannot take the whole room.
inline constexpr int kMostReports = 100000;
inline constexpr size_t kMostReportsBytes = size_t{32} << 20;
inline constexpr size_t kLongestReportText = 16384;

// ai_data.csv: the computer's settings of every country, a few dozen values each, and its lists
// (targets, cities, sea zones, countries to press, the purchase queue). The events add to the
// lists a country's targets and the countries it presses, each at most kMostAiListEntries.
// A million values in all hold four such lists for every country of a 255-country game, and are
// read in well under a second. Each row holds a value at least, so the rows count against the
// same bound.
inline constexpr size_t kMostAiDataValues = size_t{1} << 20;
inline constexpr size_t kMostAiListEntries = 1024;

// auto_events.csv: the computer's choice of each event, one row an event.
inline constexpr int kMostAutoEventRows = kMostEvents;

// topography.csv and rail_topography.csv: each country's groups of the cities of its bloc, each
// city in one group. A country holds no more groups and group entries than the cities a game
// may hold, and the file a row for each, with a row naming the country.
inline constexpr size_t kMostTopographyRows =
    static_cast<size_t>(kMostCountries) * (1 + 2 * static_cast<size_t>(kMostCities));

// ---- Pictures and sounds ----
// Bounds of single files that the platform layer keeps itself, named here so the table is whole:
// a picture file's side (plat::kLargestPictureSide, 4096), a movie frame's side
// (plat::media::kLargestFrameSide, 2048), a movie's decoders and its sound queued ahead
// (platform/media, platform/video.cpp), one effect's length (plat::kLongestEffectFrames, 300 s),
// and a file's bytes (plat::kLargestInputFile, 64 MiB; a picture's file the bytes of the
// largest picture).

// The pictures the game holds at once, decoded: its own come to some 80 MB, all of them at once
// (the 2048 x 2048 GUI atlas and map skin, six 1024 x 768 wallpapers, the unit pictures and
// skins, the flags). Four pictures of the largest side fit, three times that: a scenario's or a
// mod's pictures in all, however many files or links to one file there are, stop there, the first
// ones loaded keeping their room.
inline constexpr uint64_t kMostPictureBytes = uint64_t{256} << 20;

// A flag is drawn from its top-left 128 x 85 pixels wherever it is shown (the game's own are
// 128 x 128): a larger one shows nothing more, and every country keeps its own. Twice that side
// leaves room for a mod's flags of another shape.
inline constexpr int kLargestFlagSide = 256;

// A scenario's or save's picture in the lists is drawn from its top-left 512 x 512 pixels (the
// game's own are 512 x 512); twice that side leaves room for another shape, and keeps its upload
// on the playing thread to a few milliseconds once it is decoded beside it.
inline constexpr int kLargestListPictureSide = 1024;

// The sound effects in all, at the mixer's rate: the bank's 28 effects of the game last some
// 30 s together, and half a minute each (14 minutes in all) is far beyond any. Fifteen minutes
// keep their memory to some 79 MB and their decoding at start-up to seconds, where 28 effects of
// five minutes each would take most of a gigabyte and a minute; an effect past what is left
// stays silent.
inline constexpr int kMostSoundEffectSeconds = 900;

}  // namespace vh::limits
