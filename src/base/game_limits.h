#pragma once
// The most a game may hold of each kind, in one table: what a scenario, a save or a
// play-by-e-mail folder may bring, checked as each file is read, before anything is built, and
// kept to by the writers, so that a save the game writes is always one it reads back. Each bound
// is sized from what the game is built for; its comment says why.
#include <cstddef>
#include <cstdint>

namespace vh::limits {

// ---- The model: countries, cities, sea graph, units, names, events ----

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
