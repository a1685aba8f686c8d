#!/usr/bin/env bash
# Starts the real program under Xvfb, checks its window's title and size, and saves a screenshot.
set -euo pipefail
exe="$1"
out="$2"
mkdir -p "$out"
run() {
  "$exe" >"$out/host_window.log" 2>&1 &
  pid=$!
  id=""
  for _ in $(seq 1 100); do
    id=$(xwininfo -root -tree 2>/dev/null | awk '/"velmorahome": \("velmorahome"/ {print $1; exit}')
    if [ -n "$id" ] && xwininfo -id "$id" | grep -q 'Map State: IsViewable'; then break; fi
    id=""
    sleep 0.2
  done
  if [ -z "$id" ]; then echo "FAIL: no viewable velmorahome window"; kill "$pid" 2>/dev/null; cat "$out/host_window.log"; exit 1; fi
  sleep 0.5
  info=$(xwininfo -id "$id")
  w=$(echo "$info" | awk '/Width:/ {print $2}')
  h=$(echo "$info" | awk '/Height:/ {print $2}')
  x=$(echo "$info" | awk '/Absolute upper-left X:/ {print $4}')
  y=$(echo "$info" | awk '/Absolute upper-left Y:/ {print $4}')
  import -window "$id" "$out/host_window.png"
  size=$(identify -format '%wx%h' "$out/host_window.png")
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  echo "window $id at ${x},${y} size ${w}x${h}, screenshot $size"
  [ "$w" = 1280 ] && [ "$h" = 720 ] && [ "$size" = 1280x720 ] && [ "$x" = 10 ] && [ "$y" = 10 ] || { echo "FAIL: unexpected geometry"; exit 1; }
  echo "PASS"
}
if [ "${3:-}" = "--inside" ]; then
  run
  exit 0
fi
if ! command -v xvfb-run >/dev/null; then
  echo "FAIL: xvfb-run is not installed (scripts/install-deps installs it)"; exit 1
fi
export XDG_RUNTIME_DIR="$(mktemp -d)"
chmod 700 "$XDG_RUNTIME_DIR"
xvfb-run -a -s "-screen 0 1600x900x24 -dpi 96" bash "$0" "$exe" "$out" --inside
