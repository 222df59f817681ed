#!/bin/sh
# The compiler launcher of every library with an include root (layers.cmake):
#   sh check_layer_includes.sh [--outside-of FOLDER]... COMPILER ARGUMENT...
# runs the compile with -H, by which the compiler lists every header it reads
# and, by depth, what included it. A header that the library's own files (its
# source, the headers in the include roots, the file given with -include)
# include must lie in one of the include roots on the command line (-I,
# -isystem) or be one of the C++ library's headers (in a folder named c++);
# for the layers above the platform, the C library's and the compiler's
# headers are reached only through those. With --outside-of (the source and
# build trees, for the other libraries), any header outside those
# folders may be included too: the system's, SDL's. Paths are taken with
# their ".." resolved, so climbing out of a root is seen. A header that is
# refused fails the compile and removes its object; the rest of what the
# compiler says is passed on.
set -u
outside=
while [ "$1" = --outside-of ]; do
  outside="$outside$2
"
  shift 2
done
log=$(mktemp) || exit 1
trap 'rm -f "$log"' EXIT
"$@" -H 2>"$log"
status=$?

roots=
own=
source=
object=
next=
for argument in "$@"; do
  case $next in
    root) roots="$roots$argument
" ;;
    own) own="$own$argument
" ;;
    object) object=$argument ;;
    source) source=$argument ;;
  esac
  next=
  case $argument in
    -I) next=root ;;
    -I*) roots="$roots${argument#-I}
" ;;
    -isystem) next=root ;;
    -include) next=own ;;
    -o) next=object ;;
    -c) next=source ;;
  esac
done

awk -v roots="$roots" -v own="$own" -v outside="$outside" -v source="$source" -v here="$PWD" '
  # The path with "." and ".." taken out, against the current folder.
  function normal(path,    parts, n, i, out, depth, kept) {
    if (path !~ /^\//) path = here "/" path
    n = split(path, parts, "/")
    depth = 0
    for (i = 1; i <= n; i++) {
      if (parts[i] == "" || parts[i] == ".") continue
      if (parts[i] == "..") { if (depth > 0) depth--; continue }
      kept[++depth] = parts[i]
    }
    out = ""
    for (i = 1; i <= depth; i++) out = out "/" kept[i]
    return out
  }
  function in_root(path,    i) {
    for (i = 1; i <= root_count; i++)
      if (index(path, root[i]) == 1) return 1
    return 0
  }
  function layer_file(path) { return path == source || (path in own_file) || in_root(path) }
  # With --outside-of: a path outside all of those folders.
  function system_header(path,    i) {
    if (tree_count == 0) return 0
    for (i = 1; i <= tree_count; i++)
      if (index(path, tree[i]) == 1) return 0
    return 1
  }
  BEGIN {
    n = split(roots, listed, "\n")
    for (i = 1; i <= n; i++) if (listed[i] != "") root[++root_count] = normal(listed[i]) "/"
    n = split(outside, listed, "\n")
    for (i = 1; i <= n; i++) if (listed[i] != "") tree[++tree_count] = normal(listed[i]) "/"
    n = split(own, listed, "\n")
    for (i = 1; i <= n; i++) if (listed[i] != "") own_file[normal(listed[i])] = 1
    source = normal(source)
    stack[0] = source
    refused = 0
    guards = 0
  }
  /^\.+ / {
    depth = index($0, " ") - 1
    path = normal(substr($0, depth + 2))
    # clang lists the ignore lists of its sanitizers among the headers.
    if (path ~ /_(ignore|black)list\.txt$/) next
    stack[depth] = path
    parent = stack[depth - 1]
    if (layer_file(parent) && !in_root(path) && path !~ /\/c\+\+\// && !system_header(path)) {
      printf "%s: error: %s includes %s, which is neither in the library'"'"'s include roots nor %s (cmake/README.md)\n", source, parent, path, tree_count ? "outside the source and build trees" : "one of the C++ library'"'"'s headers"
      refused = 1
    }
    next
  }
  # GCC ends its list with the headers that lack include guards.
  /^Multiple include guards may be useful for:$/ { guards = 1; next }
  guards && /^\// && !/:/ { next }
  { guards = 0; print }
  END { exit refused }
' "$log" >&2
refused=$?
if [ "$status" -ne 0 ]; then exit "$status"; fi
if [ "$refused" -ne 0 ]; then
  rm -f "$object"
  exit 1
fi
exit 0
