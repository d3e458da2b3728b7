#!/usr/bin/env bash
# Builds the tool, makes a sample kit, tool settings and product
# installation with the fixture program, runs the tool on them and prints
# what was installed. With a display the window opens (press "インストール");
# without one the tool runs in its automatic mode, as the product's notice
# program would start it, and ends by itself.
#   scripts/run-sample.sh [work folder]   (default: build/sample)
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(cmake g++ make pkg-config libgtest-dev libgmock-dev libglib2.0-dev firebird-dev
          firebird3.0-server-core firebird3.0-utils qt6-base-dev qt6-translations-l10n
          fonts-ipafont-gothic util-linux)
if [ "$(id -u)" = 0 ]; then SUDO=; else SUDO=sudo; fi
missing=()
for p in "${PACKAGES[@]}"; do dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p"); done
if [ "${#missing[@]}" -gt 0 ]; then
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y "${missing[@]}"
fi

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVT_BUILD_BENCH=OFF >/dev/null
cmake --build build -j "$(nproc)" --target Brellmark vt_make_sample_kit

work=$(realpath -m "${1:-build/sample}")
rm -rf "$work"
mkdir -p "$work"
build/tests/vt_make_sample_kit "$work" >/dev/null
# The tool reads "Brellmark.ini" and "Data" beside its own program file.
cp build/app/Brellmark "$work/Brellmark"

# Private folders of this run for the lock files and the target lists.
export XDG_RUNTIME_DIR="$work/run" TMPDIR="$work/tmp"
mkdir -p -m 700 "$XDG_RUNTIME_DIR" "$TMPDIR"
target="$work/Vantrel"

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "Starting the window on the sample kit ($work/Data); the sample installation is $target."
  "$work/Brellmark" || true
else
  # Without a display the tool runs only the automatic mode, drawn offscreen.
  echo "No display: automatic mode into $target"
  # The notice program names the target and holds its mutex while the tool runs.
  mkdir -p -m 700 "$TMPDIR/vantrel-$(id -u)/Vantrel"
  printf '"%s"\r\n' "$target" > "$TMPDIR/vantrel-$(id -u)/Vantrel/DBInstallPath.txt"
  mkdir -p "$work/dravolin"
  flock "$XDG_RUNTIME_DIR/MorvelinAutoNotice.lock" "$work/Brellmark" || true
fi

echo
echo "== Installed into $target"
found=0
while IFS= read -r -d '' log; do
  found=1
  echo "-- ${log#"$target"/}"
  iconv -f CP932 -t UTF-8 "$log" | tr -d '\r'
done < <(find "$target" -name Installed.Log -print0 | sort -z)
[ "$found" = 1 ] || echo "(no database installed)"
if [ -f "$target/Brellmark.Log" ]; then
  echo "-- kit log Brellmark.Log"
  iconv -f CP932 -t UTF-8 "$target/Brellmark.Log" | tr -d '\r'
fi
if [ -f "$work/dravolin/TriskErrorList.ini" ] && [ -s "$work/dravolin/TriskErrorList.ini" ]; then
  echo "-- failures (dravolin/TriskErrorList.ini)"
  iconv -f CP932 -t UTF-8 "$work/dravolin/TriskErrorList.ini" | tr -d '\r'
fi
echo "-- files of the installation now"
(cd "$target" && find . -type f | sort)
