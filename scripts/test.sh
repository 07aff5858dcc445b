#!/usr/bin/env bash
# Installs what is missing, checks the layers, the format and the reader check (with its table of
# snippets), builds the tests with AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer
# (and the thread hand-over tests with ThreadSanitizer) and runs them all headless.
#
#   test.sh              the suites of tests/parallel_suites.txt (they start programs or draw
#                        whole screens) each as its own process, in parallel; then every other test
#                        in one process, shuffled with a seed printed beforehand (each run another
#                        order; the CI's two cores have time for one); then the fuzz targets' short
#                        runs and the thread hand-over tests, and the player's build (as
#                        scripts/play.sh makes it), whose builds ran beside the tests
#   test.sh --each       every test alone through CTest (slow; hunts a test that leans on another)
#   test.sh --seeds A[,B...]  the shuffle seeds, one run each (to replay an order a run printed)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
each=0
seeds=""
while [ $# -gt 0 ]; do
  case "$1" in
    --each) each=1 ;;
    --seeds) seeds=$2; shift ;;
    *) echo "usage: test.sh [--each] [--seeds A[,B...]]" >&2; exit 2 ;;
  esac
  shift
done
if [ -z "$seeds" ]; then
  # gtest takes seeds 1..99999.
  seeds="$((RANDOM % 99999 + 1))"
fi

bash "$root/scripts/setup.sh"
jobs=$(nproc)
# ccache keys on paths below the checkout, so a fresh clone reuses what an earlier build of the
# same sources on this machine compiled: in the same folder (a CI's workspace) every compile; in
# another, the player's build's only, since a unity batch names its sources by their absolute
# paths (in its #include lines and its debug lines).
export CCACHE_BASEDIR=$root CCACHE_NOHASHDIR=1
# The precompiled headers (below): the compiler cache takes a compile that reads one only with
# these.
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export LSAN_OPTIONS=suppressions=$root/scripts/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1

# Each step says when it starts, in seconds since the start: CI must finish within 15 minutes on
# two cores.
step() { echo "== $1 (at ${SECONDS} s)"; }

step "layers and format"
python3 "$root/scripts/layers.py" check
python3 "$root/scripts/one_reader.py" --self-test
python3 "$root/scripts/sample_figures.py" --self-test
python3 "$root/scripts/play_figures.py" --self-test
bash "$root/scripts/lint.sh" --format

# Line tables only (-g1): the sanitizers' reports keep file and line, and the two builds compile
# about a quarter faster, which a two-core CI machine feels. A unity build compiles about eight sources
# as one, and the common standard headers are precompiled once per target: the headers each
# source compiled alone would parse again are a quarter of its compile. lld links the large
# sanitized executables in less than half the time of the default linker.
lld=(-DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld -DCMAKE_SHARED_LINKER_FLAGS=-fuse-ld=lld -DCMAKE_MODULE_LINKER_FLAGS=-fuse-ld=lld)
debug_flags=(-DCMAKE_CXX_FLAGS_DEBUG=-g1 -DCMAKE_C_FLAGS_DEBUG=-g1 -DCMAKE_UNITY_BUILD=ON -DVH_PCH=ON "${lld[@]}")
cmake -S "$root" -B "$root/build-test" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVH_SANITIZE=ON "${debug_flags[@]}" >/dev/null
step "sanitized build"
cmake --build "$root/build-test" -j "$jobs"
failed=()

