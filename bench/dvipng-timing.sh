# Shared by bench/compare-dvipng and bench/run (sourced, not run): renders
# every page of a DVI file with zerevuviv-render and with dvipng from the
# same PK files, both writing PNG, alternating the two programs run by run,
# and takes each one's median wall time and peak memory (GNU time's maximum
# resident set size).
#
#   timing_scratch_base              where to make SCRATCH: /dev/shm when it
#                                    can be written (the PNG files then go to
#                                    memory, not a disk whose writeback made
#                                    the times vary by a third), else $TMPDIR
#   timing_setup BUILD_DIR SCRATCH   once: the programs, the PK link directory
#   timing_document DOCUMENT.dvi     per document: makes its fonts, links them
#   timing_compare ZOOM RESOLUTION SHRINK RUNS
#       zerevuviv-render on one thread (-j 1) against dvipng; sets
#       ours_seconds ours_kib theirs_seconds theirs_kib
#   timing_threads ZOOM RESOLUTION SHRINK RUNS
#       zerevuviv-render with -j 1, with -j 2 on two cores (taskset -c 0,1)
#       and on all cores, against dvipng, the four taking turns; sets
#       j1_seconds j2_seconds all_seconds (and _kib of each), theirs_seconds
#       theirs_kib
#
# BUILD_DIR must hold a release build; its bin/PIXEL tree gets the
# document's fonts from makepk in a warm-up run of zerevuviv-render. The
# caller's CCHZPATH (the Chinese fonts) is passed on to zerevuviv-render.

timing_scratch_base() {
  if [[ -d /dev/shm && -w /dev/shm ]]; then echo /dev/shm; else echo "${TMPDIR:-/tmp}"; fi
}

timing_setup() { # build scratch
  timing_build=$(realpath "$1")
  timing_scratch=$2
  timing_render=$timing_build/bin/zerevuviv-render
  if [[ ! -x /usr/bin/time ]]; then
    echo "GNU time (/usr/bin/time, Debian package time) is needed for the peak memory" >&2
    return 1
  fi
  mkdir -p "$timing_scratch/pk"
}

timing_document() { # dvi
  timing_dvi=$(realpath "$1")
  # Warm-up: makes missing fonts, fills the page cache.
  mkdir -p "$timing_scratch/out"
  if ! ZEREVUVIVOPTS= "$timing_render" -R600 -Z0.2 --output="$timing_scratch/out/warm-%d.png" "$timing_dvi" \
    2>"$timing_scratch/warm.log"; then
    echo "zerevuviv-render failed on $timing_dvi:" >&2
    cat "$timing_scratch/warm.log" >&2
    return 1
  fi
  rm -rf "$timing_scratch/out"
  # dvipng reads exactly our PK files through kpathsea's <font>.<dpi>pk names.
  local f d n
  for f in "$timing_build"/bin/PIXEL/DPI*/*.PK; do
    d=${f%/*}; d=${d##*/DPI}; n=${f##*/}
    ln -sf "$f" "$timing_scratch/pk/${n%.PK}.${d}pk"
  done
}

timing_median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# Runs a command under GNU time, its output discarded; prints "seconds KiB".
# The wall time is taken around it from bash's clock (no process of its
# own, so that small documents are not timed with a date program's start),
# finer than time's own hundredths. A failing command still gives its times
# (dvipng fails on fonts it cannot find, having drawn the rest).
timing_measure() {
  local start end
  start=$EPOCHREALTIME
  /usr/bin/time -f %M -o "$timing_scratch/rss" "$@" >/dev/null 2>&1 || true
  end=$EPOCHREALTIME
  echo "$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f", b - a }') $(tail -n 1 "$timing_scratch/rss")"
}

# With timing_pin set ("taskset -c 0,1") the program runs under it.
timing_ours() { # zoom [zerevuviv-render arguments...]
  local zoom=$1
  shift
  # shellcheck disable=SC2086 # timing_pin is a command line
  timing_measure ${timing_pin:-} env ZEREVUVIVOPTS= "$timing_render" -R600 "-Z$zoom" -B0px:0px "$@" \
    --output="$timing_scratch/out/ours-%d.png" "$timing_dvi"
}
timing_theirs() { # resolution shrink
  timing_measure env MKTEXPK=0 TEXMFVAR="$timing_scratch/texmf-var" PKFONTS="$timing_scratch/pk:" \
    dvipng --freetype0 -q -D "$1" -Q "$2" -O 0in,0in -o "$timing_scratch/out/theirs-%d.png" "$timing_dvi"
}

timing_compare() { # zoom resolution shrink runs
  local ours=() theirs=() run
  for run in $(seq 1 "$4"); do
    mkdir -p "$timing_scratch/out"
    ours+=("$(timing_ours "$1" -j 1)")
    theirs+=("$(timing_theirs "$2" "$3")")
    rm -rf "$timing_scratch/out"
  done
  ours_seconds=$(printf '%s\n' "${ours[@]}" | cut -d' ' -f1 | timing_median)
  ours_kib=$(printf '%s\n' "${ours[@]}" | cut -d' ' -f2 | timing_median)
  theirs_seconds=$(printf '%s\n' "${theirs[@]}" | cut -d' ' -f1 | timing_median)
  theirs_kib=$(printf '%s\n' "${theirs[@]}" | cut -d' ' -f2 | timing_median)
}

timing_threads() { # zoom resolution shrink runs
  local j1=() j2=() all=() theirs=() run
  for run in $(seq 1 "$4"); do
    mkdir -p "$timing_scratch/out"
    j1+=("$(timing_ours "$1" -j 1)")
    j2+=("$(timing_pin="taskset -c 0,1" timing_ours "$1" -j 2)")
    all+=("$(timing_ours "$1")")
    theirs+=("$(timing_theirs "$2" "$3")")
    rm -rf "$timing_scratch/out"
  done
  local name values
  for name in j1 j2 all theirs; do
    local -n list=$name
    values=$(printf '%s\n' "${list[@]}")
    printf -v "${name}_seconds" '%s' "$(cut -d' ' -f1 <<<"$values" | timing_median)"
    printf -v "${name}_kib" '%s' "$(cut -d' ' -f2 <<<"$values" | timing_median)"
  done
}

timing_pages() { # dvi
  dvitype "$1" 2>/dev/null | grep -c 'beginning of page' || true
}
