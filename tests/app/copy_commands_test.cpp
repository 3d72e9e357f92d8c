// The copy commands through their command rows, as menus and scripts run them.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/dispatch.h"
#include "model/design_file.h"
#include "model/objects.h"
#include "surfaces/sweep_surfaces.h"
#include "view/view_camera.h"

namespace orv {
namespace {

// A desk whose dialogs take the values given by label, like a script line.
struct Desk : DialogSource, MessageSink, FileChooser, FileStore {
    std::map<std::string, std::string> values;
    std::vector<std::string> shown;
    Gathered gather(DialogRequest& r, Status& error) override {
        for (const auto& [label, value] : values) {
            const DialogControl* c = r.find(label);
            if (!c) {
                error = refused(msg::kNoSuchField, {label});
                return Gathered::Failed;
            }
            if (error = c->set(value); !error.ok()) return Gathered::Failed;
        }
        return Gathered::Ok;
    }
    void message(std::string_view text) override { shown.emplace_back(text); }
    std::optional<std::filesystem::path> choose(FileRole, std::string_view) override { return {}; }
    Status writeAll(std::span<const PendingOutput>) override {
        return Status(StatusCode::CannotWrite);
    }
};

struct Context {
    explicit Context(int direction = viewdir::kTop)
        : ctx{doc, dominantAxes(directionRotation(direction)), desk, desk, desk, desk, memory} {}
    Document doc;
    Desk desk;
    DialogMemory memory;
    CommandContext ctx;

