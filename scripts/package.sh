#!/usr/bin/env bash
# Builds the Debian package from this checkout into build-package/
# (zentravo_VERSION_ARCH.deb) and prints its path.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ZENTRAVO_PACKAGE_BUILD:-$root/build-package}
"$root/scripts/deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
  -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target zentravo
rm -f "$build"/zentravo_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
ls "$build"/zentravo_*.deb
