#!/usr/bin/env bash
# Sets up, builds and runs every test: the core's unit tests on the host
# (with AddressSanitizer and UndefinedBehaviorSanitizer), then the end-to-end
# tests of the real program under Wine and Xvfb with the switch simulator.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
source scripts/wine-env.sh

echo "== unit tests (host)"
cmake --preset host >/dev/null
cmake --build --preset host -j"$(nproc)"
ctest --preset host

echo "== selvix.exe (32-bit Windows)"
cmake --preset win32 >/dev/null
cmake --build --preset win32 -j"$(nproc)"

if [ "$SELVIX_WINE_PRESET" != win32 ]; then
  echo "== 32-bit Wine cannot run on this kernel: end-to-end tests use the $SELVIX_WINE_PRESET build"
  cmake --preset "$SELVIX_WINE_PRESET" >/dev/null
  cmake --build --preset "$SELVIX_WINE_PRESET" -j"$(nproc)"
fi

echo "== end-to-end tests (Wine $SELVIX_WINE_ARCH)"
python3 tests/e2e/run.py
