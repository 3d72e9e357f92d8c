#!/bin/bash
# The design report beside the estimate of the same design: a pave band (the sample ring with
# 200 round stones of 1.1 mm round its outside), best of RUNS runs each, the two commands run
# alternately so that a busy machine weighs on both alike. The report weighs the metal as the
# estimate does (without the stones) and each stone from its own facets, so the two should
# take about the same time.
#
#   bench/compare_report.sh [BUILD_DIR] [RUNS]
#
# BUILD_DIR needs orivanta-batch (with its gemlib) and bench/make_pave_band (configure with
# -DORIVANTA_BENCH=ON and build both targets). Needs bc.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build"}
runs=${2:-7}
batch="$build/src/orivanta-batch"
make="$build/bench/make_pave_band"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for p in "$batch" "$make"; do
    [ -x "$p" ] || { echo "no $p: build orivanta-batch and make_pave_band first" >&2; exit 1; }
done
"$make" "$work/pave.ovd"

now() { date +%s.%N; }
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
"$batch" report "$work/pave.ovd" | tail -2
read -r rp es r1 e1 <<<"$(best_alternating \
    "'$batch' report '$work/pave.ovd'" \
    "'$batch' estimate '$work/pave.ovd'" \
    "'$batch' report '$work/pave.ovd' --threads 1" \
    "'$batch' estimate '$work/pave.ovd' --threads 1")"
echo "pave band, 200 stones: report $rp  estimate $es  report/estimate $(ratio "$rp" "$es")"
echo "one thread: report $r1  estimate $e1  report/estimate $(ratio "$r1" "$e1")"
