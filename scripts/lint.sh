#!/usr/bin/env bash
# The tree's habits: one opener and one CSV reader, clang-format (the house style) and
# clang-tidy (the checks in .clang-tidy).
#   lint.sh           all three, over every source file
#   lint.sh --format  the reader check and the format check (CI runs them; no build needed)
#   lint.sh --fix     reformats in place instead of reporting
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
mode=${1:-all}
mapfile -t files < <(git ls-files -- 'src/*.cpp' 'src/*.h' 'platform/*.cpp' 'platform/*.h' 'app/*.cpp' \
  'tools/*.cpp' 'tools/*.h' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp')
if [ "$mode" = --fix ]; then
  clang-format -i "${files[@]}"
  exit 0
fi

# One opener and one CSV reader. Every file the program reads goes through plat::openInputFile
# (the media and fonts directly, every data file and save through vh::readWholeFile), which
# refuses what is no regular file, a link out of its folder and a file past its size; every
# ';'-separated line is split by the CSV reader, which bounds a record before its fields are made.
# A file below may do otherwise, for its reason.
one_reader_allowed=(
  "platform/input_file.cpp: the opener"
  "platform/input_file.h: the opener"
  "src/base/paths.cpp: vh::readWholeFile, through the opener"
  "src/base/csv_reader.cpp: the CSV reader"
  "src/base/csv_rows.cpp: the CSV reader"
  "src/base/userfolder.cpp: the user's folder settings, read within 64 KiB before the log's folder exists"
  "src/base/safe_folder.cpp: opens the files and folders it writes for their handles (sync, locks), reads none"
  "src/base/log_rotation.cpp: holds the kept log open while it is removed, reads nothing"
)
open_re='std::i?fstream\b|\bf(d|re)?open[[:space:]]*\([^)]*"r|SDL_RWFromFile|IMG_Load|Mix_Load|::open[[:space:]]*\(.*O_RDONLY'
split_re="\\br?find[[:space:]]*\\([[:space:]]*L?';'|getline[[:space:]]*\\([^)]*,[[:space:]]*L?';'[[:space:]]*\\)|\\bstrtok(_r)?[[:space:]]*\\(|strchr[[:space:]]*\\([^)]*';'|views::split[[:space:]]*\\([^)]*';'"
readers_clean=1
for f in $(git ls-files -- 'src/*.cpp' 'src/*.h' 'platform/*.cpp' 'platform/*.h' 'app/*.cpp' 'app/*.h' 'tools/*.cpp' \
  'tools/*.h'); do
  allowed=0
  for entry in "${one_reader_allowed[@]}"; do [ "${entry%%:*}" = "$f" ] && allowed=1; done
  [ $allowed = 1 ] && continue
  while IFS= read -r hit; do
    echo "$f:${hit%%:*}: a file opened outside the one opener (vh::readWholeFile)" >&2
    readers_clean=0
  done < <(grep -nE "$open_re" "$f" | grep -vE '^[0-9]+:[[:space:]]*//')
  while IFS= read -r hit; do
    echo "$f:${hit%%:*}: a ';' line split outside the one CSV reader (base/csv_rows.h)" >&2
    readers_clean=0
  done < <(grep -nE "$split_re" "$f" | grep -vE '^[0-9]+:[[:space:]]*//')
done
[ $readers_clean = 1 ] || exit 1
echo "one opener, one CSV reader: clean"
clang-format --dry-run --Werror "${files[@]}"
echo "clang-format: clean"
[ "$mode" = --format ] && exit 0

# clang-tidy reads the compile commands of a plain build.
cmake -S "$root" -B "$root/build-lint" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVH_TESTS=OFF >/dev/null
cmake --build "$root/build-lint" --target varnhold_core vhtool >/dev/null
run-clang-tidy -p "$root/build-lint" -j "$(nproc)" -quiet 'src/|platform/|app/|tools/' >"$root/build-lint/tidy.log" 2>&1 || {
  grep -E 'warning:|error:' "$root/build-lint/tidy.log" | sort -u | head -50
  echo "clang-tidy: see build-lint/tidy.log"
  exit 1
}
echo "clang-tidy: clean"
