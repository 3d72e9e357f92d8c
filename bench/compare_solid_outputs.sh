#!/bin/bash
# Whole-program timings of the solid outputs, best of RUNS runs each, the compared commands
# run alternately so that a busy machine weighs on both alike:
# 1. estimate and slice (0.05 mm) of 100 sample rings in a line along X and along Y, one
#    thread: the solid is the same, so the times should be too (ratio X / Y);
# 2. estimate of a 10 x 10 tray of the rings beside `admesh -e -d` on the tray's STL (admesh
#    reads the mesh, checks its edges and sums its volume);
# 3. slicing examples/pendant.ovd at 0.0127 mm on one and on two threads, and whether the two
#    files are the same bytes.
#
#   bench/compare_solid_outputs.sh [BUILD_DIR] [RUNS]
#
# BUILD_DIR needs orivanta-batch and bench/make_ring_rows (configure with -DORIVANTA_BENCH=ON
# and build both targets). Needs admesh and bc.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build"}
runs=${2:-7}
batch="$build/src/orivanta-batch"
make="$build/bench/make_ring_rows"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for p in "$batch" "$make"; do
    [ -x "$p" ] || { echo "no $p: build orivanta-batch and make_ring_rows first" >&2; exit 1; }
done
command -v admesh >/dev/null || { echo "admesh is not installed" >&2; exit 1; }

"$make" "$work" 100
"$batch" export "$work/rings_tray.ovd" "$work/rings_tray.stl"

now() { date +%s.%N; }
# Runs the commands given (one per argument) in turn, RUNS rounds, and prints the best wall
# time of each, in seconds, on one line.
best_alternating() {
    local n=$# i r s e t
    local -a best
    for ((i = 0; i < n; i++)); do best[i]=""; done
    for ((r = 0; r < runs; r++)); do
        i=0
        for cmd in "$@"; do
            s=$(now)
            bash -c "$cmd" >/dev/null 2>&1
            e=$(now)
            t=$(echo "$e - $s" | bc -l)
            if [ -z "${best[i]}" ] || [ "$(echo "$t < ${best[i]}" | bc -l)" -eq 1 ]; then
                best[i]=$t
            fi
            i=$((i + 1))
        done
    done
    echo "${best[@]}"
}
ratio() { echo "scale=3; $1 / $2" | bc -l; }

echo "best of $runs runs, wall seconds ($(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg))"

read -r ex ey <<<"$(best_alternating \
    "'$batch' estimate '$work/rings_x.ovd' --threads 1" \
    "'$batch' estimate '$work/rings_y.ovd' --threads 1")"
echo "estimate, 100 rings along X: $ex  along Y: $ey  X/Y: $(ratio "$ex" "$ey")"

read -r sx sy <<<"$(best_alternating \
    "'$batch' slice '$work/rings_x.ovd' '$work/x.slc' --thickness 0.05 --xy 0.05 --threads 1" \
    "'$batch' slice '$work/rings_y.ovd' '$work/y.slc' --thickness 0.05 --xy 0.05 --threads 1")"
echo "slice 0.05 mm, 100 rings along X: $sx  along Y: $sy  X/Y: $(ratio "$sx" "$sy")"

read -r et e1 ad <<<"$(best_alternating \
    "'$batch' estimate '$work/rings_tray.ovd'" \
    "'$batch' estimate '$work/rings_tray.ovd' --threads 1" \
    "admesh -e -d '$work/rings_tray.stl'")"
echo "tray of 100 rings: estimate $et (one thread $e1)  admesh -e -d $ad" \
    " estimate/admesh: $(ratio "$et" "$ad") (one thread $(ratio "$e1" "$ad"))"

pendant="$root/examples/pendant.ovd"
read -r p1 p2 <<<"$(best_alternating \
    "'$batch' slice '$pendant' '$work/p1.slc' --thickness 0.0127 --threads 1" \
    "'$batch' slice '$pendant' '$work/p2.slc' --thickness 0.0127 --threads 2")"
if cmp -s "$work/p1.slc" "$work/p2.slc"; then same="identical"; else same="DIFFERENT"; fi
echo "pendant at 0.0127 mm: 1 thread $p1  2 threads $p2  speed-up $(ratio "$p1" "$p2")" \
    " files $same"
