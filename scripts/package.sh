#!/usr/bin/env bash
# Builds the Debian package for the workstations: a release build without
# tests and benchmarks, packed with CPack. Prints the package's path; install
# it with `apt install ./lanyi_<version>-<revision>_<arch>.deb`.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${BUILD_DIR:-$PWD/build-release}
scripts/deps.sh
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLANYI_BUILD_TESTS=OFF -DLANYI_BUILD_BENCH=OFF >/dev/null
cmake --build "$BUILD"
(cd "$BUILD" && cpack -G DEB >/dev/null)
ls "$BUILD"/lanyi_*.deb
