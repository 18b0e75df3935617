#!/bin/sh
# A compiler launcher for a second build tree of the same sources: an object
# file the tree $HYT_REUSE_TREE holds at the same place is copied from there
# instead of compiled again (that tree is built and up to date: it is the one
# the tests run from); any other compile runs as given. Everything else the
# second build does (configuring, code generators, custom commands, archives,
# links) runs for real.
out= depfile= source= previous=
for arg in "$@"; do
  case $previous in
    -o) out=$arg ;;
    -MF) depfile=$arg ;;
    -c) source=$arg ;;
  esac
  previous=$arg
done
from=$HYT_REUSE_TREE/$out
if [ -n "$HYT_REUSE_TREE" ] && [ -n "$out" ] && [ -n "$source" ] && [ -f "$from" ]; then
  mkdir -p "$(dirname "$out")" && cp "$from" "$out" || exit 1
  # The build reads the dependencies of the object from here: a second
  # tree is made once, so its source alone will do.
  [ -z "$depfile" ] || printf '%s: %s\n' "$out" "$source" >"$depfile"
  exit
fi
exec "$@"