# The fuzz targets', the thread tests' and the player's builds run beside the tests at the lowest
# priority, one after another: they take the time the tests leave a core idle (the one-process
# suite keeps about one core busy) and leave a running test nearly all of its core. What is left
# of them runs after the tests.
thread_tests=0
compgen -G "$root/tests/threads/*.cpp" >/dev/null && thread_tests=1
logs=$root/build-test/background
mkdir -p "$logs"
rm -f "$logs"/*.status
(
  if FUZZ_QUICK=1 FUZZ_BUILD_ONLY=1 FUZZ_BUILD_JOBS="$jobs" nice -n 19 bash "$root/scripts/fuzz.sh" \
    >"$logs/fuzz.log" 2>&1; then echo 0; else echo 1; fi >"$logs/fuzz.status"
  if [ $thread_tests = 1 ]; then
    if cmake -S "$root" -B "$root/build-tsan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVH_TSAN=ON "${debug_flags[@]}" \
        >"$logs/tsan.log" 2>&1 &&
      nice -n 19 cmake --build "$root/build-tsan" -j "$jobs" --target varnhold_thread_tests >>"$logs/tsan.log" 2>&1
    then echo 0; else echo 1; fi >"$logs/tsan.status"
  fi
  # The player's build as scripts/play.sh makes it: each source compiled alone, no precompiled
  # headers, optimised. A source that compiles only beside the others of its batch, or only with
  # the precompiled headers (a missing #include), fails here; so does a warning, which a player's
  # first build would print (as an error: a source that warns is compiled again at the next run,
  # and fails it again, where a log of warnings would hold only what was compiled anew).
  if cmake -S "$root" -B "$root/build-play" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVH_TESTS=OFF \
      -DCMAKE_COMPILE_WARNING_AS_ERROR=ON >"$logs/play.log" 2>&1 &&
    nice -n 19 cmake --build "$root/build-play" -j "$jobs" --target varnwar varnwar_pe vhtool >>"$logs/play.log" 2>&1
  then echo 0; else echo 1; fi >"$logs/play.status"
  # clang-tidy over the sources this branch changed: over the whole tree it takes some 1,600
  # processor seconds (5 a source), past the CI's budget on two cores.
  if nice -n 19 bash "$root/scripts/lint.sh" --tidy-changed >"$logs/tidy.log" 2>&1; then echo 0; else echo 1; fi \
    >"$logs/tidy.status"
) &
background=$!
built() {  # built NAME: whether the background build NAME succeeded; its log if not
  if [ "$(cat "$logs/$1.status" 2>/dev/null)" = 0 ]; then return 0; fi
  echo "the $1 build failed:"
  tail -n 60 "$logs/$1.log"
  return 1
}

if [ $each = 1 ]; then
  step "every test alone"
  (cd "$root/build-test" && ctest --output-on-failure -j "$jobs" --timeout 300 -L each) || failed+=("every test alone")
else
  step "tests that start programs or draw screens, one process per suite"
  (cd "$root/build-test" && ctest --output-on-failure -j "$jobs" --timeout 900 -L parallel) ||
    failed+=("the suites that start programs")

  # Everything else in one process, in a shuffled order that a failure can replay
  # (test.sh --seeds A).
  filter="-$(cat "$root/build-test/parallel_filter.txt")"
  for seed in ${seeds//,/ }; do
    step "one process, shuffled with seed $seed (replay: scripts/test.sh --seeds $seed)"
    (cd "$root/build-test" && VH_GAME_DIR="$root/build-test/game" \
      ./varnhold_tests --gtest_shuffle --gtest_random_seed="$seed" --gtest_brief=1 \
      --gtest_filter="$filter") || failed+=("one process, seed $seed")
  done
fi

step "the rest of the fuzz targets' and thread tests' builds"
# The tests are over: what is left of those builds runs at this script's own priority. At the
# lowest, a machine whose other work keeps its cores busy gives them almost nothing, for as long
# as that work lasts. Its programs come and go, so they are raised until the builds end (raising
# needs the right to, which CI's root has; without it they stay low, as before).
descendants() {  # descendants PID: the processes under PID, at any depth
  local child
  for child in $(pgrep -P "$1"); do
    echo "$child"
    descendants "$child"
  done
}
own_priority=$(nice)
while kill -0 $background 2>/dev/null; do
  renice -n "$own_priority" -p $background $(descendants $background) >/dev/null 2>&1 || true
  sleep 2
done
wait $background || true
# The fuzz targets, built by clang without optimisation and run a few seconds each so that their
# build cannot rot (scripts/fuzz.sh runs them long). fuzz_save_folder loads the game folder's sample.
# They run with the cores to themselves: a run's seconds are its inputs.
step "fuzz targets"
if built fuzz; then
  FUZZ_QUICK=1 FUZZ_BUILD_JOBS="$jobs" FUZZ_JOBS="$jobs" FUZZ_GAME="$root/build-test/game" \
    bash "$root/scripts/fuzz.sh" 3s || failed+=("fuzz targets")
else
  failed+=("fuzz targets' build")
fi

step "the player's build"
# What the compilers said, shown whether or not the build failed (nothing when it is clean): the
# log less CMake's own lines and the build's progress.
grep -v -E '^(-- |\[[0-9]+/[0-9]+\] )' "$logs/play.log" || true
if [ "$(cat "$logs/play.status" 2>/dev/null)" = 0 ]; then
  # The scenario at every bound played at its size, by the player's vhtool: a sanitized one takes
  # far past a suite's time. The test skips it in the sanitized run above.
  step "the scenario at every bound, played by the player's build"
  (cd "$root/build-test" && VH_OPTIMIZED_VHTOOL="$root/build-play/vhtool" VH_GAME_DIR="$root/build-test/game" \
    ./varnhold_tests --gtest_brief=1 --gtest_filter=GameLimitsSave.AScenarioAtEveryBoundPlaysAnImpulseAndItsSaveReloads) ||
    failed+=("the scenario at every bound, played by the player's build")
else
  failed+=("the player's build")
fi

step "clang-tidy over the changed sources"
cat "$logs/tidy.log"
[ "$(cat "$logs/tidy.status" 2>/dev/null)" = 0 ] || failed+=("clang-tidy")

if [ $thread_tests = 1 ]; then
  step "thread hand-over tests"
  if built tsan; then
    (cd "$root/build-tsan" && ctest --output-on-failure -j "$jobs" --timeout 300) || failed+=("thread hand-over tests")
  else
    failed+=("thread tests' build")
  fi
fi

step "done"
if [ ${#failed[@]} -gt 0 ]; then
  printf 'FAILED: %s\n' "${failed[@]}"
  exit 1
fi
echo "all passed"
