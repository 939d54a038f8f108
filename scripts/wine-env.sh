# Sourced by the run and test scripts: picks the Wine that can run here.
#
# The program is a 32-bit Windows program and runs under 32-bit Wine. Some
# machines (virtual machines among them) have a kernel that cannot run 32-bit
# Linux programs at all, and 32-bit Wine with them; there the same sources,
# built for 64-bit Windows, run under 64-bit Wine instead.
SELVIX_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

if /usr/lib/wine/wine --version >/dev/null 2>&1; then
  export SELVIX_WINE_ARCH=win32
  export SELVIX_WINE_LOADER=/usr/lib/wine/wine
  export SELVIX_BUILD_DIR="$SELVIX_ROOT/build/win32"
else
  export SELVIX_WINE_ARCH=win64
  export SELVIX_WINE_LOADER=/usr/lib/wine/wine64
  export SELVIX_BUILD_DIR="$SELVIX_ROOT/build/win64"
fi
export SELVIX_WINE_PRESET="$SELVIX_WINE_ARCH"
