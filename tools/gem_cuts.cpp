#include "tools/gem_cuts.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

#include "model/design_file.h"

namespace orv::gems {

namespace {

constexpr double kPi = std::numbers::pi;
// Points closer than this (mm) are one point; a vertex this near a plane lies on it.
constexpr double kEps = 1e-9;

Vec operator+(const Vec& a, const Vec& b) {
    return {a[0] + b[0], a[1] + b[1], a[2] + b[2]};
}
Vec operator-(const Vec& a, const Vec& b) {
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
Vec operator*(double s, const Vec& a) {
    return {s * a[0], s * a[1], s * a[2]};
}
double dotv(const Vec& a, const Vec& b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
Vec crossv(const Vec& a, const Vec& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double normv(const Vec& a) {
    return std::sqrt(dotv(a, a));
}
Vec unit(const Vec& a) {
    return (1.0 / normv(a)) * a;
}
double rad(double degrees) {
    return degrees * kPi / 180.0;
}

using Polygon = std::vector<Vec>;

// The plane through `p` with outward normal `n` (made unit length).
Plane through(const Vec& n, const Vec& p) {
    Vec u = unit(n);
    return {u, dotv(u, p)};
}

std::vector<Polygon> box(double h) {
    std::vector<Polygon> faces;
    for (int axis = 0; axis < 3; ++axis)
        for (double side : {-1.0, 1.0}) {
            int a = (axis + 1) % 3, b = (axis + 2) % 3;
            Polygon f;
            for (auto [s, t] : {std::pair{-1.0, -1.0}, {1.0, -1.0}, {1.0, 1.0}, {-1.0, 1.0}}) {
                Vec p{};
                p[axis] = side * h;
                p[a] = s * h;
                p[b] = t * h;
                f.push_back(p);
            }
            if (side < 0) std::reverse(f.begin(), f.end());
            faces.push_back(f);
        }
    return faces;
}

void addUnique(std::vector<Vec>& pts, const Vec& p) {
    for (const Vec& q : pts)
        if (normv(q - p) < kEps) return;
    pts.push_back(p);
}

// The cut face on the plane: the points met there, in order counter-clockwise about n.
Polygon capFace(const std::vector<Vec>& pts, const Vec& n) {
    Vec c{};
    for (const Vec& p : pts) c = c + p;
    c = (1.0 / static_cast<double>(pts.size())) * c;
    Vec u = std::fabs(n[0]) < 0.9 ? unit(crossv(n, Vec{1, 0, 0})) : unit(crossv(n, Vec{0, 1, 0}));
    Vec v = crossv(n, u);
    Polygon out = pts;
    std::sort(out.begin(), out.end(), [&](const Vec& a, const Vec& b) {
        return std::atan2(dotv(a - c, v), dotv(a - c, u)) <
               std::atan2(dotv(b - c, v), dotv(b - c, u));
    });
    return out;
}

void clip(std::vector<Polygon>& faces, const Plane& pl) {
    std::vector<Polygon> out;
    std::vector<Vec> cut;
    bool faceOnPlane = false;
    for (const Polygon& f : faces) {
        std::vector<double> dist(f.size());
        bool allOn = true;
        for (size_t i = 0; i < f.size(); ++i) {
            dist[i] = dotv(pl.n, f[i]) - pl.d;
            allOn = allOn && std::fabs(dist[i]) <= kEps;
        }
        if (allOn) {
            faceOnPlane = true;
            out.push_back(f);
            continue;
        }
        Polygon kept;
        for (size_t i = 0; i < f.size(); ++i) {
            size_t j = (i + 1) % f.size();
            double da = dist[i], db = dist[j];
            if (da <= kEps) kept.push_back(f[i]);
            if (std::fabs(da) <= kEps) addUnique(cut, f[i]);
            if ((da < -kEps && db > kEps) || (da > kEps && db < -kEps)) {
                Vec x = f[i] + (da / (da - db)) * (f[j] - f[i]);
                kept.push_back(x);
                addUnique(cut, x);
            }
        }
        if (kept.size() >= 3) out.push_back(kept);
    }
    if (!faceOnPlane && cut.size() >= 3) out.push_back(capFace(cut, pl.n));
    faces = std::move(out);
}

bool isCorner(const Vec& a, const Vec& b, const Vec& c) {
    return normv(crossv(b - a, c - b)) > 1e-12;
}

Polyhedron weld(const std::vector<Polygon>& faces) {
    Polyhedron p;
    auto indexOf = [&](const Vec& v) -> uint32_t {
        for (size_t i = 0; i < p.points.size(); ++i)
            if (normv(p.points[i] - v) < 1e-7) return static_cast<uint32_t>(i);
        p.points.push_back(v);
        return static_cast<uint32_t>(p.points.size() - 1);
    };
    for (const Polygon& f : faces) {
        std::vector<uint32_t> idx;
        for (const Vec& v : f) {
            uint32_t i = indexOf(v);
            if (idx.empty() || idx.back() != i) idx.push_back(i);
        }
        while (idx.size() > 1 && idx.front() == idx.back()) idx.pop_back();
        if (idx.size() < 3) continue;
        // Facet objects are read as fans from their first vertex: start at a corner whose
        // neighbours are corners too, so that no triangle of the fan is flat.
        const size_t n = idx.size();
        auto corner = [&](size_t k) {
            return isCorner(p.points[idx[(k + n - 1) % n]], p.points[idx[k]],
                            p.points[idx[(k + 1) % n]]);
        };
        for (size_t k = 0; k < n; ++k)
            if (corner(k) && corner((k + 1) % n) && corner((k + n - 1) % n)) {
                std::rotate(idx.begin(), idx.begin() + static_cast<std::ptrdiff_t>(k), idx.end());
                break;
            }
        p.faces.push_back(std::move(idx));
    }
    return p;
}

// ---- Brilliant cuts from an outline ----

// A point of the girdle outline and its outward normal in the XY plane, for s in [0, 1].
struct OutlinePoint {
    double x, y, nx, ny;
};
using Outline = std::function<OutlinePoint(double s)>;

struct Brilliant {
    Outline outline;
    bool closed = true;         // s wraps at 1; otherwise the outline runs from s = 0 to 1
    std::vector<double> mains;  // where the bezels and pavilion mains meet the girdle
    double girdle = 0.03;       // thickness, mm
    double crownHeight = 0.3;   // above the girdle, mm
    double crownAngle = 34.5, pavilionAngle = 40.8;
    double starAngle = 22.0, upperGirdleAngle = 42.0, lowerGirdleAngle = 42.5;
    bool halves = true;  // stars, upper and lower girdle facets (a single cut has none)
    int girdleFacets = 64;
    std::vector<Plane> extra;
};

Vec tilted(const OutlinePoint& o, double angle, double up) {
    return {std::sin(rad(angle)) * o.nx, std::sin(rad(angle)) * o.ny, up * std::cos(rad(angle))};
}

Polyhedron brilliantPolyhedron(const Brilliant& b) {
    const double top = b.girdle / 2, table = top + b.crownHeight;
    std::vector<Plane> planes = b.extra;
    planes.push_back({{0, 0, 1}, table});
    const int g = b.girdleFacets;
    for (int i = 0; i < g; ++i) {
        double s = b.closed ? static_cast<double>(i) / g : static_cast<double>(i) / (g - 1);
        OutlinePoint o = b.outline(s);
        planes.push_back(through({o.nx, o.ny, 0}, {o.x, o.y, 0}));
    }
    auto tableCorner = [&](const OutlinePoint& o) {
        double inset = b.crownHeight / std::tan(rad(b.crownAngle));
        return Vec{o.x - inset * o.nx, o.y - inset * o.ny, table};
    };
    const size_t n = b.mains.size();
    for (size_t k = 0; k < n; ++k) {
        OutlinePoint o = b.outline(b.mains[k]);
        planes.push_back(through(tilted(o, b.crownAngle, 1), {o.x, o.y, top}));
        planes.push_back(through(tilted(o, b.pavilionAngle, -1), {o.x, o.y, -top}));
        if (!b.halves || (!b.closed && k + 1 == n)) continue;
        double s0 = b.mains[k], s1 = k + 1 < n ? b.mains[k + 1] : b.mains[0] + 1.0;
        auto at = [&](double s) { return b.outline(s >= 1.0 && b.closed ? s - 1.0 : s); };
        OutlinePoint o1 = at(s1), mid = at((s0 + s1) / 2);
        // The star holds the table's edge between two corners and leans out from it.
        Vec c0 = tableCorner(o), c1 = tableCorner(o1);
        Vec e = c1 - c0;
        Vec m = unit(Vec{e[1], -e[0], 0});
        if (dotv(m, Vec{mid.x, mid.y, 0} - 0.5 * (c0 + c1)) < 0) m = -1.0 * m;
        OutlinePoint starDir{0, 0, m[0], m[1]};
        planes.push_back(through(tilted(starDir, b.starAngle, 1), c0));
        for (double s : {s0 + (s1 - s0) / 4, s1 - (s1 - s0) / 4}) {
            OutlinePoint h = at(s);
            planes.push_back(through(tilted(h, b.upperGirdleAngle, 1), {h.x, h.y, top}));
            planes.push_back(through(tilted(h, b.lowerGirdleAngle, -1), {h.x, h.y, -top}));
        }
    }
    return intersectHalfSpaces(planes);
}

std::vector<double> evenly(int count) {
    std::vector<double> s;
    for (int k = 0; k < count; ++k) s.push_back(static_cast<double>(k) / count);
    return s;
}

OutlinePoint onCircle(double cx, double cy, double r, double angle) {
    return {cx + r * std::cos(angle), cy + r * std::sin(angle), std::cos(angle), std::sin(angle)};
}

// Round, diameter 2: 8 mains, table 56 %, crown 34.5 degrees, pavilion 40.8 degrees.
Brilliant roundBrilliant(bool fullCut) {
    Brilliant b;
    b.outline = [](double s) { return onCircle(0, 0, 1, 2 * kPi * s); };
    b.mains = evenly(8);
    b.crownHeight = (1.0 - 0.56) * std::tan(rad(34.5));
    b.girdle = 0.035;  // thin: 1.75 % of the diameter
    b.halves = fullCut;
    return b;
}

// The crown height of the fancy brilliants: as the round's, relative to the width.
constexpr double kCrownPerWidth = 0.44 * 0.6873 / 2.0;

Brilliant oval(double length, double width) {
    Brilliant b;
    b.outline = [=](double s) {
        double t = 2 * kPi * s, a = width / 2, c = length / 2;
        Vec n = unit(Vec{std::cos(t) / a, std::sin(t) / c, 0});
        return OutlinePoint{a * std::cos(t), c * std::sin(t), n[0], n[1]};
    };
    b.mains = evenly(8);
    b.crownHeight = kCrownPerWidth * width;
    b.girdle = 0.015 * width;
    return b;
}

// Two circular arcs meeting in points at both ends of the length.
Brilliant marquise(double length, double width) {
    const double c = (length * length / 4 - width * width / 4) / width, r = c + width / 2;
    const double end = std::atan2(length / 2, c);
    Brilliant b;
    b.outline = [=](double s) {
        if (s == 0.0 || s == 1.0) return OutlinePoint{0, length / 2, 0, 1};
        if (s == 0.5) return OutlinePoint{0, -length / 2, 0, -1};
        if (s < 0.5) return onCircle(-c, 0, r, end - 4 * end * s);
        OutlinePoint o = onCircle(-c, 0, r, end - 4 * end * (1.0 - s));
        return OutlinePoint{-o.x, o.y, -o.nx, o.ny};
    };
    b.mains = evenly(8);
    b.crownHeight = kCrownPerWidth * width;
    b.girdle = 0.015 * width;
    return b;
}

// A round end of the full width and two arcs meeting in a point at the other end.
Brilliant pear(double length, double width) {
    const double a = width / 2, y0 = length / 2 - a;
    const double r = (a * a + (length - a) * (length - a)) / (2 * a);
    const double tip = std::atan2(-length / 2 - y0, -(a - r));
    Brilliant b;
    b.outline = [=](double s) {
        auto right = [&](double u) {  // u in [0, 0.5]: top to tip down the +X side
            if (u <= 0.25) return onCircle(0, y0, a, kPi / 2 - 2 * kPi * u);
            if (u >= 0.5) return OutlinePoint{0, -length / 2, 0, -1};
            double t = (u - 0.25) / 0.25;
            return onCircle(a - r, y0, r, t * tip);
        };
        if (s <= 0.5) return right(s);
        OutlinePoint o = right(1.0 - s);
        return OutlinePoint{-o.x, o.y, -o.nx, o.ny};
    };
    b.mains = evenly(8);
    b.crownHeight = kCrownPerWidth * width;
    b.girdle = 0.015 * width;
    return b;
}

// The -X half of a heart: a lobe down to its widest point, then a wider arc, tangent to the
// lobe there, on to the point; closed by the plane x = 0.
Brilliant heartHalf(double length, double width) {
    const double rho = 0.3 * width, q = width / 2 - rho, yl = length / 2 - rho;
    const double cleft = std::atan2(std::sqrt(rho * rho - q * q), q);
    // The side's circle touches the lobe at (-width / 2, yl) and passes through the point.
    const double px = -width / 2, dx = -px, dy = -length / 2 - yl;
    const double r2 = (dx * dx + dy * dy) / (2 * dx);
    const double cx = px + r2, tip = std::atan2(-length / 2 - yl, -cx) + 2 * kPi;
    const double lobeArc = rho * (kPi - cleft), sideArc = r2 * (tip - kPi);
    const double split = lobeArc / (lobeArc + sideArc);
    Brilliant b;
    b.closed = false;
    b.outline = [=](double s) {
        if (s >= 1.0) return OutlinePoint{0, -length / 2, 0, -1};
        if (s <= split) return onCircle(-q, yl, rho, cleft + (kPi - cleft) * s / split);
        return onCircle(cx, yl, r2, kPi + (tip - kPi) * (s - split) / (1.0 - split));
    };
    // No main at the cleft: one there would slope across the lobes.
    b.mains = {0.15, 0.4, 0.7, 1.0};
    b.girdleFacets = 33;
    b.crownHeight = kCrownPerWidth * width;
    b.girdle = 0.015 * width;
    b.extra.push_back({{1, 0, 0}, 0.0});
    return b;
}

// A triangle with convex sides and rounded corners (the curved trillion): 1 / r varies as
// the cosine of three times the angle, as far as the outline stays convex; `side` is the
// distance between two corners.
Brilliant trillion(double side) {
    constexpr double k = 0.125;  // 1 + 8k cos(3t) >= 0 keeps the outline convex
    const double r0 = side * (1 - k) / std::sqrt(3.0);
    Brilliant b;
    b.outline = [=](double s) {
        double t = kPi / 2 + 2 * kPi * s, a = 3 * (t - kPi / 2);
        double r = r0 / (1 - k * std::cos(a));
        double dr = -r * r / r0 * 3 * k * std::sin(a);
        Vec tangent{dr * std::cos(t) - r * std::sin(t), dr * std::sin(t) + r * std::cos(t), 0};
        Vec n = unit(Vec{tangent[1], -tangent[0], 0});
        return OutlinePoint{r * std::cos(t), r * std::sin(t), n[0], n[1]};
    };
    b.mains = evenly(6);
    b.girdleFacets = 72;
    b.crownHeight = kCrownPerWidth * side * std::sqrt(3.0) / 2;
    b.girdle = 0.015 * side;
    return b;
}

// ---- Step cuts from a convex outline ----

struct Tier {
    double inset, height;  // from the girdle's edge inwards, and away from the girdle
};

// Rows of facets parallel to the girdle's sides: crown tiers rise to the table, pavilion
// tiers fall to the keel or point. `outline` is counter-clockwise.
Polyhedron stepCut(const std::vector<std::array<double, 2>>& outline, double girdle,
                   const std::vector<Tier>& crown, const std::vector<Tier>& pavilion) {
    std::vector<Plane> planes;
    const double top = girdle / 2;
    planes.push_back({{0, 0, 1}, top + crown.back().height});
    const size_t n = outline.size();
    for (size_t i = 0; i < n; ++i) {
        auto a = outline[i], b = outline[(i + 1) % n];
        Vec m = unit(Vec{b[1] - a[1], -(b[0] - a[0]), 0});
        Vec pa{a[0], a[1], 0};
        planes.push_back(through(m, pa));
        Tier prev{0, 0};
        for (const Tier& t : crown) {
            double dz = t.height - prev.height, dd = t.inset - prev.inset;
            Vec p = pa - prev.inset * m + Vec{0, 0, top + prev.height};
            planes.push_back(through(Vec{dz * m[0], dz * m[1], dd}, p));
            prev = t;
        }
        prev = {0, 0};
        for (const Tier& t : pavilion) {
            double dz = t.height - prev.height, dd = t.inset - prev.inset;
            Vec p = pa - prev.inset * m - Vec{0, 0, top + prev.height};
            planes.push_back(through(Vec{dz * m[0], dz * m[1], -dd}, p));
            prev = t;
        }
    }
    return intersectHalfSpaces(planes);
}

std::vector<std::array<double, 2>> cutCornerRectangle(double length, double width, double corner) {
    double x = width / 2, y = length / 2, c = corner;
    return {{-x + c, -y}, {x - c, -y}, {x, -y + c}, {x, y - c},
            {x - c, y},   {-x + c, y}, {-x, y - c}, {-x, -y + c}};
}

// The heart: the -X half and its mirror image, joined where they meet.
Polyhedron mirrorJoin(const Polyhedron& half) {
    std::vector<Polygon> faces;
    for (const auto& f : half.faces) {
        bool onMirror = std::all_of(
            f.begin(), f.end(), [&](uint32_t i) { return std::fabs(half.points[i][0]) < 1e-7; });
        if (onMirror) continue;
        Polygon p, q;
        for (uint32_t i : f) {
            Vec v = half.points[i];
            v[0] = std::min(v[0], 0.0);  // points on the mirror are exactly on it
            p.push_back(v);
            q.push_back({-v[0] == 0.0 ? 0.0 : -v[0], v[1], v[2]});
        }
        std::reverse(q.begin(), q.end());
        faces.push_back(p);
        faces.push_back(q);
    }
    return weld(faces);
}

}  // namespace

Polyhedron intersectHalfSpaces(const std::vector<Plane>& planes) {
    std::vector<Polygon> faces = box(500.0);
    for (const Plane& p : planes) {
        clip(faces, p);
        if (faces.empty()) return {};
    }
    return weld(faces);
}

double volume(const Polyhedron& p) {
    double v = 0;
    for (const auto& f : p.faces)
        for (size_t m = 1; m + 1 < f.size(); ++m)
            v += dotv(p.points[f[0]], crossv(p.points[f[m]], p.points[f[m + 1]]));
    return v / 6.0;
}

const std::vector<CutInfo>& cutTable() {
    static const std::vector<CutInfo> table = {
        {0, "Diamond", {1, 1, 1}},         {1, "Diamond", {0.746, 0.36, 0.746}},
        {2, "Diamond", {0.5, 0.375, 0.5}}, {3, "Diamond", {0.538, 0.564, 0.538}},
        {4, "DiamSqr", {0.5, 0.5, 0.5}},   {5, "DiamSqr", {1, 1, 1}},
        {6, "Diamond", {1, 1, 1}},         {7, "Diamond", {1, 1, 1}},
        {8, "Diamond", {0.8, 0.8, 0.8}},   {9, "Diamond", {0.5747126, 0.5747126, 0.5747126}},
    };
    return table;
}

Polyhedron buildCut(uint32_t entry) {
    switch (entry) {
        case 0:
            return brilliantPolyhedron(roundBrilliant(true));
        case 1:
            return brilliantPolyhedron(marquise(10.0, 5.0));
        case 2:
            return brilliantPolyhedron(pear(8.0, 5.0));
        case 3:
            return mirrorJoin(brilliantPolyhedron(heartHalf(6.0, 6.0)));
        case 4:
            return stepCut(cutCornerRectangle(7.0, 5.0, 0.7), 0.08, {{0.45, 0.35}, {0.875, 0.6}},
                           {{0.8, 0.9}, {1.6, 1.6}, {2.5, 2.3}});
        case 5:
            return stepCut({{-1.0, -2.5}, {1.0, -2.5}, {1.5, 2.5}, {-1.5, 2.5}}, 0.05,
                           {{0.35, 0.3}}, {{0.4, 0.8}, {1.0, 1.4}});
        case 6:
            return brilliantPolyhedron(roundBrilliant(false));
        case 7:
            return brilliantPolyhedron(oval(8.0, 6.0));
        case 8:
            return stepCut(cutCornerRectangle(4.0, 4.0, 0.0001), 0.06, {{0.35, 0.3}, {0.6, 0.45}},
                           {{0.6, 1.0}, {1.3, 1.9}, {2.0, 2.5}});
        case 9:
            return brilliantPolyhedron(trillion(6.0));
        default:
            return {};
    }
}

ObjectList buildLibrary() {
    ObjectList list;
    for (const CutInfo& cut : cutTable()) {
        Polyhedron p = buildCut(cut.entry);
        auto f = std::make_unique<FacetObject>();
        std::vector<Point3> cvs;
        for (const Vec& v : p.points)
            cvs.push_back({static_cast<float>(v[0] / cut.scale[0]),
                           static_cast<float>(v[1] / cut.scale[1]),
                           static_cast<float>(v[2] / cut.scale[2])});
        f->setCvs(std::move(cvs));
        for (const auto& face : p.faces) {
            f->faceSizes.push_back(static_cast<uint32_t>(face.size()));
            f->faceIndices.insert(f->faceIndices.end(), face.begin(), face.end());
        }
        f->materialName = cut.name;
        f->jewel = true;
        list.append(std::move(f));
    }
    return list;
}

std::vector<uint8_t> libraryBytes() {
    return designBytes(buildLibrary());
}

}  // namespace orv::gems
