#!/usr/bin/env bash
# Installs what building, running and testing Varnhold need on Debian 12. Fast when all is there.
set -euo pipefail
PKGS=(build-essential cmake ninja-build ccache pkg-config
      libsdl2-dev libsdl2-ttf-dev libpng-dev libdeflate-dev
      libavformat-dev libavcodec-dev libswscale-dev libswresample-dev libavutil-dev
      libboost-dev libboost-filesystem-dev libboost-system-dev
      libtinyxml-dev zlib1g-dev googletest libgtest-dev libgmock-dev libbenchmark-dev
      fonts-dejavu-core fonts-dejavu-extra xdg-user-dirs
      # What scripts/test.sh and scripts/lint.sh call besides the compiler: the layer check
      # (python3), the file list (git), the format and the checks (clang-format, clang-tidy with
      # run-clang-tidy), the background builds' processes (pgrep).
      python3 git clang-format clang-tidy procps
      # The fuzz targets: clang with its libFuzzer and sanitizer runtimes; lld, the test builds'
      # linker.
      clang libclang-rt-dev lld
      # A virtual X server, for the test of a display lost under the running game.
      xvfb)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
