#!/bin/bash
# Whole-program timings of the exchange formats, best of RUNS runs each, the compared commands
# run alternately so that a busy machine weighs on both alike:
# 1. importing a 1,000,000-triangle binary STL (written here: a 500 x 1000 wavy sheet) into an
#    empty design and saving it, beside `admesh -e -d` reading the same file;
# 2. exporting the 10 x 10 tray of sample rings as IGES, DXF 3DFACE and binary STL.
#
#   bench/compare_exchange.sh [BUILD_DIR] [RUNS]
#
# BUILD_DIR needs orivanta-batch and bench/make_ring_rows (configure with -DORIVANTA_BENCH=ON).
# Needs admesh, bc and Debian's python3 (for writing the large STL).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build"}
runs=${2:-5}
batch="$build/src/orivanta-batch"
make="$build/bench/make_ring_rows"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for p in "$batch" "$make"; do
    [ -x "$p" ] || { echo "no $p: build orivanta-batch and make_ring_rows first" >&2; exit 1; }
done
command -v admesh >/dev/null || { echo "admesh is not installed" >&2; exit 1; }

/usr/bin/python3 - "$work/big.stl" <<'PY'
import math, struct, sys
n, m = 500, 1000
rec = struct.Struct('<12fH')
z = lambda i, j: math.sin(i * 0.05) * math.cos(j * 0.03)
with open(sys.argv[1], 'wb') as out:
    out.write(b'sheet \xe9'.ljust(80, b' ') + struct.pack('<I', 2 * n * m))
    for i in range(n):
        row = []
        for j in range(m):
            a, b = (i, j, z(i, j)), (i + 1, j, z(i + 1, j))
            c, d = (i + 1, j + 1, z(i + 1, j + 1)), (i, j + 1, z(i, j + 1))
            row.append(rec.pack(0, 0, 1, *a, *b, *c, 0) + rec.pack(0, 0, 1, *a, *c, *d, 0))
        out.write(b''.join(row))
PY
"$make" "$work" 100 >/dev/null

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
            if [ -z "${best[i]}" ] || (($(echo "$t < ${best[i]}" | bc -l))); then best[i]=$t; fi
            i=$((i + 1))
        done
    done
    echo "${best[@]}"
}

read -r ours theirs < <(best_alternating "$batch export $work/big.stl $work/big.ovd" \
    "admesh -e -d $work/big.stl")
printf '1M-triangle STL: import and save %.2f s, admesh -e -d %.2f s, ratio %.2f\n' \
    "$ours" "$theirs" "$(echo "$ours / $theirs" | bc -l)"
read -r igs dxf stl < <(best_alternating "$batch export $work/rings_tray.ovd $work/t.igs" \
    "$batch export $work/rings_tray.ovd $work/t.dxf" "$batch export $work/rings_tray.ovd $work/t.stl")
printf 'tray of 100 rings: IGES %.2f s, DXF 3DFACE %.2f s, binary STL %.2f s\n' "$igs" "$dxf" "$stl"
