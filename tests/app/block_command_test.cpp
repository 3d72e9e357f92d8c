/*
 * Drives the Block and Text commands through dispatchCommand on a real Document, with Desk
 * standing in for every user-facing service and answering each dialog from label/value pairs. The
 * fixture loads desk.values, dispatches, then checks the objects, the DialogMemory and undo.
 * designBytes snapshots of doc.objects() prove when nothing changed. Block needs a picked curve of
 * more than two CVs. Text either adds one closed curve per glyph contour or, with Create Block
 * Text, one block whose pieces are those contours.
 */
#include <gtest/gtest.h>

#include "app/dispatch.h"
#include "model/design_file.h"
#include "model/objects.h"

namespace orv {
namespace {

// Answers the block dialog with the values given, by label, as a script line would.
struct Desk : DialogSource, MessageSink, FileChooser, FileStore {
    // Label/value pairs to apply, in order, at the next gather; that gather empties them, so any
    // later dialog in the same command gets no answers.
    std::vector<std::pair<std::string, std::string>> values;
    // Counts gather calls, so a test can prove no dialog was opened.
    int asked = 0;
    Gathered gather(DialogRequest& r, Status& error) override {
        ++asked;
        for (const auto& [label, value] : std::exchange(values, {})) {
            const DialogControl* c = r.find(label);
            // An unknown label fails the gather with kNoSuchField naming it, so a mistyped label
            // in a test surfaces as a failure instead of being skipped.
            if (!c) {
                error = refused(msg::kNoSuchField, {label});
                return Gathered::Failed;
            }
            // The first control that refuses its text ends the gather, and its Status becomes the
            // command's error.
            if (Status e = c->set(value); !e.ok()) {
                error = e;
                return Gathered::Failed;
            }
        }
        return Gathered::Ok;
    }
    std::vector<std::string> shown;
    void message(std::string_view text) override { shown.emplace_back(text); }
    // No file is ever chosen, and writes report success without writing anything.
    std::optional<std::filesystem::path> choose(FileRole, std::string_view) override { return {}; }
    Status writeAll(std::span<const PendingOutput>) override { return {}; }
};

struct BlockCommand : ::testing::Test {
    Document doc;
    Desk desk;
    DialogMemory memory;
    // The one desk serves as dialog source, message sink, file chooser and file store.
    CommandContext ctx{doc, ViewAxes{}, desk, desk, desk, desk, memory};

