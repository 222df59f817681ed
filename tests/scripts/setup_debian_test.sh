#!/usr/bin/env bash
# scripts/setup-debian.sh against a made-up package database: which names
# count as installed (a name another package provides, as libtinfo-dev on
# Debian 13), when it asks for rights, what a user without sudo is told, and
# that sudo is not called where it could only ask for a password in vain.
# The commands it runs are stand-ins on a PATH of their own that log their
# arguments.
#
# usage: setup_debian_test.sh SETUP_SCRIPT
set -euo pipefail
script=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# A copy of the script beside a package list of its own.
mkdir "$work/scripts" "$work/bin"
cp "$script" "$work/scripts/setup-debian.sh"
cat >"$work/scripts/packages-play.txt" <<'LIST'
# A comment, then a blank line.

cmake
libtinfo-dev
npm npm
rt-14-dev|rt-dev
LIST
for tool in env dirname cat; do ln -s "$(command -v "$tool")" "$work/bin/$tool"; done
stub() {  # name, body
  printf '#!%s\n%s\n' "$BASH" "$2" >"$work/bin/$1"
  chmod +x "$work/bin/$1"
}
stub apt-get "echo \"apt-get \$*\" >>'$work/log'"
stub id 'echo "$STUB_UID"'
stub dpkg-query "cat '$work/database'"
# apt knows rt-dev but not rt-14-dev, as Debian 13.
stub apt-cache '[ "$2" = rt-dev ]'

# name, installed packages (status|package|provides), uid, sudo (no: none on
# the PATH; yes: runs without a password; password: needs one, which
# nothing can type here, as standard input is no terminal), whether npm is on
# the PATH, sudo's exit status; then the expected exit status, the expected
# log of commands and a text the messages must hold (or none).
check() {
  local name=$1 database=$2 uid=$3 sudo=$4 npm=$5 status=$6
  local want_status=$7 want_log=$8 want_message=$9
  printf '%b' "$database" >"$work/database"
  rm -f "$work/log"
  rm -f "$work/bin/sudo" "$work/bin/npm"
  local asks=0
  [ "$sudo" = password ] && asks=1
  [ "$sudo" = no ] ||
    stub sudo "[ \"\$1\" = -n ] && exit $asks; echo \"sudo \$*\" >>'$work/log'; exit $status"
  [ "$npm" = no ] || stub npm ""
  local got_status=0
  (cd "$work" && STUB_UID=$uid PATH="$work/bin" \
    "$BASH" "$work/scripts/setup-debian.sh" play </dev/null >"$work/out" 2>&1) || got_status=$?
  local got_log=""
  [ -f "$work/log" ] && got_log=$(cat "$work/log")
  local lines
  lines=$(wc -l <"$work/out")
  local ok=yes
  [ "$got_status" = "$want_status" ] || ok=no
  [ "$got_log" = "$(printf '%b' "$want_log")" ] || ok=no
  if [ -n "$want_message" ]; then
    grep -qF -- "$want_message" "$work/out" && [ "$lines" -eq 1 ] || ok=no
  fi
  if [ $ok = no ]; then
    failures=$((failures + 1))
    echo "FAILED: $name"
    echo "  exit status $got_status, expected $want_status"
    echo "  commands run:"; sed 's/^/    /' <<<"$got_log"
    echo "  expected:"; printf '%b\n' "$want_log" | sed 's/^/    /'
    echo "  output:"; sed 's/^/    /' "$work/out"
  else
    echo "ok: $name"
  fi
}

all='ii |cmake|\nii |libncurses-dev|libncurses5-dev (= 6.5-1), libtinfo-dev (= 6.5-1), ncurses-dev\nii |rt-dev|\n'
no_cmake='rc |cmake|\nii |libncurses-dev|libtinfo-dev (= 6.4-4)\nii |rt-14-dev|\n'
real_tinfo='ii |cmake|\nii |libtinfo-dev|\nii |rt-14-dev|\n'
install='apt-get install -y --no-install-recommends cmake'

check "a name another package provides counts as installed; no sudo is called" \
  "$all" 1000 yes yes 0 0 "" ""
check "a package of its own name counts too, as root" "$real_tinfo" 0 yes yes 0 0 "" ""
check "a command found on the PATH stands for its package" "$real_tinfo" 1000 no yes 0 0 "" ""
check "without that command its package is missing" "$real_tinfo" 0 yes no 0 0 \
  "apt-get update\napt-get install -y --no-install-recommends npm" \
  "missing Debian packages: npm"
check "of names joined by |, the first that apt knows is installed" \
  "ii |cmake|\nii |libtinfo-dev|\n" 0 yes yes 0 0 \
  "apt-get update\napt-get install -y --no-install-recommends rt-dev" \
  "missing Debian packages: rt-14-dev or rt-dev; installing them"
check "no sudo: one line says what is missing and who can install it" \
  "$no_cmake" 1000 no yes 0 1 "" \
  "missing Debian packages: cmake; there is no sudo here to install them, but an administrator can run: sudo scripts/setup-debian.sh play"
check "with sudo: the same line, then apt-get through sudo" \
  "$no_cmake" 1000 yes yes 0 0 "sudo apt-get update\nsudo env DEBIAN_FRONTEND=noninteractive $install" \
  "missing Debian packages: cmake; installing them with sudo (if that fails, an administrator can run: sudo scripts/setup-debian.sh play)"
check "sudo that needs a password, with no terminal to type it: not called at all" \
  "$no_cmake" 1000 password yes 0 1 "" \
  "missing Debian packages: cmake; sudo needs a password and there is no terminal to type it in, but an administrator can run: sudo scripts/setup-debian.sh play"
check "as root: apt-get without sudo" "$no_cmake" 0 yes yes 0 0 "apt-get update\n$install" \
  "missing Debian packages: cmake; installing them"
check "sudo refused (not in sudoers): the script fails, having named the list" \
  "$no_cmake" 1000 yes yes 1 1 "sudo apt-get update" ""
exit $((failures > 0))
