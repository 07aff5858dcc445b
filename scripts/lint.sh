#!/usr/bin/env bash
# The tree's habits: one opener and one CSV reader, file-local names of their own in each unity
# batch, clang-format (the house style) and clang-tidy (the checks in .clang-tidy).
#   lint.sh           all four, over every source file
#   lint.sh --format  the reader, unity-name and format checks (CI runs them; no build needed)
#   lint.sh --tidy-changed [BASE]  clang-tidy alone, over the sources changed since BASE and those
#                     that include a changed header (CI runs it). BASE is by default where this
#                     branch left main; on main itself, the commit before (what a merge brought).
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

# clang-tidy reads the compile commands of a plain build: its configuration makes them (the whole
# tree's check builds it too, so that a source that does not compile is told as such first).
configure_lint() {
  cmake -S "$root" -B "$root/build-lint" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVH_TESTS=OFF >/dev/null
}
tidy() {  # tidy [regex of the files...]: clang-tidy over the compile commands' files that match
  run-clang-tidy -p "$root/build-lint" -j "$(nproc)" -quiet "$@" >"$root/build-lint/tidy.log" 2>&1 || {
    grep -E 'warning:|error:' "$root/build-lint/tidy.log" | sort -u | head -50
    echo "clang-tidy: see build-lint/tidy.log"
    exit 1
  }
}

if [ "$mode" = --tidy-changed ]; then
  base=${2:-}
  if [ -z "$base" ]; then
    main=$(git rev-parse -q --verify main || git rev-parse -q --verify origin/main || true)
    [ -n "$main" ] && base=$(git merge-base HEAD "$main" || true)
    if [ -z "$base" ] || [ "$base" = "$(git rev-parse HEAD)" ]; then base=HEAD~1; fi
  fi
  git rev-parse -q --verify "$base^{commit}" >/dev/null || {
    echo "clang-tidy: no commit $base to compare with (a shallow clone?): run lint.sh for the whole tree" >&2
    exit 2
  }
  mapfile -t changed < <(git diff --name-only --diff-filter=d "$base" -- src platform app tools)
  sources=()
  for f in "${changed[@]}"; do
    case "$f" in
      *.cpp) sources+=("$f") ;;
      *.h)  # the sources that include it, by its path from the tree's top or beside it
        mapfile -t -O "${#sources[@]}" sources < <(
          grep -rlF --include='*.cpp' -e "#include \"$f\"" src platform app tools
          grep -lF -e "#include \"$(basename "$f")\"" "$(dirname "$f")"/*.cpp 2>/dev/null || true) ;;
    esac
  done
  mapfile -t sources < <(printf '%s\n' "${sources[@]}" | sort -u | grep . || true)
  if [ ${#sources[@]} = 0 ]; then
    echo "clang-tidy: no source changed since $(git rev-parse --short "$base")"
    exit 0
  fi
  configure_lint
  # Each a regex of its whole path; a source no build compiles (a test's, a fuzz target's) is skipped.
  tidy $(printf '^%s$ ' "${sources[@]/#/$root/}" | sed 's/[.+]/\\&/g')
  echo "clang-tidy: ${#sources[@]} sources changed since $(git rev-parse --short "$base") clean"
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

configure_lint
cmake --build "$root/build-lint" --target varnhold_core vhtool >/dev/null
tidy 'src/|platform/|app/|tools/'
echo "clang-tidy: clean"
