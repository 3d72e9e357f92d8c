/*
 * Projects objects onto a target curve or surface along a direction taken from the view's axes.
 * ProjMapArgs holds the dialog choices and turns them into that direction with facing; projMapOnto
 * gathers the objects to move, builds a triangle mesh of the target (the surface grid, or a band
 * swept along the curve), and casts lines along the direction onto it. With Superimpose each point
 * lands where its line meets the mesh, raised by its height above the lowest gathered point; with
 * Just touch each object, or each row of a kept surface, moves rigidly by one distance.
 * ProjMapOperation runs this once on the clicked target within one undo step and then ends.
 */
#include "ops/proj_map.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "kernel/surface_grid.h"
#include "model/document.h"
#include "model/layers.h"
#include "model/objects.h"
#include "ops/deform_ops.h"
#include "view/line_cast.h"
#include "view/picking.h"
#include "view/shaded_scene.h"

namespace orv {

namespace {

// Below this squared length the arbitrary vector has no direction of its own.
constexpr double kShortestVector = 0.001;

// The curve target as a band swept along `sweep`, reaching `reach` either side of every
// limit point: wide enough for any line that can meet the collected geometry.
void curveBand(const CurveObject& c, const Point3& sweep, float reach, ShadedMesh& mesh) {
    // Each limit point gives two vertices, at -reach and +reach along sweep, so vertex 2i lies on
    // one side and 2i+1 on the other.
    const PointArray points = c.points();
    // A curve of fewer than two points gives no triangles, and the caller then moves nothing.
    if (points.size() < 2) return;
    for (const Point3& p : points)
        for (float side : {-reach, reach}) {
            const Point3 q = p + side * sweep;
            mesh.positions.insert(mesh.positions.end(), {q.x, q.y, q.z});
        }
    for (uint32_t i = 0; i + 1 < points.size(); ++i) {
        // Segment i joins vertices 2i,2i+1 to 2i+2,2i+3 with two triangles: 3 points give 6
        // vertices and 4 triangles.
        const uint32_t a = 2 * i, b = a + 1, c2 = a + 2, d = a + 3;
        mesh.indices.insert(mesh.indices.end(), {a, c2, d, a, d, b});
    }
}

void surfaceMesh(const SurfaceObject& s, ShadedMesh& mesh) {
    const PointGrid g = s.grid();
    if (g.empty()) return;
    // Grid points go in row by row, so point (r,k) has index r*columns+k.
    for (const Point3& p : g.points) mesh.positions.insert(mesh.positions.end(), {p.x, p.y, p.z});
    // Each cell between rows i,i+1 and columns j,j+1 becomes two triangles: a 3 by 4 grid gives 6
    // cells and 12 triangles.
    for (int i = 0; i + 1 < g.rows; ++i)
        for (int j = 0; j + 1 < g.columns; ++j) {
            const auto at = [&](int r, int k) { return uint32_t(r * g.columns + k); };
            mesh.indices.insert(mesh.indices.end(), {at(i, j), at(i + 1, j), at(i + 1, j + 1),
                                                     at(i, j), at(i + 1, j + 1), at(i, j + 1)});
        }
}

Matrix4 moved(const Matrix4& m, const Point3& by) {
    Matrix4 r = m;
    // Row 3 is a frame's translation, so only its position changes, not its axes.
    r.setRow(3, m.row(3) + by);
    return r;
}

// One top-level object's share of the projection.
struct Piece {
    // The object recorded for undo; targets holds what collect gathered from it to move.
    ModelObject* object = nullptr;
    DeformTargets targets;
    // A selected surface moved section by section.
    SurfaceObject* sections = nullptr;
};

}  // namespace

const std::vector<DialogField<ProjMapArgs>>& ProjMapArgs::fields() {
    // The list is built once, on the first call, and shared after.
    static const auto list = [] {
        using D = ProjectDirection;
        std::vector<DialogField<ProjMapArgs>> f;
        auto option = [](DialogField<ProjMapArgs> o) {
            o.kind = FieldKind::Radio;
            return o;
        };
        f.push_back(option(optionField("Top", &ProjMapArgs::direction, D::Top)));
        f.push_back(option(optionField("Bottom", &ProjMapArgs::direction, D::Bottom)));
        f.push_back(option(optionField("Left", &ProjMapArgs::direction, D::Left)));
        f.push_back(option(optionField("Right", &ProjMapArgs::direction, D::Right)));
        f.push_back(option(optionField("Arbitrary", &ProjMapArgs::direction, D::Arbitrary)));
        const auto arbitrary = [](const ProjMapArgs& a) { return a.direction == D::Arbitrary; };
        for (auto [label, member] : {std::pair{"Horizontal", &ProjMapArgs::horizontal},
                                     std::pair{"Vertical", &ProjMapArgs::vertical},
                                     std::pair{"In / Out", &ProjMapArgs::inOut}}) {
            auto n = numberField(label, member);
            // The three number fields can only be edited while Arbitrary is chosen.
            n.enabled = arbitrary;
            f.push_back(std::move(n));
        }
        // Superimpose and Just touch are paired radio fields on the same member, each naming the
        // other.
        f.push_back(radioField("Superimpose", &ProjMapArgs::base, OffsetBase::Superimpose,
                               OffsetBase::JustTouch));
        f.push_back(radioField("Just touch", &ProjMapArgs::base, OffsetBase::JustTouch,
                               OffsetBase::Superimpose));
        f.push_back(checkField("Keep surface sections", &ProjMapArgs::keepSections));
        return withDefaults(std::move(f));
    }();
    return list;
}

Status validate(const ProjMapArgs&) {
    // Every combination of choices is accepted.
    return {};
}

Point3 ProjMapArgs::facing(const ViewAxes& axes) const {
    // The default is the view's vertical axis, used by Top and Bottom.
    double h = 0, v = 1, d = 0;
    switch (direction) {
        case ProjectDirection::Top:
        case ProjectDirection::Bottom:
            break;
        case ProjectDirection::Left:
        case ProjectDirection::Right:
            h = 1, v = 0;
            break;
        case ProjectDirection::Arbitrary:
            // A vector of squared length below 0.001 keeps that default: 0.01 on all three gives
            // 0.0003, so the projection runs vertically.
            if (horizontal * horizontal + vertical * vertical + inOut * inOut >= kShortestVector)
                h = horizontal, v = vertical, d = inOut;
            break;
    }
    double w[3] = {0, 0, 0};
    // View-relative components are moved onto the world axes with the view's signs, then scaled to
    // unit length.
    w[axes.axis[0]] += axes.sign[0] * h;
    w[axes.axis[1]] += axes.sign[1] * v;
    w[axes.axis[2]] += axes.sign[2] * d;
    const double n = std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
    // Bottom and Left reverse the directions of Top and Right.
    const double flip =
        direction == ProjectDirection::Bottom || direction == ProjectDirection::Left ? -1.0 : 1.0;
    return {float(flip * w[0] / n), float(flip * w[1] / n), float(flip * w[2] / n)};
}

ProjMapResult projMapOnto(Document& doc, const LayerTable& layers, const ViewAxes& axes,
                          const ProjMapArgs& args, const ModelObject& target,
                          const std::vector<ModelObject*>* only) {
    ProjMapResult result;
    auto* targetSurface = dynamic_cast<const SurfaceObject*>(&target);
    auto* targetCurve = dynamic_cast<const CurveObject*>(&target);
    // Any other target class gives an empty result.
    if (!targetSurface && !targetCurve) return result;

    std::vector<Piece> pieces;
    auto gather = [&](ModelObject& o, bool selected) {
        Piece p;
        p.object = &o;
        p.targets.collect(o, selected, -1, o);
        // An object with nothing to move is left out.
        if (p.targets.empty()) return;
        auto* s = dynamic_cast<SurfaceObject*>(&o);
        // Row-by-row movement applies only to selected surfaces that are deformable and have a
        // valid net, and only with Keep surface sections on.
        if (args.keepSections && selected && s && !s->nonDeformable && s->netValid())
            p.sections = s;
        pieces.push_back(std::move(p));
    };
    // A given list is used as it stands with every entry selected; otherwise each visible object
    // on a visible layer other than the target is taken, selected when picked.
    if (only) {
        for (ModelObject* o : *only) gather(*o, true);
    } else {
        ObjectList::Cursor c;
        while (ModelObject* o = doc.objects().nextObject(c, -1)) {
            if (o == &target || !o->visible() || !layers.visible(o->layer)) continue;
            gather(*o, o->state == objstate::kPicked);
        }
    }
    if (pieces.empty()) return result;

    const Point3 f = args.facing(axes);
    // The lowest collected point along the facing direction: "Superimpose" raises every
    // point by its height above it. The box of everything bounds how far a curve's band must
    // reach.
    double base = 1e300;
    // Starting from the target's box makes the band's reach cover the target as well as the
    // objects.
    BoundingBox box = target.boundingBox(Matrix4::identity());
    for (const Piece& p : pieces)
        p.targets.forEachOriginalPoint([&](const Point3& q) {
            base = std::min(base, double(dot(q, f)));
            box.grow(q);
        });

    ShadedMesh mesh;
    if (targetSurface) {
        surfaceMesh(*targetSurface, mesh);
    } else {
        Point3 sweep{0, 0, 0};
        // The band is swept along the view's in/out axis, or along its vertical axis when the
        // in/out axis lies within about 26 degrees of the projection (|dot| above 0.9), where the
        // band would be seen nearly edge-on.
        sweep[axes.axis[2]] = 1.0f;
        if (std::fabs(dot(sweep, f)) > 0.9f) sweep = Point3{0, 0, 0}, sweep[axes.axis[1]] = 1.0f;
        // Reach is twice the box's diagonal plus one: a diagonal of 10 gives 21 either side; an
        // empty box gives 1.
        const float reach = box.empty() ? 1.0f : 2.0f * length(box.hi - box.lo) + 1.0f;
        curveBand(*targetCurve, sweep, reach, mesh);
    }
    const LineCaster caster({&mesh}, f);
    // A target with no triangles moves nothing.
    if (caster.triangleCount() == 0) return result;

    auto superimposed = [&](const Point3& q) -> std::optional<Point3> {
        auto hit = caster.farthest(q);
        if (!hit) return std::nullopt;
        // The hit point is raised along f by the point's height above base: the lowest point lands
        // on the target, and one 3 units higher ends 3 units beyond it.
        return hit->point + float(double(dot(q, f)) - base) * f;
    };
    // The travel along f that brings the lowest of `points` (relative to the target) onto
    // it; none when no point meets the target.
    auto touching = [&](auto&& forEach) -> std::optional<float> {
        std::optional<double> best;
        forEach([&](const Point3& q) {
            // The largest hit distance among the points is kept; points that miss are skipped, so
            // one hit is enough.
            if (auto hit = caster.farthest(q)) best = best ? std::max(*best, hit->s) : hit->s;
        });
        if (!best) return std::nullopt;
        return float(*best);
    };

    for (Piece& p : pieces) {
        int movedHere = 0, missedHere = 0;
        if (p.sections) {
            SurfaceObject& s = *p.sections;
            // One shift per row; a row that misses keeps a zero shift.
            std::vector<Point3> shifts(s.rows, Point3{0, 0, 0});
            for (uint32_t r = 0; r < s.rows; ++r) {
                const Point3* row = s.cvs.data() + size_t(r) * s.columns;
                std::optional<Point3> shift;
                if (args.base == OffsetBase::JustTouch) {
                    // Just touch moves a row rigidly by its own touching travel.
                    if (auto t = touching([&](auto&& g) {
                            for (uint32_t k = 0; k < s.columns; ++k) g(row[k]);
                        }))
                        shift = *t * f;
                } else {
                    // Superimpose moves a row by the projection of its mean point, so the row
                    // keeps its shape.
                    Point3 centre{0, 0, 0};
                    for (uint32_t k = 0; k < s.columns; ++k) centre += row[k];
                    centre = centre / float(s.columns);
                    if (auto to = superimposed(centre)) shift = *to - centre;
                }
                if (shift) shifts[r] = *shift;
                (shift ? movedHere : missedHere) += int(s.columns);
            }
            if (movedHere > 0) {
                // Recorded before any point changes so undo can restore the surface.
                doc.record(&s, RecordType::Transformed);
                // Missed rows add zero, so with 4 rows shifted 2, 2, 0, 0 along f the frame moves
                // 1.
                Point3 mean{0, 0, 0};
                for (uint32_t r = 0; r < s.rows; ++r) {
                    for (uint32_t k = 0; k < s.columns; ++k)
                        s.cvs[size_t(r) * s.columns + k] += shifts[r];
                    mean += shifts[r];
                }
                // The frame stays with the body as a whole.
                s.axisFrame = moved(s.axisFrame, mean / float(s.rows));
            }
        } else if (args.base == OffsetBase::JustTouch) {
            // The whole object moves by one travel, keeping its shape; its points are counted to
            // report as moved or missed.
            const auto travel = touching([&](auto&& g) { p.targets.forEachOriginalPoint(g); });
            size_t count = 0;
            p.targets.forEachOriginalPoint([&](const Point3&) { ++count; });
            if (travel) {
                const Point3 by = *travel * f;
                doc.record(p.object, RecordType::Transformed);
                // Frames move by the same offset as points.
                p.targets.applyWith([&](const Point3& q) { return q + by; },
                                    [&](const Matrix4& m) { return moved(m, by); });
                movedHere = int(count);
            } else {
                missedHere = int(count);
            }
        } else {
            // Each point counts as moved or missed by whether its line meets the target; the
            // object changes only if one does.
            p.targets.forEachOriginalPoint(
                [&](const Point3& q) { (caster.farthest(q) ? movedHere : missedHere) += 1; });
            if (movedHere > 0) {
                doc.record(p.object, RecordType::Transformed);
                // A point with no hit stays where it was; a frame moves by where its origin row
                // projects.
                p.targets.applyWith([&](const Point3& q) { return superimposed(q).value_or(q); },
                                    [&](const Matrix4& m) {
                                        auto to = superimposed(m.row(3));
                                        return to ? moved(m, *to - m.row(3)) : m;
                                    });
            }
        }
        result.moved += movedHere;
        result.missed += missedHere;
    }
    return result;
}

void ProjMapOperation::onLeftDown(int, int x, int y) {
    OperationView* v = host().currentView();
    Document* doc = v ? v->document() : nullptr;
    if (!doc) return;
    ModelObject* hit = pickObjectAt(v->camera(), doc->objects(), host().layers(), host().pick, x, y,
                                    kPickAnyClass);
    // Only a curve or surface can be a target; a click on anything else or on nothing does nothing
    // and the operation stays active.
    if (!hit || (hit->classNumber() != kClassCurve && hit->classNumber() != kClassSurface)) return;
    // The two beginStep calls make the projection one undo step.
    doc->beginStep();
    const ProjMapResult r = projMapOnto(*doc, host().layers(), v->camera().axes(), args_, *hit);
    doc->beginStep();
    if (r.moved == 0) host().showStatusId(msg::kNothingProjected);
    host().redrawAllViews();
    // The operation ends after each projection, whether anything moved or not.
    host().finishViewOperation();
}

}  // namespace orv
