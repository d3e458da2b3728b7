#!/usr/bin/env bash
# Installs what the project needs (Debian 12), builds the normal and the
# sanitizer configuration and runs every test of both.
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(cmake g++ make pkg-config libgtest-dev libgmock-dev libbenchmark-dev
          libglib2.0-dev firebird-dev firebird3.0-server-core firebird3.0-utils qt6-base-dev
          qt6-translations-l10n fonts-ipafont-gothic xvfb liblua5.4-dev exfatprogs exfat-fuse lld)
if [ "$(id -u)" = 0 ]; then SUDO=; else SUDO=sudo; fi
missing=()
for p in "${PACKAGES[@]}"; do dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p"); done
if [ "${#missing[@]}" -gt 0 ] || [ "${CI:-}" = true ]; then
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y "${PACKAGES[@]}"
fi

JOBS=$(nproc)
export QT_QPA_PLATFORM=offscreen
status=0
for cfg in build:OFF build-asan:ON; do
  dir=${cfg%%:*}; san=${cfg##*:}
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVT_SANITIZE="$san" \
        -DVT_BUILD_BENCH=$([ "$san" = ON ] && echo OFF || echo ON)
  cmake --build "$dir" -j "$JOBS"
  ASAN_OPTIONS=detect_leaks=1 ctest --test-dir "$dir" --output-on-failure -j "$JOBS" || status=1
done
exit $status
