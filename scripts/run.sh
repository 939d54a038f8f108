#!/usr/bin/env bash
# Sets up, builds and starts selvix under Wine, in a private Wine prefix, with
# the switch simulator attached as the switch and its window beside the
# program's. Arguments go to the program (for example "auto"). With no
# display, the program runs on a virtual one (Xvfb) and screenshots of its
# window and of both windows are saved.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
source scripts/wine-env.sh

cmake --preset win32 >/dev/null
cmake --build --preset win32 -j"$(nproc)"

run_dir="$PWD/build/run"
mkdir -p "$run_dir"
cp "$SELVIX_BUILD_DIR/selvix.exe" "$SELVIX_BUILD_DIR/tools/ftd2xx_sim/ftd2xx.dll" "$run_dir/"
# The simulator's control file: commands of an earlier run are not carried out again.
rm -f "$run_dir/switch.control"

export WINEPREFIX="$PWD/build/wine-prefix" WINEARCH="$SELVIX_WINE_ARCH" WINEDEBUG=-all
export SELVIX_SIM_WINDOW=1
export SELVIX_SIM_LOG="Z:${run_dir//\//\\}\\switch.log"
# Wine starts its desktop with the first program of a prefix's session, so
# the display must be there before any Wine command runs.
headless=false
if [ -z "${DISPLAY:-}" ]; then
  headless=true
  exec 3< <(Xvfb -displayfd 1 -screen 0 1280x800x24 -nolisten tcp 2>"$run_dir/xvfb.log")
  xvfb_pid=$!
  read -r display <&3
  export DISPLAY=":$display"
fi

if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "run: creating the Wine prefix $WINEPREFIX"
  "$SELVIX_WINE_LOADER" wineboot -i >"$run_dir/wine.log" 2>&1
  wineserver -w
fi
# Wine's own fonts (Marlett for the title-bar buttons, MS Sans Serif for the
# window) go into the prefix: this Wine does not load them from its data folder.
cp -n /usr/share/wine/fonts/* "$WINEPREFIX/drive_c/windows/Fonts/"

# Without a window manager (Xvfb) Wine draws the title bars itself.
x11_key='HKCU\Software\Wine\X11 Driver'
if ! $headless; then
  "$SELVIX_WINE_LOADER" reg delete "$x11_key" /v Managed /f >/dev/null 2>&1 || true
else
  "$SELVIX_WINE_LOADER" reg add "$x11_key" /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
fi
wineserver -w

cd "$run_dir"
if ! $headless; then
  echo "run: starting selvix; the switch's control bytes are logged in $run_dir/switch.log"
  echo "run: pull the USB cable with the simulator's button or: echo pull >> $run_dir/switch.control"
  "$SELVIX_WINE_LOADER" selvix.exe "$@" >>"$run_dir/wine.log" 2>&1 || true
  exit 0
fi

# No display: the program runs on Xvfb and screenshots are saved.
"$SELVIX_WINE_LOADER" selvix.exe "$@" >>"$run_dir/wine.log" 2>&1 &
app_pid=$!

# The window whose title holds $1, once it shows (empty when it does not).
find_window() {
  local found=""
  for _ in $(seq 1 60); do
    found=$(xdotool search --name "$1" 2>/dev/null | head -n 1 || true)
    if [ -n "$found" ] || ! kill -0 "$app_pid" 2>/dev/null; then break; fi
    sleep 0.5
  done
  echo "$found"
}

window=$(find_window "Video V1.0")
simulator=""
if [ -n "$window" ]; then simulator=$(find_window "Symulator"); fi
sleep 1
if [ -n "$window" ]; then
  import -display "$DISPLAY" -window root "$run_dir/whole-screen.png"
  eval "$(xdotool getwindowgeometry --shell "$window")"
  convert "$run_dir/whole-screen.png" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$run_dir/window.png"
  # Both windows: the box around them, with a margin.
  left=$X top=$Y right=$((X + WIDTH)) bottom=$((Y + HEIGHT))
  if [ -n "$simulator" ]; then
    eval "$(xdotool getwindowgeometry --shell "$simulator")"
    left=$((X < left ? X : left)) top=$((Y < top ? Y : top))
    right=$((X + WIDTH > right ? X + WIDTH : right)) bottom=$((Y + HEIGHT > bottom ? Y + HEIGHT : bottom))
  fi
  left=$((left > 8 ? left - 8 : 0)) top=$((top > 8 ? top - 8 : 0))
  convert "$run_dir/whole-screen.png" -crop "$((right - left + 8))x$((bottom - top + 8))+${left}+${top}" \
    +repage "$run_dir/screen.png"
  rm -f "$run_dir/whole-screen.png"
  echo "run: no display here; selvix ran on Xvfb $DISPLAY."
  echo "run: screenshot of its window: $run_dir/window.png"
  echo "run: screenshot of it beside the switch simulator: $run_dir/screen.png"
else
  echo "run: the window did not appear (auto mode ends without one); see $run_dir/wine.log"
fi
echo "run: control bytes sent to the simulated switch: $run_dir/switch.log"

wineserver -k 2>/dev/null || true
kill "$xvfb_pid" 2>/dev/null || true
