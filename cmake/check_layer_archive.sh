#!/bin/sh
# The check of a built layer above the platform (layers.cmake):
#   sh check_layer_archive.sh NM OBJDUMP ALLOWED ARCHIVE [BELOW...]
# Every symbol the objects of ARCHIVE use and that neither ARCHIVE nor the
# archives of the layers below it (BELOW) define comes from the C or C++
# library or the compiler's run time, and must be one that ALLOWED names
# (one name a line, or a prefix ending in "*", names demangled). And the
# objects hold none of the x86 instructions that reach the machine without
# the C library: system calls, the processor's clock and counters, its random
# numbers and its identity (OBJDUMP "-" where the target is no x86).
# A refused archive is removed, so that the next build makes and checks it
# again.
set -u
nm=$1 objdump=$2 allowed=$3 archive=$4
shift 4

"$nm" -C "$archive" "$@" >/dev/null || exit 1
refused=
{
  for below in "$archive" "$@"; do "$nm" -C --defined-only "$below"; done | sed 's/^/D /'
  "$nm" -C -u "$archive" | sed 's/^/U /'
} | awk -v allowed="$allowed" -v archive="$archive" '
  BEGIN {
    while ((getline line < allowed) > 0) {
      sub(/[ \t]*#.*/, "", line)
      if (line == "") continue
      gsub(/ >/, ">", line)
      if (line ~ /\*$/) prefix[++prefixes] = substr(line, 1, length(line) - 1)
      else exact[line] = 1
    }
    refused = 0
  }
  # Demanglers differ on the blank between closing brackets ("> >" or ">>").
  function is_allowed(name,    i) {
    gsub(/ >/, ">", name)
    if (name in exact) return 1
    for (i = 1; i <= prefixes; i++) if (index(name, prefix[i]) == 1) return 1
    return 0
  }
  # nm names each object of an archive on a line of its own.
  /^[DU] [^ ].*:$/ { object = substr($0, 3, length($0) - 3); next }
  /^D [0-9a-fA-F]+ [A-Za-z] / { name = $0; sub(/^D [0-9a-fA-F]+ [A-Za-z] /, "", name); defined[name] = 1; next }
  /^U +[Uwv] / {
    name = $0
    sub(/^U +[Uwv] /, "", name)
    if (!(name in used)) { used[name] = object; order[++count] = name }
  }
  END {
    for (i = 1; i <= count; i++) {
      name = order[i]
      if (name in defined || is_allowed(name)) continue
      printf "%s: error: %s uses `%s`, which is not among the C and C++ library symbols the layers may use (%s)\n", archive, used[name], name, allowed
      refused = 1
    }
    exit refused
  }' >&2 || refused=1

if [ "$objdump" != - ]; then
  "$objdump" -d -C --no-show-raw-insn "$archive" | awk -v archive="$archive" '
    /file format/ { object = $1; sub(/:$/, "", object) }
    /^[0-9a-f]+ <.*>:$/ { function_name = $0; sub(/^[0-9a-f]+ /, "", function_name); sub(/:$/, "", function_name) }
    $1 ~ /^[0-9a-f]+:$/ && $2 ~ /^(syscall|sysenter|int|rdtsc|rdtscp|rdpmc|rdrand|rdseed|rdpid|cpuid|umwait|tpause)$/ {
      printf "%s: error: %s %s holds the instruction `%s`, which reaches the machine past the C library\n", archive, object, function_name, $2
      refused = 1
    }
    END { exit refused }' >&2 || refused=1
fi
if [ -n "${refused:-}" ]; then
  rm -f "$archive"
  exit 1
fi
