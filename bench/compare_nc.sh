#!/bin/bash
# NC program of the sample ring: the finishing program at 0.05 mm steps with a 1 mm ball
# tool, best of RUNS runs, with the share of each stage (sampling the height map,
# compensating for the tool, writing the passes) as orivanta-batch --timings reports it;
# on one and on two threads (the bytes must be the same), beside `cat` of the same bytes
# (the write limit). Peak memory of the finishing program and of the much longer program
# with roughing layers every 0.25 mm: it must not grow with the program's size.
#
#   bench/compare_nc.sh [BUILD_DIR] [RUNS]
#
# Needs orivanta-batch in BUILD_DIR, bc and GNU time (/usr/bin/time).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build"}
runs=${2:-7}
batch="$build/src/orivanta-batch"
ring="$root/examples/ring.ovd"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
[ -x "$batch" ] || { echo "no $batch: build orivanta-batch first" >&2; exit 1; }

box=-12,-12,-3,12,12,3
fine=(nc "$ring" "$work/fine.nc" --box $box --step 0.05,0.05,0.1 --tool ball --diameter 1
      --pass fine)
now() { date +%s.%N; }
best() {  # best wall time of RUNS runs of the command given
    local b="" s e t r
    for ((r = 0; r < runs; r++)); do
        s=$(now)
        "$@" >/dev/null 2>&1
        e=$(now)
        t=$(echo "$e - $s" | bc -l)
        if [ -z "$b" ] || [ "$(echo "$t < $b" | bc -l)" -eq 1 ]; then b=$t; fi
    done
    printf '%.3f' "$b"
}

echo "best of $runs runs, wall seconds ($(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg))"
"$batch" "${fine[@]}" --threads 1 --timings | sed 's/^/1 thread:  /'
cp "$work/fine.nc" "$work/one.nc"
"$batch" "${fine[@]}" --threads 2 --timings | sed 's/^/2 threads: /'
cmp -s "$work/one.nc" "$work/fine.nc" && echo "same bytes on 1 and 2 threads" ||
    echo "DIFFERENT bytes on 1 and 2 threads"
t1=$(best "$batch" "${fine[@]}" --threads 1)
t2=$(best "$batch" "${fine[@]}" --threads 2)
tc=$(best bash -c "cat '$work/one.nc' > '$work/copy.nc'")
echo "finishing program $(stat -c %s "$work/one.nc") bytes: 1 thread $t1 s, 2 threads $t2 s" \
    "(target 0.5 s), cat of the same bytes $tc s"
mem() { /usr/bin/time -f '%M' "$@" 2>&1 >/dev/null | tail -1; }
m1=$(mem "$batch" "${fine[@]}" --threads 1)
m2=$(mem "$batch" nc "$ring" "$work/all.nc" --box $box --step 0.05,0.05,0.1 \
    --rough-step 0.25,0.25 --threads 1)
echo "peak memory: finishing $m1 KB ($(stat -c %s "$work/one.nc") bytes)," \
    "with roughing $m2 KB ($(stat -c %s "$work/all.nc") bytes)"
