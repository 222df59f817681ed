#!/usr/bin/env bash
# Installs the Debian packages of the named lists (scripts/packages-NAME.txt),
# those that are missing: play, web, test or deb. A line that names a command
# after the package installs it only where that command is missing.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
if [ $# -eq 0 ]; then
  echo "usage: $0 play|web|test|deb..." >&2
  exit 2
fi
packages=()
for name in "$@"; do
  list="$here/packages-$name.txt"
  if [ ! -f "$list" ]; then
    echo "$0: no package list $list" >&2
    exit 2
  fi
  while read -r package command _; do
    [ -n "$package" ] && [ "${package:0:1}" != "#" ] || continue
    [ -n "$command" ] && command -v "$command" >/dev/null && continue
    packages+=("$package")
  done <"$list"
done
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
