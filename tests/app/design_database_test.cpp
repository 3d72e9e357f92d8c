#include "app/design_database.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>

#include "base/file_io.h"
#include "base/ui_strings.h"
#include "model/design_file.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

const fs::path kRing = fs::path(ORV_SOURCE_DIR) / "examples" / "ring.ovd";

// A database as a jeweller keeps one: rings in two sub-folders, an empty folder, a design
// with its picture, designs without, a damaged picture, a file that is no design, notes
// beside them and a link pointing back up.
class Database : public ::testing::Test {
  protected:
    fs::path root = fs::temp_directory_path() / ("orv-database-" + std::to_string(::getpid()));
    fs::path rings1 = root / "Rings" / "Rings1";
    fs::path cache = root.string() + "-cache";

    void SetUp() override {
        fs::remove_all(root);
        fs::remove_all(cache);
        fs::create_directories(rings1);
        fs::create_directories(root / "Rings" / "rings0");
        fs::create_directories(root / "Pendants");
        fs::copy_file(kRing, rings1 / "001.ovd");
        fs::copy_file(kRing, rings1 / "002.ovd");
        fs::copy_file(kRing, rings1 / "Band.OVD");
        fs::copy_file(kRing, rings1 / "bent.ovd");
        write(rings1 / "001.bmp", tinyBmp());
        write(rings1 / "bent.bmp", "BM not really");
        write(rings1 / "broken.ovd", "this is not a design");
        write(rings1 / "notes.txt", "001 is the customer's favourite");
        fs::create_directory_symlink(root, root / "Rings" / "loop");
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(root, ec);
        fs::permissions(cache, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(cache, ec);
    }

    static void write(const fs::path& p, const std::string& bytes) {
        std::ofstream(p, std::ios::binary) << bytes;
    }
    // 2 x 2 pixels, all red.
    static std::string tinyBmp() {
        std::vector<uint8_t> b = bmpHeader(2, 2, 0);
        for (int row = 0; row < 2; ++row)
            for (uint8_t v : {0, 0, 255, 0, 0, 255, 0, 0}) b.push_back(v);
        return {b.begin(), b.end()};
    }
    static const DatabaseItem& item(const std::vector<DatabaseItem>& items, const char* name) {
        for (const DatabaseItem& i : items)
            if (i.name == name) return i;
        ADD_FAILURE() << "no item " << name;
        static DatabaseItem none;
        return none;
    }
};

TEST_F(Database, FoldersAreListedDepthFirstInNameOrderWithoutFollowingLinks) {
    const std::vector<fs::path> expected = {"Pendants", "Rings", "Rings/rings0", "Rings/Rings1"};
    EXPECT_EQ(databaseFolders(root), expected);
    EXPECT_TRUE(databaseFolders(root / "missing").empty());
    EXPECT_TRUE(databaseFolders(rings1 / "001.ovd").empty());  // a file is no database
    EXPECT_TRUE(fs::is_directory(root / kDatabaseStartFolder));
}

TEST_F(Database, ItemsAreTheDesignsWithThePicturesBesideThem) {
    const std::vector<DatabaseItem> items = databaseItems(rings1);
    std::vector<std::string> names;
    for (const DatabaseItem& i : items) names.push_back(i.name);
    EXPECT_EQ(names, (std::vector<std::string>{"001", "002", "Band", "bent", "broken"}));
    EXPECT_EQ(item(items, "001").picture, rings1 / "001.bmp");
    EXPECT_TRUE(item(items, "002").picture.empty());
    EXPECT_EQ(item(items, "Band").design, rings1 / "Band.OVD");
    EXPECT_TRUE(databaseItems(root / "Pendants").empty());
    EXPECT_TRUE(databaseItems(root / "missing").empty());
    EXPECT_EQ(databaseDesign(root / kDatabaseStartFolder, kDatabaseStartItem), rings1 / "001.ovd");
}

// The design's own picture is shown as it is; a design without one is rendered once and the
// render is read back from the cache afterwards, also by the next run of the program.
TEST_F(Database, PreviewsUseThePictureElseRenderOnceAndKeepIt) {
    const std::vector<DatabaseItem> items = databaseItems(rings1);
    DatabasePreviews previews(cache, {}, 64);

    auto own = previews.preview(item(items, "001"));
    ASSERT_TRUE(own.ok());
    EXPECT_EQ(own->width, 2);
    EXPECT_EQ(previews.renders(), 0);
    EXPECT_FALSE(fs::exists(cache));

    auto rendered = previews.preview(item(items, "002"));
    ASSERT_TRUE(rendered.ok()) << rendered.status().message();
    EXPECT_EQ(previews.renders(), 1);
    ASSERT_EQ(rendered->width, 64);
    ASSERT_EQ(rendered->height, 64);
    // The ring shows: a fair share of the picture is not the white background, and the
    // border is background (the whole design fits).
    int drawn = 0, border = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const uint8_t* p = &rendered->rgb[size_t(y * 64 + x) * 3];
            const bool white = p[0] == 255 && p[1] == 255 && p[2] == 255;
            drawn += white ? 0 : 1;
            if ((x == 0 || y == 0 || x == 63 || y == 63) && !white) ++border;
        }
    EXPECT_GT(drawn, 64 * 64 / 10);
    EXPECT_EQ(border, 0);
    EXPECT_TRUE(fs::is_regular_file(previews.cachePath(item(items, "002").design)));

