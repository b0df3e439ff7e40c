#!/usr/bin/env bash
# The tests read the build's PK tree (bin/PIXEL) and never write it: the
# first run records its state (each entry's type, inode, size and time),
# the last compares, and reports every font that a test added, replaced,
# rewrote or deleted in between.
#
#   shared-pk-tree.sh record  TREE STATE_FILE
#   shared-pk-tree.sh compare TREE STATE_FILE
set -euo pipefail
[[ $# == 3 ]] || { echo "usage: shared-pk-tree.sh record|compare TREE STATE_FILE" >&2; exit 2; }
mode=$1 tree=$2 state=$3

listing() {
  [[ -d $tree ]] || return 0
  find "$tree/" -mindepth 1 -printf '%P %y %i %s %T@\n' | LC_ALL=C sort
}

case $mode in
  record)
    mkdir -p "$(dirname "$state")"
    listing >"$state"
    echo "$tree: $(grep -c ' f ' "$state" || true) files recorded"
    ;;
  compare)
    [[ -f $state ]] || { echo "no state of $tree was recorded in $state" >&2; exit 2; }
    if changes=$(diff "$state" <(listing)); then
      echo "$tree: as it was before the tests"
      exit 0
    fi
    echo "$tree was written while the tests ran (< before, > after); a test that makes," \
         "replaces or deletes PK files must use a tree of its own (support/PkTree.h):" >&2
    grep '^[<>]' <<<"$changes" >&2
    exit 1
    ;;
  *)
    echo "shared-pk-tree.sh: unknown mode $mode" >&2
    exit 2
    ;;
esac
