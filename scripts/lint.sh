#!/usr/bin/env bash
# The tree's habits: one opener and one CSV reader, file-local names of their own in each unity
# batch, clang-format (the house style) and clang-tidy (the checks in .clang-tidy).
#   lint.sh           all four, over every source file
#   lint.sh --format  the reader, unity-name and format checks (CI runs them; no build needed)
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

# One opener and one CSV reader (scripts/one_reader.py says which ways round them it catches, and
# which files may take one, for their reason).
python3 "$root/scripts/one_reader.py"
# No file-local name meets another of its unity batch (scripts/unity_names.py says which it sees).
python3 "$root/scripts/unity_names.py"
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
