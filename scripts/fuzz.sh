#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang in build-fuzz (not part of the default build)
# and runs each on a copy of its seed corpus from the sample data.
#   scripts/fuzz.sh [RUNS|SECONDSs] [TARGET...]   RUNS inputs per target (default 1000000), or
#                                                 "5s": five seconds each
# FUZZ_JOBS=N runs up to N targets at once, one core each (default 1: one after the other).
# FUZZ_GAME=DIR is the game folder the seeds and fuzz_save_folder read (default build/game).
# FUZZ_QUICK=1 builds without optimisation or debug information, several sources a compile (a unity
# build), the common standard headers precompiled and linked by lld: the CI's short check, whose
# build is most of its time. FUZZ_BUILD_ONLY=1 stops after the build.
# Each target's last lines go to build-fuzz/fuzz-logs/<target>.log; a crash, hang or sanitizer
# report stops that target with a non-zero status and leaves its reproducer in build-fuzz/.
# An input is at most 64 KiB, a media target's 4 MiB (see max_len_of). One that costs far more
# than its size is a fault too: more than 1 GB resident (the budget of a hostile file), one
# allocation of more than 256 MiB (four of the largest picture's pixels), or more than 10 s (an
# input takes up to half a second in the quick build's unoptimised code).
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-1000000}
shift || true
limit=(-runs="$runs")
case "$runs" in *s) limit=(-max_total_time="${runs%s}") ;; esac
build=build-fuzz
if [ "${FUZZ_QUICK:-0}" = 1 ]; then
  flavour=(-DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-O0 -DCMAKE_C_FLAGS_DEBUG=-O0 -DCMAKE_UNITY_BUILD=ON -DVH_PCH=ON
           -DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld)
else
  flavour=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_UNITY_BUILD=OFF)
fi
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja "${flavour[@]}" -DVH_FUZZ=ON -DVH_TESTS=OFF >/dev/null
cmake --build "$build" -j "${FUZZ_BUILD_JOBS:-3}" --target fuzz_all
[ "${FUZZ_BUILD_ONLY:-0}" = 1 ] && exit 0
game_root=$(cd "${FUZZ_GAME:-build/game}" && pwd)
game=$game_root/data/scenarios/Sample1939
src=data/scenarios/Sample1939
seeds=$build/seeds
rm -rf "$seeds"
mkdir -p "$seeds" "$build/fuzz-logs"
seed() {  # seed TARGET PREFIX_BYTE FILE...
  local t=$1 p=$2
  shift 2
  mkdir -p "$seeds/$t"
  for f in "$@"; do
    [ -f "$f" ] || continue
    if [ -n "$p" ]; then
      { printf "\\x$p"; cat "$f"; } >"$seeds/$t/$p-$(basename "$f")"
    else
      cp "$f" "$seeds/$t/$(basename "$f")"
    fi
  done
}
seed fuzz_save_files 00 $src/flags.txt
seed fuzz_save_files 01 $src/PlayerDefinedPlaces.txt
seed fuzz_save_files 02 $game/fow.dat
seed fuzz_save_files 03 $src/cities.csv
seed fuzz_save_files 04 $game/cities_supply_info.csv
seed fuzz_save_files 05 $game/cities_convoy_info.csv
seed fuzz_save_files 06 $src/topography.csv $game/topography.csv
seed fuzz_save_files 07 $src/ai_data.csv
seed fuzz_save_files 08 $src/sea_nodes.csv
seed fuzz_save_files 09 $src/fleets.csv
seed fuzz_unit_files 00 $src/land_units.csv
seed fuzz_unit_files 01 $src/air_units.csv
seed fuzz_unit_files 02 $src/naval_units.csv
seed fuzz_unit_files 03 $src/commanders.csv
seed fuzz_unit_files 04 $src/unit_names.csv
seed fuzz_unit_files 05 $game/temporary_visible.csv
seed fuzz_unit_files 06 $game/airship_attacks.csv
seed fuzz_ini "" $src/Info.ini data/Settings.ini data/CoreSettings.ini $src/consts_Britannia.ini
seed fuzz_map "" $game/map.wim
seed fuzz_countries "" $src/countries.csv
seed fuzz_consts "" $src/consts.ini
seed fuzz_string_base "" "$game_root"/lang_ENG.db
seed fuzz_layout "" "$game_root"/data/GUI_*.csv
seed fuzz_settings "" data/Settings.ini
# The game's small pictures (flags, the cursor, some unit pictures), and one small picture of each other
# kind libpng reads, with text and profile chunks among them.
find "$game_root/data" -name '*.png' -size -2k -print0 | while IFS= read -r -d '' f; do seed fuzz_png "" "$f"; done
python3 - "$seeds/fuzz_png" <<'PY'
import struct, sys, zlib
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
def png(name, width, height, depth, colour, lines, interlace=0, extra=b""):
    ihdr = struct.pack(">IIBBBBB", width, height, depth, colour, 0, 0, interlace)
    body = chunk(b"IHDR", ihdr) + extra + chunk(b"IDAT", zlib.compress(lines)) + chunk(b"IEND", b"")
    open(sys.argv[1] + "/" + name, "wb").write(b"\x89PNG\r\n\x1a\n" + body)
