#!/bin/sh
# Renders the sample solitaire at 1280 x 1024 with anti-aliasing 3 (nine rays a pixel) with
# orivanta-batch and, beside it, with POV-Ray 3.7 from the same design's STL (as one mesh2,
# orthographic camera, one light along the view, every pixel supersampled 3 x 3), and prints
# the best wall times of RUNS runs each, taken in turn, and their ratio.
#
#   bench/compare_render.sh [BUILD_DIR] [RUNS] [THREADS]
#
# Needs povray (Debian `povray`) and /usr/bin/python3. THREADS (default: all cores) is given
# to both programs.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build"}
runs=${2:-3}
threads=${3:-$(nproc)}
batch="$build/src/orivanta-batch"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

[ -x "$batch" ] || { echo "no $batch: build orivanta-batch first" >&2; exit 1; }
command -v povray >/dev/null || { echo "povray is not installed" >&2; exit 1; }

"$batch" script "$root/examples/solitaire.ovs" --save "$work/solitaire.ovd" >/dev/null
"$batch" export "$work/solitaire.ovd" "$work/solitaire.stl" >/dev/null

# The STL as a POV-Ray scene framed like the batch tool's 3d view.
/usr/bin/python3 - "$work/solitaire.stl" "$work/scene.pov" <<'PY'
import struct, sys
data = open(sys.argv[1], 'rb').read()
n = struct.unpack_from('<I', data, 80)[0]
verts, index, faces = [], {}, []
for i in range(n):
    vals = struct.unpack_from('<12f', data, 84 + 50 * i)
    tri = []
    for k in range(3):
        v = vals[3 + 3 * k: 6 + 3 * k]
        if v not in index:
            index[v] = len(verts)
            verts.append(v)
        tri.append(index[v])
    faces.append(tri)
lo = [min(v[k] for v in verts) for k in range(3)]
hi = [max(v[k] for v in verts) for k in range(3)]
c = [(a + b) / 2 for a, b in zip(lo, hi)]
r = max(b - a for a, b in zip(lo, hi))
with open(sys.argv[2], 'w') as f:
    f.write('#version 3.7;\nglobal_settings { assumed_gamma 1.0 }\n')
    f.write('background { rgb <0.89, 0.89, 0.89> }\n')
    f.write('camera { orthographic location <%g, %g, %g> sky <0, 0, 1> look_at <%g, %g, %g> right x*%g up y*%g }\n'
            % (c[0] + 2 * r, c[1] - 3 * r, c[2] + 2 * r, c[0], c[1], c[2], 1.25 * r * 1.3, r * 1.3))
    f.write('light_source { <%g, %g, %g> color rgb 1 parallel point_at <%g, %g, %g> }\n'
            % (c[0] + 2 * r, c[1] - 3 * r, c[2] + 2 * r, c[0], c[1], c[2]))
    f.write('mesh2 {\n vertex_vectors { %d,\n' % len(verts))
    f.write(',\n'.join('  <%g, %g, %g>' % v for v in verts))
    f.write('\n }\n face_indices { %d,\n' % len(faces))
    f.write(',\n'.join('  <%d, %d, %d>' % tuple(t) for t in faces))
    f.write('\n }\n texture { pigment { rgb <0.9, 0.7, 0.25> } finish { diffuse 0.8 specular 0.6 } }\n}\n')
PY

ours="'$batch' render '$work/solitaire.ovd' '$work/ours.bmp' --size 1280x1024 --aa 3 --threads $threads"
peer="povray -D -V +I'$work/scene.pov' +O'$work/peer.bmp' +FB +W1280 +H1024 +A0.0 +AM1 +R3 +WT$threads"

# Wall time of one run, in seconds.
timed() {
    s=$(date +%s.%N)
    sh -c "$1" >/dev/null 2>&1
    e=$(date +%s.%N)
    echo "$e - $s" | bc
}

best_ours="" best_peer=""
i=0
while [ "$i" -lt "$runs" ]; do
    t=$(timed "$ours")
    [ -z "$best_ours" ] || [ "$(echo "$t < $best_ours" | bc)" = 1 ] && best_ours=$t
    t=$(timed "$peer")
    [ -z "$best_peer" ] || [ "$(echo "$t < $best_peer" | bc)" = 1 ] && best_peer=$t
    i=$((i + 1))
done
echo "orivanta-batch render : $best_ours s (best of $runs, $threads threads)"
echo "povray 3.7            : $best_peer s (best of $runs, $threads threads)"
echo "povray / orivanta     : $(echo "scale=2; $best_peer / $best_ours" | bc)"
