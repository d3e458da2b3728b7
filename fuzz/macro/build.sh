#!/usr/bin/env bash
# Builds the macro fuzz harness with AFL++'s gcc plugin, ASan and UBSan into
# OUT_DIR, and seeds OUT_DIR/seeds with the golden tests' macro texts.
# Needs AFL_PATH from ../shared/tools/afl-gcc-pass/build.sh.
set -euo pipefail
cd "$(dirname "$0")/../.."
out=${1:?usage: fuzz/macro/build.sh OUT_DIR}
: "${AFL_PATH:?set AFL_PATH (see fuzz/macro/README.md)}"
export AFL_PATH
cmake -S . -B "$out/tree" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVT_SANITIZE=ON -DVT_BUILD_TESTS=OFF \
      -DVT_BUILD_BENCH=OFF -DCMAKE_CXX_COMPILER=afl-g++-fast -DCMAKE_C_COMPILER=afl-gcc-fast >/dev/null
cmake --build "$out/tree" -j"${JOBS:-2}" --target vt_macro
libs=("$out/tree/macro/libvt_macro.a" "$out/tree/macro/ops/libvt_macro_ops.a"
      "$out/tree/foundation/libvt_foundation.a" "$out/tree/platform/libvt_platform.a")
afl-g++-fast -std=c++20 -O1 -g -fsanitize=address,undefined -finput-charset=UTF-8 -fexec-charset=CP932 -I. \
    fuzz/macro/fuzz_macro.cpp "${libs[@]}" $(pkg-config --libs gio-2.0) -o "$out/fuzz_macro"
mkdir -p "$out/seeds"
n=0
grep -ho '{"[^}]*", ' tests/macro_ops/*_test.cpp | sed -e 's/^{"//' -e 's/", $//' -e 's/\\"/"/g' -e 's/\\\\/\\/g' |
  while IFS= read -r line; do printf '%s' "$line" >"$out/seeds/seed$((n++))"; done
# Runs of a stored block or a call reached again while they run.
r=0
while IFS= read -r line; do printf '%s' "$line" >"$out/seeds/reentrant$((r++))"; done <fuzz/macro/reentrant_seeds.txt
echo "harness: $out/fuzz_macro; seeds: $(ls "$out/seeds" | wc -l)"
