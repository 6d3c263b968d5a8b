#!/usr/bin/env bash
# Builds the Debian package of Kelvaro, build/package/kelvaro_VERSION_ARCH.deb,
# which installs with "sudo apt-get install ./kelvaro_*.deb" and removes with
# "sudo apt-get remove kelvaro". Prints the package's path.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh >&2

build="${KELVARO_PACKAGE_BUILD:-build/package}"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKELVARO_BUILD_TESTS=OFF \
  -DKELVARO_BUILD_BENCH=OFF -DCMAKE_INSTALL_PREFIX=/usr >&2
cmake --build "$build" -j "$(nproc)" >&2
(cd "$build" && cpack -G DEB >&2)
# The metadata the software centres read must pass their own check.
appstreamcli validate --no-net --explain "$build/share/metainfo/kelvaro.metainfo.xml" >&2
ls "$build"/kelvaro_*.deb
