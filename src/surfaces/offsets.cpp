#include "surfaces/offsets.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "kernel/path_polygon.h"
#include "kernel/tolerances.h"
#include "model/document.h"
#include "model/objects.h"
#include "surfaces/path_sweep.h"

namespace orv {

namespace {

// The path sweep's limit for a U-turn: beyond 150 degrees the stretch is held at a factor 2.
constexpr float kMostNegativeTurnCos = -0.866f;

bool tiny(const Point3& v) {
    return dot(v, v) <= tol::kNormalizeSquared;
}

template <class T>
std::vector<T*> picked(Document& doc, uint32_t classNumber) {
    std::vector<T*> out;
    ObjectList::Cursor c;
    while (ModelObject* o = doc.objects().nextObject(c, objstate::kPicked, classNumber))
        if (auto* t = dynamic_cast<T*>(o)) out.push_back(t);
    return out;
}

template <class T>
T* addCopy(Document& doc, const T& source, std::vector<Point3> cvs) {
    auto copy = source.clone();
    auto* t = static_cast<T*>(copy.get());
    t->setCvs(std::move(cvs), source.cvFlags);
    copy->state = objstate::kPicked;
    copy->layer = doc.currentLayer;
    copy->serial = doc.takeSerial();
    return static_cast<T*>(doc.addObject(std::move(copy), false));
}

// How far a CV must move for the smooth curve through it to move by one: a curve point is
// (P[k-1] + 4 P[k] + P[k+1]) / 6, which lags behind its CV by the turn there.
float smoothFactor(float c) {
    return 3.0f / (2.0f + std::max(c, kMostNegativeTurnCos));
}

}  // namespace

const std::vector<DialogField<OffsetArgs>>& OffsetArgs::fields() {
    static const auto list = withDefaults<OffsetArgs>(
        {numberField("Offset radius", &OffsetArgs::offsetRadius),
         optionField("Offset both sides", &OffsetArgs::side, OffsetSide::Both),
         optionField("Offset outside only", &OffsetArgs::side, OffsetSide::Outside),
         optionField("Offset inside only", &OffsetArgs::side, OffsetSide::Inside)});
    return list;
}

std::vector<float> OffsetArgs::distances() const {
    const float d = static_cast<float>(offsetRadius);
    switch (side) {
        case OffsetSide::Both:
            return {d, -d};
        case OffsetSide::Outside:
            return {d};
        case OffsetSide::Inside:
            return {-d};
    }
    return {};
}

Status validate(const OffsetArgs& args) {
    if (!std::isfinite(args.offsetRadius) || std::fabs(args.offsetRadius) > kMaxOffsetRadius)
        return refused(msg::kNumberRange,
                       {Status::textDetail(msg::kNounOffsetRadius), "-100000", "100000"});
    return {};
}

// ---- Curves ----

std::vector<Point3> offsetPolygon(std::span<const Point3> cvs, bool closed, float d,
                                  const SweepView& view) {
    return offsetControlPolygon(cvs, closed, d, view.depth, view.horizontal);
}

int offsetCurves(Document& doc, const OffsetArgs& args, const SweepView& view) {
    int made = 0;
    for (CurveObject* c : picked<CurveObject>(doc, kClassCurve)) {
        if (c->cvCount() < 2) continue;
        for (float d : args.distances()) {
            std::vector<Point3> cvs = offsetPolygon(c->cvs, c->closed != 0, d, view);
            if (cvs.empty()) break;
            addCopy(doc, *c, std::move(cvs));
            ++made;
        }
    }
    return made;
}

// ---- Surfaces ----

namespace {

// One direction of a net: n points `stride` apart starting at `base`.
struct Line {
    const Point3* base;
    int n;
    int stride;
    bool closed;
    const Point3& at(int i) const { return base[static_cast<ptrdiff_t>(i) * stride]; }
};

// The nearest point distinct from point i, walking by `step` (wrapping on a closed line);
// false when there is none.
bool neighbour(const Line& l, int i, int step, Point3& out) {
    for (int k = 1; k < l.n; ++k) {
        int j = i + step * k;
        if (l.closed) {
            j = ((j % l.n) + l.n) % l.n;
        } else if (j < 0 || j >= l.n) {
            return false;
        }
        if (!samePoint(l.at(j), l.at(i))) {
            out = l.at(j);
            return true;
        }
    }
    return false;
}

// The direction of the line at point i and the distance factor of its turn there.
void direction(const Line& l, int i, Point3& dir, float& factor) {
    Point3 prev, next;
    const bool hasPrev = neighbour(l, i, -1, prev);
    const bool hasNext = neighbour(l, i, 1, next);
    const Point3 p = l.at(i);
    factor = 1.0f;
    if (hasPrev && hasNext) {
        dir = next - prev;
        const Point3 a = p - prev, b = next - p;
        if (!tiny(a) && !tiny(b)) factor = smoothFactor(dot(normalize(a), normalize(b)));
    } else if (hasNext) {
        dir = next - p;
    } else if (hasPrev) {
        dir = p - prev;
    } else {
        dir = {};
    }
}

// Where the lines of one direction all end in one point (a pole), their ends must meet again
// after the offset, or the surface opens there. A free end's point is (P0 + 4 P1 + P2) / 6, an
// anchored end's its CV: the end CVs are moved so that every line ends at the offset ends'
// mean.
void closePole(std::vector<Point3>& out, const std::vector<Point3>& net, int lines, int along,
               size_t lineStride, size_t step, bool atStart, bool freeEnd) {
    if (lines < 2 || along < 3) return;
    auto index = [&](int line, int k) {
        const int at = atStart ? k : along - 1 - k;
        return static_cast<size_t>(line) * lineStride + static_cast<size_t>(at) * step;
    };
    auto end = [&](const std::vector<Point3>& v, int line) {
        if (!freeEnd) return v[index(line, 0)];
        return (v[index(line, 0)] + 4.0f * v[index(line, 1)] + v[index(line, 2)]) / 6.0f;
    };
    const Point3 first = end(net, 0);
    for (int l = 1; l < lines; ++l)
        if (!samePoint(end(net, l), first)) return;
    Point3 mean{};
    for (int l = 0; l < lines; ++l) mean = mean + end(out, l);
    mean = mean / static_cast<float>(lines);
    for (int l = 0; l < lines; ++l)
        out[index(l, 0)] = out[index(l, 0)] + (freeEnd ? 6.0f : 1.0f) * (mean - end(out, l));
}

}  // namespace

std::vector<Point3> offsetNet(const SurfaceObject& s, float d) {
    if (!s.netValid()) return {};
    const int R = static_cast<int>(s.rows), C = static_cast<int>(s.columns);
    const Point3* net = s.cvs.data();
    const size_t count = static_cast<size_t>(R) * static_cast<size_t>(C);
    std::vector<Point3> dU(count), dV(count);
    std::vector<float> fU(count, 1.0f), fV(count, 1.0f);
    for (int i = 0; i < R; ++i)
        for (int j = 0; j < C; ++j) {
            const size_t k = static_cast<size_t>(i) * C + j;
            direction(Line{net + j, R, C, s.rowClosed != 0}, i, dU[k], fU[k]);
            direction(Line{net + static_cast<size_t>(i) * C, C, 1, s.columnClosed != 0}, j, dV[k],
                      fV[k]);
        }
    std::vector<Point3> normal(count);
    std::vector<float> factor(count, 1.0f);
    std::vector<size_t> poles;
    auto collapsed = [](const Point3& u, const Point3& v) { return tiny(cross(u, v)); };
    for (int i = 0; i < R; ++i)
        for (int j = 0; j < C; ++j) {
            const size_t k = static_cast<size_t>(i) * C + j;
            const Point3 p = net[k];
            Point3 n = cross(dU[k], dV[k]);
            factor[k] = std::max(fU[k], fV[k]);
            if (tiny(n) && tiny(dU[k])) {
                // A pole where the rows meet: the V directions turn round it.
                factor[k] = fV[k];
                for (int a = 0; a < R; ++a) {
                    const int b = a + 1 < R ? a + 1 : (s.rowClosed ? 0 : -1);
                    if (b < 0) break;
                    const size_t ka = static_cast<size_t>(a) * C + j;
                    const size_t kb = static_cast<size_t>(b) * C + j;
                    if (samePoint(net[ka], p) && samePoint(net[kb], p))
                        n = n + cross(dV[kb], dV[ka]);
                }
            } else if (tiny(n) && tiny(dV[k])) {
                factor[k] = fU[k];
                for (int a = 0; a < C; ++a) {
                    const int b = a + 1 < C ? a + 1 : (s.columnClosed ? 0 : -1);
                    if (b < 0) break;
                    const size_t ka = static_cast<size_t>(i) * C + a;
                    const size_t kb = static_cast<size_t>(i) * C + b;
                    if (samePoint(net[ka], p) && samePoint(net[kb], p))
                        n = n + cross(dU[ka], dU[kb]);
                }
            }
            normal[k] = tiny(n) ? Point3{} : normalize(n);
            if (collapsed(dU[k], dV[k])) poles.push_back(k);
        }
    // Which way round a pole's normal points: away from the CVs next to it in the direction
    // that did not collapse (the tip of a cone, the pole of a sphere stand out from them).
    for (size_t k : poles) {
        const int i = static_cast<int>(k / C), j = static_cast<int>(k % C);
        const bool rowsMeet = tiny(dU[k]);
        Point3 away{};
        for (int a = 0; a < (rowsMeet ? R : C); ++a) {
            const size_t ak =
                rowsMeet ? static_cast<size_t>(a) * C + j : static_cast<size_t>(i) * C + a;
            if (!samePoint(net[ak], net[k])) continue;
            for (int step : {-1, 1}) {
                const int ni = rowsMeet ? a : i + step, nj = rowsMeet ? j + step : a + step;
                if (ni < 0 || ni >= R || nj < 0 || nj >= C) continue;
                away = away + (net[k] - net[static_cast<size_t>(ni) * C + nj]);
            }
        }
        if (!tiny(away) && dot(normal[k], away) < 0.0f) normal[k] = -normal[k];
    }
    // A net may fold back over itself at an open end (the CVs beyond a sphere's pole): the
    // one-sided difference there turns the normal inside out, so it follows its inner
    // neighbour's side.
    auto follow = [&](size_t k, size_t inner) {
        if (dot(normal[k], normal[inner]) < 0.0f) normal[k] = -normal[k];
    };
    for (int i = 0; i < R; ++i) {
        const size_t row = static_cast<size_t>(i) * C;
        if (!s.columnClosed && C >= 2) {
            follow(row, row + 1);
            follow(row + C - 1, row + C - 2);
        }
    }
    for (int j = 0; j < C; ++j) {
        if (!s.rowClosed && R >= 2) {
            follow(static_cast<size_t>(j), static_cast<size_t>(C) + j);
            follow(static_cast<size_t>(R - 1) * C + j, static_cast<size_t>(R - 2) * C + j);
        }
    }
    std::vector<Point3> out(s.cvs);
    for (size_t k = 0; k < count; ++k) out[k] = net[k] + (d * factor[k]) * normal[k];
    if (!s.columnClosed) {
        closePole(out, s.cvs, R, C, static_cast<size_t>(C), 1, true, s.columnFreeStart != 0);
        closePole(out, s.cvs, R, C, static_cast<size_t>(C), 1, false, s.columnFreeEnd != 0);
    }
    if (!s.rowClosed) {
        closePole(out, s.cvs, C, R, 1, static_cast<size_t>(C), true, s.rowFreeStart != 0);
        closePole(out, s.cvs, C, R, 1, static_cast<size_t>(C), false, s.rowFreeEnd != 0);
    }
    return out;
}

int offsetSurfaces(Document& doc, const OffsetArgs& args) {
    int made = 0;
    for (SurfaceObject* s : picked<SurfaceObject>(doc, kClassSurface)) {
        if (!s->netValid() || s->cvs.empty()) continue;
        for (float d : args.distances()) {
            addCopy(doc, *s, offsetNet(*s, static_cast<float>(s->orientation) * d));
            ++made;
        }
    }
    return made;
}

}  // namespace orv