    DatabasePreviews nextRun(cache, {}, 64);
    auto again = nextRun.preview(item(items, "002"));
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(nextRun.renders(), 0);
    EXPECT_EQ(again->rgb, rendered->rgb);

    // A damaged picture does not hide the design: it is rendered instead.
    auto bent = previews.preview(item(items, "bent"));
    ASSERT_TRUE(bent.ok());
    EXPECT_EQ(bent->width, 64);
    EXPECT_EQ(previews.renders(), 2);
}

// A design changed after its render gets a new one: the cache never shows a stale picture.
// Another preview size is another entry.
TEST_F(Database, ACachedRenderBelongsToTheDesignAsItWasAndToItsSize) {
    const fs::path design = rings1 / "002.ovd";
    DatabasePreviews previews(cache, {}, 32);
    const fs::path before = previews.cachePath(design);
    EXPECT_EQ(before, previews.cachePath(design));
    EXPECT_NE(before, previews.cachePath(rings1 / "001.ovd"));
    EXPECT_NE(before, DatabasePreviews(cache, {}, 48).cachePath(design));

    Document doc;
    ASSERT_TRUE(openDesignFile(doc, design).ok());
    auto removed = doc.objects().takeAt(0);
    ASSERT_TRUE(writeFileBytes(design, designBytes(doc.objects())).ok());
    EXPECT_NE(previews.cachePath(design), before);
}

TEST_F(Database, DesignsThatGiveNoPictureSayWhyAndLeaveNothingInTheCache) {
    DatabasePreviews previews(cache, {}, 32);
    write(rings1 / "empty.ovd", std::string(kDesignMagic) + "#");
    struct Case {
        const char* name;
        StatusCode code;
    } cases[] = {
        {"broken", StatusCode::InvalidFormat},
        {"empty", StatusCode::NoObjects},
        {"gone", StatusCode::CannotOpen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DatabaseItem i{c.name, databaseDesign(rings1, c.name), {}};
        auto r = previews.preview(i);
        EXPECT_FALSE(r.ok());
        EXPECT_EQ(r.status().code(), c.code);
    }
    EXPECT_EQ(previews.renders(), 0);
    EXPECT_FALSE(fs::exists(cache));
}

// A cache that cannot be written costs a render each time, never the picture.
TEST_F(Database, AnUnwritableCacheStillGivesThePicture) {
    if (::geteuid() == 0) GTEST_SKIP() << "root writes through any permission";
    fs::create_directories(cache);
    fs::permissions(cache, fs::perms::owner_read | fs::perms::owner_exec);
    DatabasePreviews previews(cache, {}, 32);
    const DatabaseItem i = item(databaseItems(rings1), "002");
    ASSERT_TRUE(previews.preview(i).ok());
    ASSERT_TRUE(previews.preview(i).ok());
    EXPECT_EQ(previews.renders(), 2);
}

// Choosing a design appends its objects with serials after the document's own; the
// messages for a file that cannot be read and one without objects are the numbered ones.
TEST_F(Database, InsertAppendsTheChosenDesignOrSaysWhyNot) {
    Document doc;
    ASSERT_TRUE(openDesignFile(doc, kRing).ok());
    const size_t before = doc.objects().size();
    int highest = 0;
    for (size_t i = 0; i < before; ++i) highest = std::max(highest, doc.objects()[i].serial);

    ASSERT_TRUE(insertFromDatabase(doc, rings1, "001").ok());
    ASSERT_EQ(doc.objects().size(), 2 * before);
    for (size_t i = before; i < doc.objects().size(); ++i) {
        EXPECT_GT(doc.objects()[i].serial, highest);
        highest = doc.objects()[i].serial;
    }

    write(rings1 / "empty.ovd", std::string(kDesignMagic) + "#");
    struct Case {
        const char* name;
        int message;
    } cases[] = {{"gone", 10018}, {"empty", 10017}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Status s = insertFromDatabase(doc, rings1, c.name);
        EXPECT_EQ(s.messageId(), c.message);
        EXPECT_EQ(doc.objects().size(), 2 * before);
    }
}

}  // namespace
}  // namespace orv