    void addCurve(std::vector<Point3> cvs) {
        auto c = std::make_unique<CurveObject>();
        c->setCvs(std::move(cvs));
        doc.addObject(std::move(c), true);
    }
    // Sets the answers for this run and dispatches, the Block command unless another id is given.
    Status run(std::vector<std::pair<std::string, std::string>> values = {},
               CommandId id = CommandId::Block) {
        desk.values = std::move(values);
        return dispatchCommand(id, ctx);
    }
    Status text(std::vector<std::pair<std::string, std::string>> values) {
        return run(std::move(values), CommandId::Text);
    }
};

TEST_F(BlockCommand, WithoutAQualifyingCurveNothingIsAskedOrChanged) {
    // Two CVs is not more than 2, so the only curve does not qualify and the command stops before
    // any dialog.
    addCurve({{0, 0, 0}, {4, 0, 0}});
    const auto before = designBytes(doc.objects());
    const Status s = run();
    EXPECT_EQ(s.code(), StatusCode::NothingToDo);
    EXPECT_EQ(s.message(), "A block needs picked curves of more than 2 CVs; nothing was made");
    EXPECT_EQ(desk.asked, 0);
    EXPECT_EQ(designBytes(doc.objects()), before);
}

TEST_F(BlockCommand, DialogValuesMakeTheBlockAndAreRemembered) {
    // Four CVs qualifies, so the dialog opens.
    addCurve({{0, 0, 0}, {6, 0, 0}, {6, 0, 6}, {0, 0, 6}});
    const auto before = designBytes(doc.objects());
    // A refused value changes nothing, not even the remembered values.
    EXPECT_EQ(run({{"Fillet/Chamfer radius", "-1"}}).code(), StatusCode::BadArgument);
    EXPECT_EQ(memory.block.radius, BlockArgs{}.radius);
    EXPECT_EQ(designBytes(doc.objects()), before);

    // The lowercase chamfer is accepted as the Chamfer choice, so choice values match in any
    // letter case.
    ASSERT_TRUE(run({{"Front End", "Fillet"},
                     {"Back End", "chamfer"},
                     {"Fillet/Chamfer radius", "0.4"},
                     {"Block thickness", "3"}})
                    .ok());
    // The new block is the last object in the list.
    const auto& b = static_cast<const BlockObject&>(doc.objects()[doc.objects().size() - 1]);
    ASSERT_EQ(b.classNumber(), kClassBlock);
    EXPECT_EQ(b.frontEnd, BlockObject::kFillet);
    EXPECT_EQ(b.backEnd, BlockObject::kChamfer);
    EXPECT_FLOAT_EQ(b.radius, 0.4f);
    EXPECT_FLOAT_EQ(b.thickness, 3.0f);
    EXPECT_EQ(b.axes, (std::array<uint32_t, 3>{0, 2, 1}));
    EXPECT_EQ(b.generatedSides.size(), 3u);
    EXPECT_EQ(memory.block.frontEnd, BlockObject::kFillet);
    EXPECT_EQ(memory.block.thickness, 3.0);

    // One step: undo takes the block away and brings the curve back.
    ASSERT_TRUE(doc.undo());
    EXPECT_EQ(designBytes(doc.objects()), before);
}

// Outlines of DejaVu Sans (fonts-dejavu-core): "A" has an outer contour and a hole, "B" an
// outer contour and two holes. Curves lie in the view's plane at depth 0, at the height asked.
TEST_F(BlockCommand, TextBecomesClosedCurvesInTheViewsPlane) {
    ASSERT_TRUE(text({{"Text", "AB"}, {"Font", "DejaVu Sans"}, {"Height", "10"}}).ok());
    EXPECT_TRUE(desk.shown.empty());
    // Five curves: two contours for A and three for B, as the outlines above describe.
    ASSERT_EQ(doc.objects().size(), 5u);
    BoundingBox box;
    doc.objects().forEach([&](const ModelObject& o) {
        ASSERT_EQ(o.classNumber(), kClassCurve);
        const auto& c = static_cast<const CurveObject&>(o);
        EXPECT_EQ(c.closed, 1u);
        EXPECT_GE(c.cvCount(), 4);
        for (const Point3& p : c.cvs) {
            EXPECT_EQ(p.y, 0.0f);  // the front view's depth
            box.grow(p);
        }
    });
    // Capitals of DejaVu Sans stand 0.729 em tall on the baseline.
    EXPECT_NEAR(box.lo.z, 0.0f, 0.05f);
    // Height 10 times 0.729 em gives a cap height of 7.29.
    EXPECT_NEAR(box.hi.z, 7.29f, 0.1f);
    EXPECT_GT(box.hi.x, 10.0f);
}

TEST_F(BlockCommand, BlockTextIsOneCentredBlockWithTheBlockValues) {
    ASSERT_TRUE(text({{"Text", "AB"},
                      {"Create Block Text", "on"},
                      {"Height", "10"},
                      {"Block thickness", "1.5"},
                      {"Front End", "Chamfer"},
                      {"Fillet/Chamfer radius", "0.2"}})
                    .ok());
    // The five contours of A and B become pieces of a single block rather than separate curves.
    ASSERT_EQ(doc.objects().size(), 1u);
    const auto& b = static_cast<const BlockObject&>(doc.objects()[0]);
    ASSERT_EQ(b.classNumber(), kClassBlock);
    EXPECT_EQ(b.pieces.size(), 5u);
    EXPECT_EQ(b.frontEnd, BlockObject::kChamfer);
    EXPECT_FLOAT_EQ(b.thickness, 1.5f);
    const BoundingBox box = b.boundingBox(Matrix4::identity());
    EXPECT_NEAR(box.lo.x, -box.hi.x, 0.3f);  // the contours, not the offset walls, are centred
    // The block dialog remembers what block text used.
    EXPECT_EQ(memory.block.frontEnd, BlockObject::kChamfer);
    EXPECT_EQ(memory.block.thickness, 1.5);
}

TEST_F(BlockCommand, TextBadInput) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> values;
        StatusCode code;
        size_t objects, messages;
    };
    const Case cases[] = {
        {"empty text makes nothing", {{"Text", ""}}, StatusCode::Ok, 0, 0},
        {"spaces have no outline", {{"Text", "   "}}, StatusCode::Ok, 0, 0},
        {"a space between letters only advances", {{"Text", "I I"}}, StatusCode::Ok, 2, 0},
        {"unknown family falls back and says so",
         {{"Text", "I"}, {"Font", "No Such Family Qz"}},
         StatusCode::Ok,
         1,
         1},
        {"not UTF-8", {{"Text", "\xff"}}, StatusCode::BadArgument, 0, 0},
        {"no height", {{"Text", "I"}, {"Height", "0"}}, StatusCode::BadArgument, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc.reset();
        desk.shown.clear();
        const Status s = text(c.values);
        EXPECT_EQ(s.code(), c.code) << s.message();
        EXPECT_EQ(doc.objects().size(), c.objects);
        ASSERT_EQ(desk.shown.size(), c.messages);
        // Only the unknown-family case expects a message, and it must name the family asked for.
        if (c.messages) {
            EXPECT_NE(desk.shown[0].find("There is no font family \"No Such Family Qz\""),
                      std::string::npos)
                << desk.shown[0];
        }
    }
}

}  // namespace
}  // namespace orv
