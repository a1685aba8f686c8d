#!/usr/bin/env bash
# Minimise, restore and close the real program's window under Xvfb, against the device simulator.
#   lifecycle_e2e.sh APP SIMULATOR OUT
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
if ! command -v xvfb-run >/dev/null; then
  echo "FAIL: xvfb-run is not installed (scripts/install-deps installs it)"; exit 1
fi
# Debian's python3: the one first on PATH may not see Debian's python3-xlib.
if ! /usr/bin/python3 -c 'import Xlib' 2>/dev/null; then
  echo "FAIL: python3-xlib is not installed (scripts/install-deps installs it)"; exit 1
fi
export XDG_RUNTIME_DIR="$(mktemp -d)"
chmod 700 "$XDG_RUNTIME_DIR"
trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT
xvfb-run -a -s "-screen 0 1600x900x24 -dpi 96" /usr/bin/python3 "$here/lifecycle_e2e.py" "$1" "$2" "$3"
