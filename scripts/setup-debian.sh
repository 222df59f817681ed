#!/usr/bin/env bash
# Installs the Debian packages the build, the game and the tests use, if missing.
set -euo pipefail
packages=(cmake ninja-build g++ clang pkg-config libgtest-dev libsdl2-dev libvterm-dev faketime
  zlib1g-dev console-setup-linux xvfb libx11-dev libxtst-dev)
packages+=(emscripten chromium); command -v npm >/dev/null || packages+=(npm)  # the browser build and its test
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
    missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get update
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
fi
