#!/usr/bin/env bash
# Installs what is missing, builds the tests with AddressSanitizer and UndefinedBehaviorSanitizer
# (and the thread tests with ThreadSanitizer), and runs them all headless.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"
jobs=$(nproc)
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1

cmake -S "$root" -B "$root/build-test" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVH_SANITIZE=ON >/dev/null
cmake --build "$root/build-test" -j "$jobs"
status=0
(cd "$root/build-test" && ctest --output-on-failure -j "$jobs" --timeout 300) || status=1

if compgen -G "$root/tests/threads/*.cpp" >/dev/null; then
  cmake -S "$root" -B "$root/build-tsan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVH_TSAN=ON >/dev/null
  cmake --build "$root/build-tsan" -j "$jobs" --target varnhold_thread_tests
  (cd "$root/build-tsan" && ctest --output-on-failure -j "$jobs" --timeout 300) || status=1
fi
exit $status
