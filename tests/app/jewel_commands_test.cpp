/*
 * Tests the jewel placement, round-jewel counting, round-diamond sizing and ring size commands by
 * sending them through dispatchCommand against a Document whose gem library is read from a file. A
 * Desk stands in for the dialog, message, file chooser and file store interfaces. Each test loads
 * label/value pairs into it, and Bench::run dispatches the command, during which Desk::gather
 * writes those values into the dialog's controls by label. Shown messages and dialog captions are
 * collected so that tests can check what the user would see, and DialogMemory holds the values the
 * dialogs remember between runs. Some tests write their own library files to the temporary
 * directory to cover linked, short, missing and self-referring libraries.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>

#include "app/dispatch.h"
#include "base/dialog_fields.h"
#include "model/design_file.h"
#include "model/gem_library.h"
#include "model/jewels.h"
#include "model/objects.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

// The library kept in the source tree; every Bench reads it unless the test passes another path.
const fs::path kShippedLibrary = fs::path(ORV_SOURCE_DIR) / "data/gemlib";

// Answers every dialog with the values given, by label, as a script line would.
struct Desk : DialogSource, MessageSink, FileChooser, FileStore {
    // Pairs for the next dialog only: gather empties the list with std::exchange, so a second
    // dialog opened by the same command receives no values.
    std::vector<std::pair<std::string, std::string>> values;
    // Text of every message the command sends, in the order sent.
    std::vector<std::string> shown;
    // Caption of every dialog gathered, in order, so tests can count and name the dialogs a
    // command opened.
    std::vector<std::string> captions;
    // Optional hook that sees each request before any value is set, letting a test read controls
    // such as the cut list's pictures.
    std::function<void(DialogRequest&)> inspect;
    // Sets the values in the order given and stops at the first failure: an unknown label gives
    // kNoSuchField naming it, and a control's own refusal is passed on unchanged. Fields set
    // before the failure stay set, and the queued values are consumed either way.
    Gathered gather(DialogRequest& r, Status& error) override {
        captions.push_back(r.caption);
        if (inspect) inspect(r);
        for (const auto& [label, value] : std::exchange(values, {})) {
            const DialogControl* c = r.find(label);
            if (!c) {
                error = refused(msg::kNoSuchField, {label});
                return Gathered::Failed;
            }
            if (Status e = c->set(value); !e.ok()) {
                error = e;
                return Gathered::Failed;
            }
        }
        return Gathered::Ok;
    }
    void message(std::string_view text) override { shown.emplace_back(text); }
    // Never picks a file, and accepts any output without writing it.
    std::optional<fs::path> choose(FileRole, std::string_view) override { return {}; }
    Status writeAll(std::span<const PendingOutput>) override { return {}; }
};

// One document with its own library, one Desk serving all four roles, and a fresh DialogMemory, so
// remembered dialog values never carry from one Bench to another.
struct Bench {
    explicit Bench(fs::path library = kShippedLibrary)
        : doc(std::make_shared<GemLibrary>(std::move(library))) {}
    Document doc;
    Desk desk;
    DialogMemory memory;
    // Declared last so that doc, desk and memory are already constructed when the context binds
    // them; the desk fills four interface slots.
    CommandContext ctx{doc, ViewAxes{}, desk, desk, desk, desk, memory};

    // Queues the values for the dialog the command opens, then returns the command's own status.
    Status run(CommandId id, std::vector<std::pair<std::string, std::string>> values = {}) {
        desk.values = std::move(values);
        return dispatchCommand(id, ctx);
    }
    // The object appended most recently; callers must first make sure the document holds at least
    // one.
    ModelObject& last() { return doc.objects()[doc.objects().size() - 1]; }
};

// A library file of the given objects.
fs::path writeLibrary(const std::string& name, const ObjectList& objects) {
    // The process id in the name keeps concurrent test runs from sharing a file; the file is left
    // in place afterwards.
    fs::path p =
        fs::temp_directory_path() / ("orv-gemlib-" + name + "-" + std::to_string(getpid()));
    std::vector<uint8_t> bytes = designBytes(objects);
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return p;
}

// Each of the first three rows has the length of its axis' scale, so placement by
// Matrix4::scaling(0.5, 0.375, 0.5) gives row lengths 0.5, 0.375 and 0.5; translation is not
// checked.
void expectScale(const Matrix4& m, Point3 s) {
    EXPECT_FLOAT_EQ(length(m.row(0)), s.x);
    EXPECT_FLOAT_EQ(length(m.row(1)), s.y);
    EXPECT_FLOAT_EQ(length(m.row(2)), s.z);
}

// Each non-round cut maps to a fixed library entry, material and scale, asks no size, sends no
// message, and leaves the new stone picked.
TEST(JewelCommand, EveryCutPlacesItsEntryMaterialAndScale) {
    struct Case {
        const char* text;
        uint32_t entry;
        const char* material;
        Point3 scale;
    };
    const Case cases[] = {
        {"Marquise", 1, "Diamond", {0.746f, 0.36f, 0.746f}},
        {"Pear", 2, "Diamond", {0.5f, 0.375f, 0.5f}},
        {"Heart", 3, "Diamond", {0.538f, 0.564f, 0.538f}},
        {"Square", 8, "Diamond", {0.8f, 0.8f, 0.8f}},
        {"Octagon", 4, "DiamSqr", {0.5f, 0.5f, 0.5f}},
        {"Triangle", 9, "Diamond", {0.5747126f, 0.5747126f, 0.5747126f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A fresh Bench per case, so no case sees the cut remembered from the one before.
        Bench b;
        ASSERT_TRUE(b.run(CommandId::Jewel, {{"Jewel", c.text}}).ok());
        ASSERT_EQ(b.doc.objects().size(), 1u);
        auto& g = dynamic_cast<GemInstance&>(b.last());
        EXPECT_EQ(g.gemIndex, c.entry);
        EXPECT_EQ(g.materialName, c.material);
        EXPECT_EQ(g.state, objstate::kPicked);
        expectScale(g.placement, c.scale);
        Matrix4 composite;
        // A non-null result shows that the instance's entry resolves in the shipped library.
        EXPECT_NE(g.resolve(composite), nullptr);
        EXPECT_TRUE(b.desk.shown.empty());
        EXPECT_EQ(b.desk.captions, std::vector<std::string>{"Jewel"});
    }
}

// The scale is half the diameter from roundDiameter: 1 carat gives 6.50 mm and a scale of 3.25,
// and 0.25 carat gives 4.09 mm and 2.045; millimetres pass straight through, so 2 mm scales by
// 1.0.
TEST(JewelCommand, RoundStonesTakeTheirSizeInMillimetresOrCarats) {
    struct Case {
        const char* size;
        const char* unit;
        float scale;
    };
    const Case cases[] = {
        {"1", "carat", 3.25f}, {"2", "mm", 1.0f}, {"0.25", "carat", 2.045f}, {"6.5", "mm", 3.25f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << " " << c.unit);
        Bench b;
        ASSERT_TRUE(
            b.run(CommandId::Jewel, {{"Jewel", "Round"}, {"Size", c.size}, {"Unit", c.unit}}).ok());
        auto& g = dynamic_cast<GemInstance&>(b.last());
        EXPECT_EQ(g.gemIndex, 0u);
        EXPECT_EQ(g.materialName, "Diamond");
        expectScale(g.placement, {c.scale, c.scale, c.scale});
    }
}

TEST(JewelCommand, SizeOutsideTheDialogsRangePlacesNothingAndOneUndoTakesAStoneBack) {
    Bench b;
    // Zero, a negative size and one above the range are each refused with BadArgument before
    // anything is placed.
    for (const char* bad : {"0", "-1", "1000.5"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(b.run(CommandId::Jewel, {{"Jewel", "Round"}, {"Size", bad}}).code(),
                  StatusCode::BadArgument);
    }
    EXPECT_TRUE(b.doc.objects().empty());
    // The remembered values were not spoiled by the refused ones.
    EXPECT_EQ(b.memory.jewel.value, 1.0);

    ASSERT_TRUE(b.run(CommandId::Jewel, {{"Jewel", "Round"}, {"Size", "1"}}).ok());
    ASSERT_EQ(b.doc.objects().size(), 1u);
    // Undo keeps the object in the list but hides it, so index 0 still exists afterwards.
    ASSERT_TRUE(b.doc.undo());
    EXPECT_FALSE(b.doc.objects()[0].visible());

    // Placing directly with a size that is not positive places nothing.
    JewelArgs a;
    a.value = 0.0;
    // Called without the dialog, there is no range check: a size of zero is not an error but
    // reports NothingPlaced.
    auto r = placeJewel(b.doc, a);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(*r, JewelPlaced::NothingPlaced);
}

TEST(JewelCommand, TaperIsAnEditableCopyOfItsEntry) {
    Bench b;
    ASSERT_TRUE(b.run(CommandId::Jewel, {{"Jewel", "Taper"}}).ok());
    // The taper becomes a facet object of its own, marked as a jewel, instead of an instance that
    // refers to the library.
    auto& f = dynamic_cast<FacetObject&>(b.last());
    EXPECT_TRUE(f.jewel);
    EXPECT_EQ(f.materialName, "DiamSqr");
    EXPECT_EQ(f.state, objstate::kPicked);
    const auto& entry = dynamic_cast<const FacetObject&>(*b.doc.gems()->entry(5));
    EXPECT_EQ(f.cvs, entry.cvs);
    EXPECT_EQ(f.faceIndices, entry.faceIndices);
    // A copy: editing it leaves the library alone.
    f.transform(Matrix4::translation(1, 0, 0), true);
    EXPECT_NE(f.cvs, entry.cvs);
}

// The taper reached through a gem instance inside the library is placed as the object it
// resolves to, moved by the instance's placement.
TEST(JewelCommand, TaperFollowsAGemInstanceInTheLibrary) {
    // Builds a library in which entry 5 is replaced by an instance pointing at entry 9, raised 5
    // along z. Because the link takes the removed entry's place, every later entry keeps its
    // index, so reordered[9] is the shipped entry 9.
    ObjectList lib;
    auto shipped = readRecords(*readFile(kShippedLibrary));
    for (size_t i = 0; i < shipped.objects.size(); ++i) lib.append(shipped.objects[i].clone());
    auto link = std::make_unique<GemInstance>();
    link->gemIndex = 9;
    link->placement = Matrix4::translation(0, 0, 5);
    lib.takeAt(5);
    ObjectList reordered;
    for (size_t i = 0; i < 5; ++i) reordered.append(lib[i].clone());
    reordered.append(std::move(link));
    for (size_t i = 5; i < lib.size(); ++i) reordered.append(lib[i].clone());
    Bench b(writeLibrary("linked", reordered));
    ASSERT_TRUE(b.run(CommandId::Jewel, {{"Jewel", "Taper"}}).ok());
    auto& f = dynamic_cast<FacetObject&>(b.last());
    // The taper is the object that the link resolves to, copied with the link's placement applied,
    // so its first vertex sits 5 higher.
    const auto& target = dynamic_cast<const FacetObject&>(reordered[9]);
    ASSERT_EQ(f.cvs.size(), target.cvs.size());
    EXPECT_FLOAT_EQ(f.cvs[0].z, target.cvs[0].z + 5.0f);
    EXPECT_TRUE(f.jewel);
}

// A missing, short or self-referring library: gem instances are placed but show nothing (and
// the user is told), the taper is refused; nothing loops.
TEST(JewelCommand, MissingShortOrCyclicLibrary) {
    // Ten instances that each name their own index, so following a reference never reaches an
    // object.
    ObjectList cyclic;
    for (uint32_t i = 0; i < 10; ++i) {
        auto g = std::make_unique<GemInstance>();
        g->gemIndex = i;  // every entry refers to itself
        cyclic.append(std::move(g));
    }
    ObjectList shortList;
    // A single facet object, so neither entry 5 nor entry 9 exists.
    shortList.append(std::make_unique<FacetObject>());
    struct Case {
        const char* name;
        fs::path file;
    };
    const Case cases[] = {
        {"missing", fs::temp_directory_path() / "orv-no-such-gemlib"},
        {"short", writeLibrary("short", shortList)},
        {"cyclic", writeLibrary("cyclic", cyclic)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bench b(c.file);
        // The triangle (entry 9) is still placed and the command succeeds, but the stone has an
        // empty bounding box and exactly one message names the missing stone.
        ASSERT_TRUE(b.run(CommandId::Jewel, {{"Jewel", "Triangle"}}).ok());
        ASSERT_EQ(b.doc.objects().size(), 1u);
        EXPECT_TRUE(b.last().boundingBox(Matrix4::identity()).empty());
        ASSERT_EQ(b.desk.shown.size(), 1u);
        EXPECT_NE(b.desk.shown[0].find("has no stone 9"), std::string::npos) << b.desk.shown[0];

        // The taper needs a real object to copy, so it is refused with NothingToDo, naming stone
        // 5, and nothing is added.
        Status taper = b.run(CommandId::Jewel, {{"Jewel", "Taper"}});
        EXPECT_EQ(taper.code(), StatusCode::NothingToDo);
        EXPECT_NE(taper.message().find("has no stone 5"), std::string::npos);
        EXPECT_EQ(b.doc.objects().size(), 1u);
    }
}

// The desktop's cut list shows a picture of each stone, rendered from the library the stones
// come from: a 50 x 50 picture with the stone drawn in it for every cut, none without a
// library. The size is asked only for the round stone.
TEST(JewelCommand, CutListHasAPictureOfEachStone) {
    // Pictures from every opening of the dialog, and whether Size was enabled at each opening.
    struct Seen {
        std::vector<std::vector<uint8_t>> pictures;
        std::vector<bool> sizeOn;
    };
    // Installs the inspector and then runs the command; the inspector holds seen by reference, so
    // seen must outlive the Bench's use of it.
    auto open = [](Bench& b, Seen& seen, std::vector<std::pair<std::string, std::string>> v) {
        b.desk.inspect = [&](DialogRequest& r) {
            const DialogControl* list = r.find("Jewel");
            ASSERT_TRUE(list && list->picture);
            for (size_t i = 0; i < list->choices.size(); ++i)
                seen.pictures.push_back(list->picture(i));
            const DialogControl* size = r.find("Size");
            ASSERT_TRUE(size && size->enabled);
            // enabled is evaluated as the dialog opens, so it reflects the cut selected at that
            // moment.
            seen.sizeOn.push_back(size->enabled());
        };
        return b.run(CommandId::Jewel, std::move(v));
    };
    Bench b;
    Seen seen;
    ASSERT_TRUE(open(b, seen, {{"Jewel", "Heart"}}).ok());
    // One picture per choice in the cut list, eight in all.
    ASSERT_EQ(seen.pictures.size(), 8u);
    for (size_t i = 0; i < seen.pictures.size(); ++i) {
        SCOPED_TRACE(i);
        const std::vector<uint8_t>& bmp = seen.pictures[i];
        // At least the 54-byte header plus 50 x 50 pixels of three bytes each.
        ASSERT_GT(bmp.size(), 54u + 50u * 50u * 3u - 1u);
        EXPECT_EQ(bmp[0], 'B');
        EXPECT_EQ(bmp[1], 'M');
        auto le32 = [&](size_t at) {
            return int(bmp[at]) | int(bmp[at + 1]) << 8 | int(bmp[at + 2]) << 16 |
                   int(bmp[at + 3]) << 24;
        };
        // Offsets 18 and 22 hold the width and height, and offset 10 holds the start of the pixel
        // data, as in the standard BMP header.
        EXPECT_EQ(le32(18), 50);
        EXPECT_EQ(le32(22), 50);
        // The stone covers a good part of the white picture, and not all of it.
        const size_t data = size_t(le32(10));
        int drawn = 0;
        // Each row holds 150 bytes of pixels, padded to 152 so that its length is a multiple of
        // four.
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 50; ++x) {
                const size_t at = data + size_t(y) * 152 + size_t(x) * 3;  // rows padded to 4
                // A pixel counts as drawn when its three channels total less than 735, that is at
                // least 30 below pure white.
                if (bmp[at] + bmp[at + 1] + bmp[at + 2] < 3 * 255 - 30) ++drawn;
            }
        // More than 312 of the 2500 pixels, an eighth, must be drawn, and not every one of them.
        EXPECT_GT(drawn, 50 * 50 / 8);
        EXPECT_LT(drawn, 50 * 50);
    }
    // The size of the stone chosen last: off for the heart as the dialog opens again.
    ASSERT_TRUE(open(b, seen, {{"Jewel", "Round"}, {"Size", "2"}}).ok());
    // The first opening used a fresh memory; the second followed the choice of Heart on the same
    // Bench.
    EXPECT_EQ(seen.sizeOn, (std::vector<bool>{true, false}));

    // A library path that does not exist still gives eight choices, each with an empty picture,
    // and the dialog still completes.
    Bench none(fs::path(ORV_SOURCE_DIR) / "no-such-gemlib");
    Seen blank;
    ASSERT_TRUE(open(none, blank, {{"Jewel", "Round"}, {"Size", "2"}}).ok());
    ASSERT_EQ(blank.pictures.size(), 8u);
    for (const auto& p : blank.pictures) EXPECT_TRUE(p.empty());
}

TEST(CountRoundJewels, GroupsByNameThenDiameterWithinTheTolerance) {
    Bench b;
    // Diameter dx on x and z and dy on y; a stone counts as round only when x and y agree.
    auto round = [&](float dx, float dy, const char* name, uint32_t entry = 0) {
        auto g = std::make_unique<GemInstance>();
        g->gemIndex = entry;
        g->placement = Matrix4::scaling(dx / 2, dy / 2, dx / 2);
        ModelObject* o = b.doc.addObject(std::move(g), true);
        o->materialName = name;
        return o;
    };
    round(2.0f, 2.0f, "Diamond");
    round(2.0f, 2.0f, "Diamond");
    round(2.004f, 2.004f, "Diamond");  // the same size to the tolerance
    round(2.0f, 2.5f, "Diamond");      // not round
    round(1.5f, 1.5f, "Diamond", 6);   // the single cut is round too
    round(3.0f, 3.0f, "Diamond", 9);   // a triangle is not
    round(1.0f, 1.0f, "Aquamarine");   // names sort first
    // Hidden, and on a switched-off layer: neither may be counted.
    round(4.0f, 4.0f, "Diamond")->state = objstate::kHidden;
    round(4.0f, 4.0f, "Diamond")->layer = 3;
    std::array<bool, kLayerCount> layers{};
    layers.fill(true);
    layers[3] = false;

    // In a subtraction only the first operand is searched.
    auto sub = std::make_unique<BooleanObject>();
    sub->operation = kSubtract;
    auto g1 = std::make_unique<GemInstance>();
    g1->placement = Matrix4::scaling(1.5f, 1.5f, 1.5f);
    g1->materialName = "Ruby";
    auto g2 = std::make_unique<GemInstance>();
    g2->materialName = "Tool";
    sub->children.append(std::move(g1));
    sub->children.append(std::move(g2));
    b.doc.addObject(std::move(sub), true);

    const auto groups = countRoundJewels(b.doc.objects(), layers);
    // Four groups: Aquamarine 1.0, Diamond 1.5 (entry 6), Diamond 2.0 with three members, and Ruby
    // 3.0. The 2.0/2.5 stone, the triangle, the hidden stone, the stone on layer 3 and the tool
    // are all left out.
    ASSERT_EQ(groups.size(), 4u);
    EXPECT_EQ(groups[0].name, "Aquamarine");
    EXPECT_EQ(groups[1].name, "Diamond");
    EXPECT_FLOAT_EQ(groups[1].diameter, 1.5f);
    EXPECT_EQ(groups[2].name, "Diamond");
    // Within 1e-6 of 2.0, so the group's diameter is not the mean of 2.0, 2.0 and 2.004, which
    // would be about 2.0013.
    EXPECT_NEAR(groups[2].diameter, 2.0f, 1e-6f);
    EXPECT_EQ(groups[2].count, 3);
    EXPECT_EQ(groups[3].name, "Ruby");
    EXPECT_NEAR(groups[3].diameter, 3.0f, 1e-6f);

    // The command reads the layer mask from the export options rather than taking it as an
    // argument.
    b.ctx.exportOptions.layerOn = layers;
    ASSERT_TRUE(b.run(CommandId::CountRoundJewels).ok());
    ASSERT_EQ(b.desk.shown.size(), 1u);
    // A header line and a blank line, then one line per group: the name, two tabs, the diameter to
    // two decimals in eight places, two tabs, and the count in three places.
    EXPECT_EQ(b.desk.shown[0],
              "Jewel\t\tDiameter\t\tNumber\n\n"
              "Aquamarine\t\t    1.00\t\t  1\n"
              "Diamond\t\t    1.50\t\t  1\n"
              "Diamond\t\t    2.00\t\t  3\n"
              "Ruby\t\t    3.00\t\t  1\n");
}

TEST(CountRoundJewels, NoneFound) {
    Bench b;
    ASSERT_TRUE(b.run(CommandId::CountRoundJewels).ok());
    ASSERT_EQ(b.desk.shown.size(), 1u);
    EXPECT_EQ(b.desk.shown[0], "No round jewel found!");
}

// Non-positive sizes give 0 in either unit; millimetre sizes pass through unchanged.
TEST(RoundDiamondSize, CaratsGiveTheTradesDiameter) {
    struct Case {
        double value;
        RoundSizeUnit unit;
        float mm;
    };
    const Case cases[] = {
        {1.0, RoundSizeUnit::Carat, 6.50f},  {0.25, RoundSizeUnit::Carat, 4.09f},
        {0.5, RoundSizeUnit::Carat, 5.16f},  {2.0, RoundSizeUnit::Carat, 8.19f},
        {0.01, RoundSizeUnit::Carat, 1.40f}, {2.0, RoundSizeUnit::Millimetre, 2.0f},
        {0.0, RoundSizeUnit::Carat, 0.0f},   {-3.0, RoundSizeUnit::Millimetre, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        RoundSizeArgs a;
        a.value = c.value;
        a.unit = c.unit;
        EXPECT_NEAR(roundDiameter(a), c.mm, 1e-5f);
    }
}

TEST(RingSize, SetsTheCircleDiameterAndDrawsTheCircle) {
    struct Case {
        const char* scale;
        const char* size;
        float diameter;
    };
    const Case cases[] = {{"Europe", "54", 17.19f},
                          {"United Kingdom", "N", 17.18f},
                          {"United States", "7.0", 17.22f},
                          {"United States", "10.0", 19.76f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        Bench b;
        // The size may be named before its scale.
        ASSERT_TRUE(b.run(CommandId::RingSize, {{"Size", c.size}, {"Scale", c.scale}}).ok());
        // The ring's diameter goes into the circle tool's remembered values, and the circle drawn
        // measures that diameter within 0.05 in its wider direction.
        EXPECT_FLOAT_EQ(static_cast<float>(b.memory.circle.diameter), c.diameter);
        ASSERT_EQ(b.doc.objects().size(), 1u);
        BoundingBox box = b.last().boundingBox(Matrix4::identity());
        EXPECT_NEAR(std::max(box.hi.x - box.lo.x, box.hi.y - box.lo.y), c.diameter, 0.05f);
        // The ring dialog and then the circle tool's own.
        ASSERT_EQ(b.desk.captions.size(), 2u);
        EXPECT_EQ(b.desk.captions[0], "Ring Size");
    }
}

TEST(RingSize, ScalesAndSizesMustAgree) {
    Bench b;
    EXPECT_EQ(b.memory.ringSize.size, "A");
    // The default is size A of the starting scale, which gives 12.07 mm.
    EXPECT_FLOAT_EQ(ringDiameter(b.memory.ringSize), 12.07f);
    // A size of another scale is refused; so is one of no scale.
    EXPECT_EQ(b.run(CommandId::RingSize, {{"Size", "54"}}).code(), StatusCode::BadArgument);
    EXPECT_EQ(b.run(CommandId::RingSize, {{"Size", "ZZ"}}).code(), StatusCode::BadArgument);
    EXPECT_TRUE(b.doc.objects().empty());
    // Changing the scale refills the list: a size it lacks falls to its first.
    RingSizeArgs a;
    // setField takes a size before its scale; switching to Europe then replaces Z, which that
    // scale lacks, with its first size, 38.
    ASSERT_TRUE(setField(a, "Size", "Z").ok());
    ASSERT_TRUE(setField(a, "Scale", "Europe").ok());
    EXPECT_EQ(a.size, "38");
    EXPECT_EQ(ringSizes(RingScale::UnitedKingdom).size(), 26u);
    EXPECT_EQ(ringSizes(RingScale::UnitedStates).size(), 25u);
    EXPECT_EQ(ringSizes(RingScale::Europe).size(), 32u);
}

}  // namespace
}  // namespace orv