    CurveObject* curve(std::vector<Point3> cvs) {
        auto c = std::make_unique<CurveObject>();
        c->setCvs(std::move(cvs));
        return static_cast<CurveObject*>(doc.addObject(std::move(c), true));
    }
    // A closed torus-like surface about the depth axis of the view, picked.
    SurfaceObject* torus() {
        CurveObject* c = curve({{8, 0, -1}, {9, 0, 0}, {8, 0, 1}, {7, 0, 0}});
        c->closed = 1;
        RevolveSurfaceArgs a;
        a.setNumber(8);
        SurfaceResult r = makeRevolveSurfaces(doc, ViewAxes{}, a, RevolveAxis::Vertical);
        return r.surfaces.empty() ? nullptr : r.surfaces.front();
    }
    Status run(CommandId id, std::map<std::string, std::string> values = {}) {
        desk.values = std::move(values);
        return dispatchCommand(id, ctx);
    }
    std::vector<const CvObject*> shown() const {
        std::vector<const CvObject*> out;
        doc.objects().forEach([&](const ModelObject& o) {
            if (o.visible()) out.push_back(dynamic_cast<const CvObject*>(&o));
        });
        return out;
    }
};

void expectNear(const Point3& a, const Point3& b) {
    EXPECT_NEAR(a.x, b.x, 1e-4);
    EXPECT_NEAR(a.y, b.y, 1e-4);
    EXPECT_NEAR(a.z, b.z, 1e-4);
}

// Every copy command adds its copies in one step, which Undo takes back to the same bytes.
TEST(CopyCommands, EachMakesItsCopiesInOneUndoableStep) {
    struct Case {
        CommandId id;
        std::map<std::string, std::string> values;
        size_t copiesPerObject;
    };
    const Case cases[] = {
        {CommandId::CopyVerticalMirror, {}, 1},
        {CommandId::CopyHorizontalMirror, {}, 1},
        {CommandId::CopyRevolve180, {}, 1},
        {CommandId::CopyCycle, {}, 3},
        {CommandId::CopyExtend, {{"Extend Number", "5"}}, 4},
        {CommandId::CopyRevolve, {{"Number", "6"}}, 5},
        {CommandId::CopyTransform, {{"Copy No.", "4"}}, 3},
        {CommandId::CopyToHide, {}, 1},
        {CommandId::CopyFlipUp, {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(toInt(c.id));
        Context t;
        t.curve({{1, 2, 3}, {4, 5, 6}, {7, 3, 1}});
        ASSERT_NE(t.torus(), nullptr);
        t.doc.history().clear();
        const std::vector<uint8_t> before = designBytes(t.doc.objects());
        const size_t count = t.doc.objects().size();
        ASSERT_TRUE(t.run(c.id, c.values).ok());
        // Two picked objects: the curve and the surface (the revolved curve is set aside).
        EXPECT_EQ(t.doc.objects().size(), count + 2 * c.copiesPerObject);
        ASSERT_TRUE(t.doc.undo());
        EXPECT_EQ(designBytes(t.doc.objects()), before);
        EXPECT_FALSE(t.doc.history().canUndo());
    }
}

// Cycle on one curve in the top view: four curves, one in each quadrant.
TEST(CopyCommands, CycleFillsTheFourQuadrants) {
    Context t(viewdir::kTop);
    t.curve({{1, 2, 0}, {3, 4, 1}});
    ASSERT_TRUE(t.run(CommandId::CopyCycle).ok());
    std::vector<const CvObject*> all = t.shown();
    ASSERT_EQ(all.size(), 4u);
    std::set<std::pair<bool, bool>> quadrants;
    for (const CvObject* c : all) {
        quadrants.insert({c->cvs[1].x > 0, c->cvs[1].y > 0});
        EXPECT_FLOAT_EQ(c->cvs[1].z, 1.0f);
    }
    EXPECT_EQ(quadrants.size(), 4u);
}

// Revolve with Number 4 and 90 degrees: three copies at 90, 180 and 270 degrees about the
// depth axis; Transform with Copy No. 3: two copies at T and T squared.
TEST(CopyCommands, SeriesStepByTheirMotion) {
    Context t(viewdir::kTop);
    t.curve({{10, 0, 2}, {10, 1, 2}});
    ASSERT_TRUE(t.run(CommandId::CopyRevolve, {{"Number", "4"}, {"Degree", "90"}}).ok());
    std::vector<const CvObject*> all = t.shown();
    ASSERT_EQ(all.size(), 4u);
    expectNear(all[1]->cvs[0], {0, 10, 2});
    expectNear(all[2]->cvs[0], {-10, 0, 2});
    expectNear(all[3]->cvs[0], {0, -10, 2});

    Context u(viewdir::kFront);
    u.curve({{1, 0, 0}});
    ASSERT_TRUE(u.run(CommandId::CopyTransform, {{"Move", "on"},
                                                 {"Size", "on"},
                                                 {"Move Horizontal", "1"},
                                                 {"Move Vertical", "0"},
                                                 {"Move In / Out", "0"},
                                                 {"Size factor", "2"},
                                                 {"Copy No.", "3"}})
                    .ok());
    all = u.shown();
    ASSERT_EQ(all.size(), 3u);
    expectNear(all[1]->cvs[0], {3, 0, 0});  // 1 * 2 + 1
    expectNear(all[2]->cvs[0], {7, 0, 0});  // 3 * 2 + 1
}

// A mirrored closed surface still faces outward: its orientation is turned with the
// reflection, so the signed volume of the net times the orientation keeps its sign. The half
// turn is no reflection and keeps it as it is.
TEST(CopyCommands, MirrorsTurnTheOutwardSide) {
    for (CommandId id : {CommandId::CopyVerticalMirror, CommandId::CopyHorizontalMirror,
                         CommandId::CopyRevolve180}) {
        SCOPED_TRACE(toInt(id));
        Context t(viewdir::kFront);
        SurfaceObject* s = t.torus();
        ASSERT_NE(s, nullptr);
        ASSERT_TRUE(t.run(id).ok());
        auto* copy = dynamic_cast<SurfaceObject*>(&t.doc.objects()[t.doc.objects().size() - 1]);
        ASSERT_NE(copy, nullptr);
        auto facing = [](const SurfaceObject& o) {
            return netVolumeTimesSix(o.cvs, int(o.rows), int(o.columns), o.rowClosed != 0,
                                     o.columnClosed != 0) *
                   o.orientation;
        };
        EXPECT_GT(facing(*s) * facing(*copy), 0.0);
        EXPECT_EQ(copy->orientation,
                  id == CommandId::CopyRevolve180 ? s->orientation : -s->orientation);
    }
}

// Copy to Hide with five picked objects reports five copies and leaves what is shown as it
// was; the copies wait hidden and picked.
TEST(CopyCommands, CopyToHideReportsAndHides) {
    Context t;
    for (int i = 0; i < 5; ++i) t.curve({{float(i), 0, 0}, {float(i), 1, 0}});
    const std::vector<const CvObject*> before = t.shown();
    ASSERT_TRUE(t.run(CommandId::CopyToHide).ok());
    EXPECT_EQ(t.shown(), before);
    ASSERT_EQ(t.desk.shown.size(), 1u);
    EXPECT_EQ(t.desk.shown[0], "5 Picked objects are copied to hidden layer!");
    int hidden = 0;
    t.doc.objects().forEach(
        [&](const ModelObject& o) { hidden += o.state == objstate::kHiddenPicked; });
    EXPECT_EQ(hidden, 5);
}

// Nothing picked: the series make no copies and record nothing.
TEST(CopyCommands, NothingPickedMakesNothing) {
    Context t;
    t.curve({{1, 0, 0}})->state = objstate::kNormal;
    t.doc.history().clear();
    for (CommandId id : {CommandId::CopyCycle, CommandId::CopyExtend, CommandId::CopyRevolve,
                         CommandId::CopyTransform, CommandId::CopyVerticalMirror}) {
        SCOPED_TRACE(toInt(id));
        ASSERT_TRUE(t.run(id).ok());
        EXPECT_EQ(t.doc.objects().size(), 1u);
        EXPECT_FALSE(t.doc.history().canUndo());
    }
}

}  // namespace
}  // namespace orv
