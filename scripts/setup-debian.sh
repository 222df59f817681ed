#!/usr/bin/env bash
# Installs the Debian packages of the named lists (scripts/packages-NAME.txt),
# those that are missing: play, web, test or deb. A line that names a command
# after the package installs it only where that command is missing; a line of
# names joined by | is met by any of them and installs the first that apt
# knows (names that differ between Debian releases). With everything
# installed it asks for no rights at all.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
if [ $# -eq 0 ]; then
  echo "usage: $0 play|web|test|deb..." >&2
  exit 2
fi
packages=()
lists=()
for name in "$@"; do
  list="$here/packages-$name.txt"
  if [ ! -f "$list" ]; then
    echo "$0: no package list $list" >&2
    exit 2
  fi
  lists+=("scripts/packages-$name.txt")
  while read -r package command _; do
    [ -n "$package" ] && [ "${package:0:1}" != "#" ] || continue
    [ -n "$command" ] && command -v "$command" >/dev/null && continue
    packages+=("$package")
  done <"$list"
done

# The names the installed packages answer to: their own and those they
# provide (on Debian 13 libtinfo-dev is only a name that libncurses-dev
# provides, and dpkg knows no package of that name).
declare -A installed=()
while IFS='|' read -r status package provides; do
  [ "${status:0:2}" = ii ] || continue
  installed[$package]=1
  IFS=',' read -ra names <<<"$provides"
  for name in "${names[@]}"; do
    name=${name# }
    name=${name%% *}
    [ -n "$name" ] && installed[$name]=1
  done
done < <(dpkg-query -W -f='${db:Status-Abbrev}|${Package}|${Provides}\n')
missing=()
for package in "${packages[@]}"; do
  IFS='|' read -ra names <<<"$package"
  for name in "${names[@]}"; do
    [ -n "${installed[$name]:-}" ] && continue 2
  done
  missing+=("$package")
done
[ ${#missing[@]} -gt 0 ] || exit 0

what="missing Debian packages: ${missing[*]//|/ or }"
# The one command an administrator runs instead: this script, as the user
# would type it from where they are.
script="$here/${0##*/}"
case $script in "$PWD"/*/*) script=${script#"$PWD"/} ;; "$PWD"/*) script=./${script#"$PWD"/} ;; esac
admin="an administrator can run: sudo $script $*"
sudo=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null; then
    echo "${0##*/}: $what; there is no sudo here to install them, but $admin" >&2
    exit 1
  fi
  # Where sudo needs a password and nothing can type it, asking is no use.
  if ! sudo -n true 2>/dev/null && [ ! -t 0 ]; then
    echo "${0##*/}: $what; sudo needs a password and there is no terminal to type it in, but $admin" >&2
    exit 1
  fi
  sudo=(sudo)
  echo "${0##*/}: $what; installing them with sudo (if that fails, $admin)" >&2
else
  echo "${0##*/}: $what; installing them" >&2
fi
"${sudo[@]}" apt-get update
chosen=()
for package in "${missing[@]}"; do
  IFS='|' read -ra names <<<"$package"
  for name in "${names[@]}"; do
    [ ${#names[@]} -gt 1 ] && ! apt-cache show "$name" >/dev/null 2>&1 && continue
    chosen+=("$name")
    continue 2
  done
  echo "${0##*/}: apt knows none of ${package//|/, }" >&2
  exit 1
done
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${chosen[@]}"
