#!/usr/bin/env bash
# Installs what is missing, checks the layers and the format, builds the tests with
# AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer (and the thread hand-over tests
# with ThreadSanitizer) and runs them all headless: each test alone through CTest, and the whole
# executable once more in one process in shuffled order, so a test that leans on another shows.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"
jobs=$(nproc)
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export LSAN_OPTIONS=suppressions=$root/scripts/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1

python3 "$root/scripts/layers.py" check
bash "$root/scripts/lint.sh" --format

cmake -S "$root" -B "$root/build-test" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVH_SANITIZE=ON >/dev/null
cmake --build "$root/build-test" -j "$jobs"
status=0
(cd "$root/build-test" && ctest --output-on-failure -j "$jobs" --timeout 300) || status=1
echo "One process, shuffled:"
(cd "$root/build-test" && VH_GAME_DIR="$root/build-test/game" ./varnhold_tests --gtest_shuffle --gtest_brief=1) || status=1

if compgen -G "$root/tests/threads/*.cpp" >/dev/null; then
  cmake -S "$root" -B "$root/build-tsan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVH_TSAN=ON >/dev/null
  cmake --build "$root/build-tsan" -j "$jobs" --target varnhold_thread_tests
  (cd "$root/build-tsan" && ctest --output-on-failure -j "$jobs" --timeout 300) || status=1
fi
exit $status
