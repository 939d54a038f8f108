# Sourced by the run and test scripts: the 32-bit Wine that runs the shipped
# 32-bit program (setup.sh makes it run where the kernel refuses 32-bit
# programs), and the build that holds that program.
SELVIX_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

export SELVIX_WINE_ARCH=win32
export SELVIX_WINE_LOADER=/usr/lib/wine/wine
export SELVIX_BUILD_DIR="$SELVIX_ROOT/build/win32"
if ! "$SELVIX_WINE_LOADER" --version >/dev/null 2>&1; then
  echo "32-bit Wine ($SELVIX_WINE_LOADER) does not run on this machine; run scripts/setup.sh" >&2
  return 1 2>/dev/null || exit 1
fi
