#!/usr/bin/env bash
# Installs whatever the build and the tests need that this machine lacks: Debian packages, then the npm packages
# of the interop tests. Safe to run again; it installs nothing that is already there. With --tests it adds what only
# the tests need: the PostgreSQL server and HAProxy of the cluster tests (the game itself needs neither).
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  build-essential g++ cmake ninja-build ccache pkg-config git ca-certificates
  libssl-dev openssl libcurl4-openssl-dev libsqlite3-dev sqlite3 python3
  libboost-dev libboost-system-dev nlohmann-json3-dev libtomlplusplus-dev libcli11-dev
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libsdl2-mixer-dev fonts-dejavu-core fonts-lohit-deva
  libgtest-dev libgmock-dev googletest libbenchmark-dev clang libpq-dev
)
[ "${1:-}" = "--tests" ] && packages+=(postgresql haproxy)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
# Node.js and npm by command: a Node.js build that bundles npm conflicts with Debian's npm package.
command -v node >/dev/null || missing+=(nodejs)
command -v npm >/dev/null || missing+=(npm)
if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# npm packages for the interop tests, pinned by the lock file.
for dir in tests/interop; do
  if [ -f "$dir/package.json" ] && [ ! -d "$dir/node_modules" ]; then
    (cd "$dir" && if [ -f package-lock.json ]; then npm ci --no-audit --no-fund; else npm install --no-audit --no-fund; fi)
  fi
done
