#!/bin/bash
# STL export beside a plain write of the same bytes, best of RUNS runs each, run alternately:
# `orivanta-batch export` of a tray of 100 sample rings (binary and ASCII STL) against `dd`
# writing the finished file's bytes with an fsync, as the export does. Both write a new file:
# replacing a large one makes the file system free its old blocks, which costs either of them
# the same and would only blur the comparison. Also the
# peak memory of the export for one ring and for the tray: streaming keeps it flat.
#
#   bench/compare_stl_export.sh [BUILD_DIR] [RUNS]
#
# BUILD_DIR needs orivanta-batch and bench/make_ring_rows (-DORIVANTA_BENCH=ON); needs GNU time.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build"}
runs=${2:-5}
batch="$build/src/orivanta-batch"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/bench/make_ring_rows" "$work" 100

now() { date +%s.%N; }
# Wall seconds of one run of the command.
wall() {
    local s e
    s=$(now)
    bash -c "$1" >/dev/null 2>&1
    e=$(now)
    echo "$e - $s" | bc -l
}
lower() { [ -z "$2" ] || [ "$(echo "$1 < $2" | bc -l)" -eq 1 ]; }

echo "best of $runs runs ($(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg))"
for kind in binary ascii; do
    flag=""
    [ "$kind" = ascii ] && flag="--ascii"
    "$batch" export "$work/rings_tray.ovd" "$work/ref.stl" $flag
    bytes=$(stat -c %s "$work/ref.stl")
    be="" bd=""
    for ((r = 0; r < runs; r++)); do
        rm -f "$work/out.stl"
        t=$(wall "'$batch' export '$work/rings_tray.ovd' '$work/out.stl' $flag")
        lower "$t" "$be" && be=$t
        rm -f "$work/copy.stl"
        t=$(wall "dd if='$work/ref.stl' of='$work/copy.stl' bs=1M conv=fsync status=none")
        lower "$t" "$bd" && bd=$t
    done
    cmp -s "$work/out.stl" "$work/ref.stl" || echo "note: the $kind export differs between runs"
    echo "$kind STL, $bytes bytes: export $be s, dd $bd s," \
        "export rate / write rate $(echo "scale=3; $bd / $be" | bc -l)"
done
for design in "$root/examples/ring.ovd" "$work/rings_tray.ovd"; do
    kb=$(/usr/bin/time -f %M "$batch" export "$design" "$work/m.stl" --ascii 2>&1 >/dev/null | tail -n 1)
    echo "peak memory exporting $(basename "$design") as ASCII STL" \
        "($(stat -c %s "$work/m.stl") bytes): $kb KB"
done
