#!/usr/bin/env bash
# Sets up, builds and runs every test: the core's unit tests on the host
# (with AddressSanitizer and UndefinedBehaviorSanitizer), then the end-to-end
# tests of the real program under Wine and Xvfb with the switch simulator,
# the release packages (installer and zip) among them.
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

echo "== release packages (build/win32/selvix-<version>-setup.exe and -win32.zip)"
cmake --build --preset win32 --target package

echo "== end-to-end tests (selvix.exe under 32-bit Wine)"
python3 tests/e2e/run.py