text = chunk(b"tEXt", b"Title\0flag") + chunk(b"zTXt", b"Comment\0\0" + zlib.compress(b"x" * 4000))
png("grey.png", 4, 4, 8, 0, b"\0\x10\x20\x30\x40" * 4, extra=text)
png("palette.png", 4, 2, 4, 3, b"\0\x01\x23" * 2, extra=chunk(b"PLTE", bytes(range(48))) + chunk(b"tRNS", b"\0\x80"))
png("grey-alpha-16.png", 2, 2, 16, 4, b"\0" + bytes(range(8)) + b"\2" + bytes(range(8)),
    extra=chunk(b"gAMA", struct.pack(">I", 45455)) + chunk(b"iCCP", b"p\0\0" + zlib.compress(b"\0" * 200)))
png("interlaced.png", 3, 3, 8, 2, bytes(64), interlace=1, extra=chunk(b"sRGB", b"\0") + chunk(b"sPLT", b"s\0\x08" + bytes(6)))
PY
# The game's own media as the build makes them, cut to an input's 64 KiB (a movie's first frames).
# The media's decoders have cases that only large files reach (chunk lists, comment blocks, tags
# of pictures): their inputs go to 4 MiB, every other target's to 64 KiB.
max_len_of() {  # max_len_of TARGET
  case $1 in
    fuzz_png | fuzz_movies | fuzz_music | fuzz_effects) echo 4194304 ;;
    *) echo 65536 ;;
  esac
}
seed_head() {  # seed_head TARGET FILE...
  local t=$1
  shift
  mkdir -p "$seeds/$t"
  for f in "$@"; do
    [ -f "$f" ] && head -c "$(max_len_of "$t")" "$f" >"$seeds/$t/$(basename "$f")"
  done
}
seed_head fuzz_movies "$game_root"/data/*.avi
seed_head fuzz_music "$game_root"/data/Music/*.ogg "$game_root"/data/credits.ogg "$game_root"/data/Music/IntroLogo.wav
seed_head fuzz_effects "$game_root"/data/sound/ButtonClick.wav "$game_root"/data/sound/drum_roll.wav \
  "$game_root"/data/Music/march.ogg
# Several files in one input, cut at a line "@@".
mkdir -p "$seeds/fuzz_event_files" "$seeds/fuzz_tutorial"
for s in Sample1939 Invasion Breakthrough; do
  {
    cat "data/scenarios/$s/event_files.txt"
    for x in data/scenarios/$s/events/*.xml; do
      [ -f "$x" ] || continue
      printf '\n@@\n'
      cat "$x"
    done
  } >"$seeds/fuzz_event_files/$s"
done
{ cat data/tutorials/Tutorial1939/markers.csv; printf '\n@@\n'; cat data/tutorials/Tutorial1939/tutorial.csv; } \
  >"$seeds/fuzz_tutorial/Tutorial1939"
# The save's files exist once the target has saved the sample: a run of no inputs writes them.
mkdir -p "$seeds/fuzz_save_folder"
(cd "$build" && VH_GAME_DIR="$game_root" VH_FUZZ_SEEDS="$PWD/seeds/fuzz_save_folder" ./fuzz_save_folder -runs=0 \
  >fuzz-logs/fuzz_save_folder-seeds.log 2>&1)
# The scenario's files, numbered as the target numbers them: a run of no inputs writes them.
mkdir -p "$seeds/fuzz_scenario_save"
(cd "$build" && VH_GAME_DIR="$game_root" VH_FUZZ_SEEDS="$PWD/seeds/fuzz_scenario_save" ./fuzz_scenario_save \
  -runs=0 >fuzz-logs/fuzz_scenario_save-seeds.log 2>&1)
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(fuzz_save_files fuzz_unit_files fuzz_ini fuzz_map fuzz_countries fuzz_consts
  fuzz_string_base fuzz_layout fuzz_event_files fuzz_tutorial fuzz_settings fuzz_save_folder fuzz_scenario_save fuzz_png
  fuzz_movies fuzz_music fuzz_effects)
run_target() {  # run_target TARGET: its result line; non-zero on a fault
  local t=$1
  mkdir -p "$seeds/$t" "$build/corpus/$t"
  if (cd "$build" && VH_GAME_DIR="$game_root" "./$t" "${limit[@]}" -max_len="$(max_len_of "$t")" -timeout=10 -rss_limit_mb=1024 -malloc_limit_mb=256 -print_final_stats=1 \
        "corpus/$t" "seeds/$t" >"fuzz-logs/$t.log" 2>&1); then
    echo "$t: $(grep -E '^stat::number_of_executed_units' "$build/fuzz-logs/$t.log" | awk '{print $2}') inputs, no fault"
  else
    echo "$t: FAULT, see $build/fuzz-logs/$t.log"
    return 1
  fi
}
jobs_max=${FUZZ_JOBS:-1}
status=0
running=0
for t in "${targets[@]}"; do
  if [ "$running" -ge "$jobs_max" ]; then
    wait -n || status=1
    running=$((running - 1))
  fi
  run_target "$t" &
  running=$((running + 1))
done
while [ "$running" -gt 0 ]; do
  wait -n || status=1
  running=$((running - 1))
done
exit $status
