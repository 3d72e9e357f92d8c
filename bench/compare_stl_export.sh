#!/ bin / bash
#STL export beside a plain write of the same bytes, best of RUNS runs each, run alternately:
# `orivanta - batch export` of a tray of 100 sample rings(binary and ASCII STL) against `dd`
#writing the finished file's bytes to a new file with an fsync, as the export does. Also the
#peak memory of the export for one ring and for the tray : streaming keeps it flat.
#
#bench / compare_stl_export.sh[BUILD_DIR][RUNS]
#
#BUILD_DIR needs orivanta - batch and bench / make_ring_rows(-DORIVANTA_BENCH = ON); needs GNU time.
set - euo pipefail root = $(cd "$(dirname " $0 ")/.." && pwd) build = ${1 : -"$root/build"} runs =
${2 : -5} batch = "$build/src/orivanta-batch" work = $(mktemp - d) trap 'rm -rf "$work"' EXIT
    "$build/bench/make_ring_rows"
    "$work" 100

    now() {
    date + % s.% N;
}
best() {
#best wall time of RUNS runs of the command,
        alternating is done by the caller local cmd = $1 s e t b = "" s = $(now);
    bash - c "$cmd" > / dev / null 2 > &1;
    e = $(now) t = $(echo "$e - $s" | bc - l) echo "$t"
}
echo "best of $runs runs ($(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg))"
for kind in binary ascii;
do flag = "";
[ "$kind" = ascii ] && flag="--ascii"
    "$batch" export "$work/rings_tray.ovd" "$work/ref.stl" $flag
    bytes=$(stat -c %s "$work/ref.stl")
    be="" bd=""
    for ((r = 0; r < runs; r++));
do
    t = $(best "'$batch' export '$work/rings_tray.ovd' '$work/out.stl' $flag")[-z "$be"] ||
        ["$(echo " $t < $be " | bc -l)" - eq 1]&& be =
            $t rm - f "$work/copy.stl" t =
                $(best "dd if='$work/ref.stl' of='$work/copy.stl' bs=1M conv=fsync status=none")
                    [-z "$bd"] ||
                ["$(echo " $t < $bd " | bc -l)" - eq 1]&& bd =
                    $t done cmp - s
                        "$work/out.stl"
                        "$work/ref.stl" ||
                    echo "note: $kind export differs between runs" echo
                         "$kind STL, $bytes bytes: export $be s, dd $bd s, export rate / write "
                         "rate: $(echo " scale = 3; $bd / $be" | bc -l)"
done
for design in examples/ring.ovd "$work/rings_tray.ovd";
do
[ "$design" = examples/ring.ovd ] && design="$root/examples/ring.ovd"
    kb=$(/usr/bin/time -f %M "$batch" export "$design" "$work/m.stl" --ascii 2>&1 >/dev/null | tail -n 1)
    echo "peak memory exporting $(basename "$design") as ASCII STL ($(stat -c %s "$work/m.stl") bytes): $kb KB"
done
