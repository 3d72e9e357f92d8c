/*
 * Tests of the layer table, the step that applies the layer dialog, and the layer file reader and
 * writer. LayerTable defaults and switch rules are checked on a bare table. applyLayerDialog is
 * run against DialogScene, which holds picked and unpicked curves spread over two documents.
 * Saving and loading go through the LayerDir fixture's private directory, while readLayerBytes is
 * fed byte streams built with Bytes and record. Failing loads are checked by message id and must
 * leave the table equal to what it was before.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>

#include "fixtures.h"
#include "model/layers.h"

namespace orv {
namespace {

namespace fs = std::filesystem;
using test::Bytes;
using test::makeCurve;

// Gives each test its own empty directory. The name joins the process id and the test name, so
// parallel runs and different tests never share files.
class LayerDir : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("orv_layers_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears anything left under the same name by an earlier run that did not reach TearDown,
        // so each test starts from an empty directory.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    // Writes the bytes as they are, in binary mode. The temporary stream is closed at the end of
    // the statement, so the file is complete before the next line reads it.
    void write(const fs::path& p, const std::vector<uint8_t>& bytes) {
        std::ofstream(p, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    fs::path dir;
};

// A layer file record as another program would write it.
Bytes& record(Bytes& b, int32_t index, const std::string& name, uint32_t colour) {
    // A record is four numbers and a name, in the order index, name length, name bytes, colour,
    // with each number written by u32. For example record(b, 2, "Two", 2) appends 4 + 4 + 3 + 4 =
    // 15 bytes.
    return b.u32(uint32_t(index)).u32(uint32_t(name.size())).raw(name).u32(colour);
}

// Checks the defaults: layer 0 is current, names count from one ("Layer 1" for index 0), and four
// layers sample the fixed colour table.
TEST(Layers, Defaults) {
    LayerTable t;
    EXPECT_EQ(t.current(), 0);
    struct Case {
        int layer;
        const char* name;
        uint32_t colour;
    } cases[] = {
        {0, "Layer 1", packRgb(159, 159, 223)},
        {5, "Layer 6", packRgb(0, 0, 175)},
        {17, "Layer 18", packRgb(255, 255, 95)},
        {19, "Layer 20", packRgb(0, 0, 0)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(t.at(c.layer).name, c.name);
        EXPECT_EQ(t.unpickedColour(c.layer), c.colour);
    }
    // Red goes in the lowest byte, so packRgb(1, 2, 3) = 1 + 512 + 196608 = 197121.
    EXPECT_EQ(packRgb(1, 2, 3), 1u + 256u * 2 + 65536u * 3);
    for (int i = 0; i < kLayerCount; ++i) EXPECT_TRUE(t.visible(i) && t.pickable(i)) << i;
    // Keys use the zero-based index padded to three digits, so layer 7 gives "LayerName007" and
    // not "LayerName008".
    EXPECT_EQ(layerNameKey(7), "LayerName007");
    EXPECT_EQ(layerColourKey(19), "ColorUnPk019");
}

TEST(Layers, LayersOutsideTheTableAreNeitherVisibleNorPickable) {
    LayerTable t;
    // kLayerCount is the first index past the table, and INT_MIN and INT_MAX test both ends of the
    // int range in the bounds checks.
    for (int layer : {-1, kLayerCount, 1000, INT_MIN, INT_MAX}) {
        EXPECT_FALSE(t.visible(layer)) << layer;
        EXPECT_FALSE(t.pickable(layer)) << layer;
        EXPECT_EQ(t.unpickedColour(layer), 0u) << layer;
        EXPECT_FALSE(t.setCurrent(layer)) << layer;
        EXPECT_THROW(t.at(layer), std::out_of_range) << layer;
    }
    // Each failed setCurrent above left the current layer where it was.
    EXPECT_EQ(t.current(), 0);
}

TEST(Layers, RulesOfTheSwitches) {
    LayerTable t;
    ASSERT_TRUE(t.setCurrent(3));
    // The current layer stays visible and pickable whatever its stored switches say.
    t.at(3).visible = t.at(3).pickable = false;
    EXPECT_TRUE(t.visible(3));
    EXPECT_TRUE(t.pickable(3));
    // A hidden layer cannot be picked from.
    t.at(4).visible = false;
    t.at(4).pickable = true;
    EXPECT_FALSE(t.visible(4));
    EXPECT_FALSE(t.pickable(4));
    // A locked layer is still drawn.
    t.at(5).pickable = false;
    EXPECT_TRUE(t.visible(5));
    EXPECT_FALSE(t.pickable(5));
    auto on = t.visibleLayers();
    EXPECT_TRUE(on[3]);
    EXPECT_FALSE(on[4]);

    // Becoming current switches a layer on for good.
    ASSERT_TRUE(t.setCurrent(4));
    ASSERT_TRUE(t.setCurrent(0));
    // Layer 4 was stored hidden before it became current; after it is no longer current, both
    // switches read on.
    EXPECT_TRUE(t.visible(4) && t.pickable(4));
    // The old current layer keeps what its switches said once normalised.
    t.setCurrent(3);
    t.at(3).visible = false;
    t.setCurrent(0);
    t.normalise();
    EXPECT_FALSE(t.visible(3));
    // Reads the stored field and not pickable(3): normalise is expected to clear pickable on a
    // hidden layer that is not current.
    EXPECT_FALSE(t.at(3).pickable);
}

// doc holds a picked curve on layer 2, a picked and a normal one on layer 5, and a picked one on
// layer 25, which is outside the table. other holds picked curves on layers 5 and 6. Both modified
// flags are cleared afterwards, so the tests can see whether applying the dialog marks a document.
struct DialogScene {
    Document doc;
    Document other;
    ModelObject* pickedOn2;
    ModelObject* pickedOn5;
    ModelObject* normalOn5;
    ModelObject* pickedOutside;
    ModelObject* otherPickedOn5;
    ModelObject* otherPickedOn6;

    DialogScene() {
        auto add = [](Document& d, int layer, int state) {
            ModelObject* o = d.addObject(makeCurve({{0, 0, 0}, {1, 1, 1}}), true);
            o->layer = layer;
            o->state = state;
            return o;
        };
        pickedOn2 = add(doc, 2, objstate::kPicked);
        pickedOn5 = add(doc, 5, objstate::kPicked);
        normalOn5 = add(doc, 5, objstate::kNormal);
        pickedOutside = add(doc, 25, objstate::kPicked);
        otherPickedOn5 = add(other, 5, objstate::kPicked);
        otherPickedOn6 = add(other, 6, objstate::kPicked);
        // Adding the curves set modified; clearing it here lets the tests see what
        // applyLayerDialog itself changes.
        doc.modified = other.modified = false;
    }
};

TEST(LayersDialog, OkMovesPickedObjectsToTheChosenLayer) {
    DialogScene s;
    LayerTable table;
    LayerTable edited = table;
    edited.setCurrent(7);
    edited.at(7).visible = false;  // unticked in the dialog: the rule wins
    edited.at(5).visible = false;
    Document* others[] = {&s.other};

    // With the move flag true, the edited table is copied into table with the rules applied, and
    // every picked object of doc is moved to the new current layer, including the one on layer 25.
    // The documents in others only have their picks on now-hidden layers released.
    LayerDialogResult r = applyLayerDialog(table, edited, true, s.doc, others);
    EXPECT_EQ(table.current(), 7);
    EXPECT_TRUE(table.at(7).visible && table.at(7).pickable);
    EXPECT_FALSE(table.at(5).pickable);
    // Three moved: the picked curves on layers 2, 5 and 25. The normal curve on 5 stays where it
    // is.
    EXPECT_EQ(r.moved, 3);
    for (ModelObject* o : {s.pickedOn2, s.pickedOn5, s.pickedOutside}) {
        EXPECT_EQ(o->layer, 7);
        EXPECT_EQ(o->state, objstate::kNormal);
    }
    EXPECT_EQ(s.normalOn5->layer, 5);
    // The other document's picks on the hidden layer are let go, but nothing moves there.
    EXPECT_EQ(r.unpicked, 1);
    EXPECT_EQ(s.otherPickedOn5->state, objstate::kNormal);
    EXPECT_EQ(s.otherPickedOn5->layer, 5);
    EXPECT_EQ(s.otherPickedOn6->state, objstate::kPicked);
    // Both documents take the new current layer, not only the one whose objects moved.
    EXPECT_EQ(s.doc.currentLayer, 7);
    EXPECT_EQ(s.other.currentLayer, 7);
    EXPECT_TRUE(s.doc.modified);

    // One undo step brings the objects back where they were.
    ASSERT_TRUE(s.doc.undo());
    EXPECT_EQ(s.pickedOn2->layer, 2);
    EXPECT_EQ(s.pickedOn5->layer, 5);
    EXPECT_EQ(s.pickedOutside->layer, 25);
    // Undo restores the picked state as well as the layer.
    EXPECT_EQ(s.pickedOn2->state, objstate::kPicked);
}

TEST(LayersDialog, OkWithoutMovingLetsGoOfPicksTheTableNowHides) {
    DialogScene s;
    LayerTable table;
    LayerTable edited = table;
    edited.at(5).visible = false;
    edited.at(2).pickable = false;

    // With the move flag false, nothing moves. Picks on layers that the new table makes unpickable
    // or hidden, or that lie outside it, are released. Only doc is passed, so other keeps its
    // picks.
    LayerDialogResult r = applyLayerDialog(table, edited, false, s.doc);
    EXPECT_EQ(r.moved, 0);
    EXPECT_EQ(r.unpicked, 3);  // layer 2 locked, layer 5 hidden, layer 25 does not exist
    EXPECT_EQ(s.pickedOn2->state, objstate::kNormal);
    EXPECT_EQ(s.pickedOn5->state, objstate::kNormal);
    EXPECT_EQ(s.pickedOutside->state, objstate::kNormal);
    EXPECT_EQ(s.pickedOn2->layer, 2);
    // Not passed in: left as it was.
    EXPECT_EQ(s.otherPickedOn5->state, objstate::kPicked);

    // Nothing to change: no undo step, the document stays unmodified.
    Document empty;
    LayerTable same = table;
    applyLayerDialog(table, same, false, empty);
    EXPECT_FALSE(empty.modified);
    // The empty document has nothing to release and the tables are equal, so no undo step is
    // recorded.
    EXPECT_FALSE(empty.undo());
}

TEST_F(LayerDir, FileRoundTripKeepsNamesAndColoursOnly) {
    LayerTable t;
    t.at(0).name = "Gr\u00FCn \u2013 \u91D1";  // outside any narrow character set
    t.at(0).colour = packRgb(1, 2, 3);
    // An empty name must also survive the round trip.
    t.at(19).name = "";
    t.at(19).colour = packRgb(255, 255, 255);
    t.at(4).visible = false;
    // Visibility and the current layer are changed here but are not written, as the checks on back
    // show.
    t.setCurrent(6);
    fs::path p = dir / "mine.lyr";
    ASSERT_EQ(saveLayerFile(p, t), StatusCode::Ok);

    std::vector<uint8_t> bytes;
    auto bytesRead = readFile(p);
    ASSERT_TRUE(bytesRead.ok()) << bytesRead.status().message();
    bytes = std::move(*bytesRead);
    Bytes start;
    // The file begins with a 16-byte magic and a count of 20, then the record of layer 0. Its name
    // is written as the same UTF-8 bytes the string holds.
    start.raw("OrivantaLayer050").u32(20);
    record(start, 0, t.at(0).name, packRgb(1, 2, 3));
    // There must be room for the header, the first record and the four-byte end marker.
    ASSERT_GE(bytes.size(), start.b.size() + 4);
    EXPECT_TRUE(std::equal(start.b.begin(), start.b.end(), bytes.begin()));
    // The file ends with four 0xFF bytes, the same marker the parsing cases below write as
    // u32(uint32_t(-1)).
    EXPECT_EQ(std::vector<uint8_t>(bytes.end() - 4, bytes.end()),
              (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF}));

    LayerTable back;
    ASSERT_EQ(loadLayerFile(p, back), StatusCode::Ok);
    for (int i = 0; i < kLayerCount; ++i) {
        EXPECT_EQ(back.at(i).name, t.at(i).name) << i;
        EXPECT_EQ(back.at(i).colour, t.at(i).colour) << i;
    }
    EXPECT_TRUE(back.visible(4));
    // The loaded table keeps its own defaults for visibility and the current layer: layer 4 shows
    // and layer 0 is current.
    EXPECT_EQ(back.current(), 0);
}

TEST_F(LayerDir, UnusableFilesGiveTheirMessageAndChangeNothing) {
    // The magic differs only in its last character, so the whole magic has to be compared.
    write(dir / "foreign.lyr", Bytes().raw("OrivantaLayer051").u32(20).b);
    write(dir / "short.lyr", Bytes().raw("OrivantaLay").b);
    write(dir / "empty.lyr", {});
    fs::create_directory(dir / "folder.lyr");
    struct Case {
        const char* file;
        int message;
    } cases[] = {
        {"missing.lyr", 10018}, {"folder.lyr", 10018}, {"foreign.lyr", 10016},
        {"short.lyr", 10016},   {"empty.lyr", 10016},
    };
    LayerTable t;
    t.at(3).name = "Mine";
    const LayerTable before = t;
    for (const auto& c : cases) {
        EXPECT_EQ(loadLayerFile(dir / c.file, t).messageId(), c.message) << c.file;
        EXPECT_EQ(t, before) << c.file;
    }
    // Saving into a directory that does not exist gives its own message id.
    EXPECT_EQ(saveLayerFile(dir / "no" / "such" / "dir.lyr", t).messageId(), 10015);
}

TEST_F(LayerDir, PartialAndOddFilesChangeOnlyTheLayersTheyName) {
    struct Case {
        const char* what;
        Bytes bytes;
        std::vector<std::pair<int, std::string>> named;  // layers expected to change
    };
    auto file = [] {
        Bytes b;
        b.raw("OrivantaLayer050").u32(99);  // the count is not what reading goes by
        return b;
    };
    std::vector<Case> cases;
    {
        Bytes b = file();
        record(b, 7, "Seven", 7);
        record(b, 2, "Two", 2);  // any order; no end marker: the file just ends
        cases.push_back({"records in any order", b, {{7, "Seven"}, {2, "Two"}}});
    }
    {
        Bytes b = file();
        record(b, 1, "One", 1);
        // The second record claims a 100-byte name with only three bytes left. Reading stops
        // there, and layer 1 keeps the value from the complete record before it.
        b.u32(4).u32(100).raw("cut");  // a name longer than what is left
        cases.push_back({"record cut short", b, {{1, "One"}}});
    }
    {
        Bytes b = file();
        record(b, 1, "One", 1);
        // The name fits but the colour bytes are missing, so layer 4 keeps its default.
        b.u32(4).u32(3).raw("Fou");  // the colour is missing
        cases.push_back({"colour missing", b, {{1, "One"}}});
    }
    {
        Bytes b = file();
        record(b, 25, "Nowhere", 25);
        record(b, 3, "Three", 3);
        // An index of uint32_t(-1) ends reading. Layer 25 before it is skipped and reading goes
        // on, while the record after the marker is never applied.
        b.u32(uint32_t(-1));
        record(b, 4, "After the end", 4);
        cases.push_back({"unknown layer skipped, end marker stops", b, {{3, "Three"}}});
    }
    {
        Bytes b = file();
        // A name whose bytes are not UTF-8 is read as a narrow character set and stored as the
        // UTF-8 given in the expectation.
        record(b, 8, "Gr\xFCn \x80", 8);
        b.u32(uint32_t(-1));
        cases.push_back({"narrow character set", b, {{8, "Gr\u00FCn \u20AC"}}});
    }
    {
        // Magic with no count and no records still reads as Ok and changes no layer.
        Bytes b;
        b.raw("OrivantaLayer050");
        cases.push_back({"magic only", b, {}});
    }
    for (const auto& c : cases) {
        LayerTable t;
        // A fresh default table is the reference for every layer a case does not name, compared
        // entry by entry.
        const LayerTable defaults;
        ASSERT_EQ(readLayerBytes(c.bytes.b, t), StatusCode::Ok) << c.what;
        for (int i = 0; i < kLayerCount; ++i) {
            auto it = std::find_if(c.named.begin(), c.named.end(),
                                   [&](const auto& n) { return n.first == i; });
            if (it == c.named.end()) {
                EXPECT_EQ(t.at(i), defaults.at(i)) << c.what << " layer " << i;
            } else {
                EXPECT_EQ(t.at(i).name, it->second) << c.what;
                // Every record above writes its own index as the colour, so the expected colour is
                // uint32_t(i).
                EXPECT_EQ(t.at(i).colour, uint32_t(i)) << c.what;
            }
        }
    }
}

}  // namespace
}  // namespace orv
