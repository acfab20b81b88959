#!/usr/bin/env bash
# Builds the program and starts it on the embedded engine (SQLite under the
# user's data folder).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${BUILD_DIR:-$PWD/build}
scripts/deps.sh
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLANYI_BUILD_TESTS=OFF -DLANYI_BUILD_BENCH=OFF >/dev/null
cmake --build "$BUILD" --target lanyi lanyi-cli
exec "$BUILD/lanyi" "$@"
