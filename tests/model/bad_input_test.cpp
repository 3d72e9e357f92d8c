/*
 * Checks that readRecords copes with damaged design bytes: truncated files, counts larger than the
 * data, facet indices past the vertices, surface nets that don't match their CVs, very deep
 * nesting, random mutations and a directory of broken files. The input is either the designBytes
 * of a Document filled with every class or a record built by hand with test::Bytes. Each test
 * reads it and checks count, damaged and object state. Several then write the result back with
 * designBytes, read it and compare, so that whatever the reader accepts can still be saved.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "fixtures.h"

namespace orv {
namespace {

using test::Bytes;

// Lists class numbers in list order, so a partial read can be compared with the full file as a
// prefix.
std::vector<uint32_t> classesOf(const ObjectList& list) {
    std::vector<uint32_t> v;
    list.forEach([&](const ModelObject& o) { v.push_back(o.classNumber()); });
    return v;
}

TEST(BadInput, EveryTruncationReadsAPrefixAndSaysSo) {
    Document doc;
    test::fillEveryClass(doc);
    auto full = designBytes(doc.objects());
    auto allClasses = classesOf(doc.objects());
    // Tries every prefix length from 0 up to one byte short of the whole file.
    for (size_t n = 0; n < full.size(); ++n) {
        std::span<const uint8_t> cut(full.data(), n);
        ReadResult r = readRecords(cut);
        // The test expects count -1 for inputs under 16 bytes and checks nothing else about them.
        if (n < 16) {
            EXPECT_EQ(r.count, -1) << n;
            continue;
        }
        auto got = classesOf(r.objects);
        ASSERT_LE(got.size(), allClasses.size()) << n;
        // Whatever is read must match the first classes of the full file, in order, with none
        // skipped or reordered.
        EXPECT_TRUE(std::equal(got.begin(), got.end(), allClasses.begin())) << n;
        // Cut inside a record: reported. Cut on a record boundary (the end of input closes
        // a child list too): simply fewer objects.
        bool boundary = n == 16 || full[n] == ':' || full[n] == '#' || full[n] == '%';
        if (!boundary) {
            EXPECT_TRUE(r.damaged) << n;
        }
    }
}

// Counts that claim more than the file holds must be refused before anything is sized by them.
TEST(BadInput, LyingCountsAreRefusedWithoutAllocating) {
    // Each builder writes one record whose count field is n but is followed by only a few items.
    // For example, curveCount(0x7FFFFFFF) claims that many points and then gives two floats.
    auto curveCount = [](uint32_t n) {
        Bytes f;
        f.magic().u8(':').root(2, 0, 0).u32(n).f32(1).f32(2);
        return f.b;
    };
    auto facetFaces = [](uint32_t faces, uint32_t size) {
        Bytes f;
        f.magic().u8(':').root(4, 0, 0).u32(1).f32(0).f32(0).f32(0).u32(0).u32(faces).u32(size);
        return f.b;
    };
    auto surfacePairs = [](uint32_t n) {
        Bytes f;
        f.magic().u8(':').root(3, 0, 0).u32(0);
        for (int i = 0; i < 12; ++i) f.u32(1);
        f.u32(1).u16(0).u32(n).u32(0);
        return f.b;
    };
    auto blockPieces = [](uint32_t pieces, uint32_t points) {
        Bytes f;
        f.magic().u8(':').root(5, 0, 0).identity().u32(pieces);
        for (int i = 0; i < 6; ++i) f.u32(0);
        f.f32(0).u32(points).u32(0);
        return f.b;
    };
    auto nameLength = [](uint32_t n) {
        Bytes f;
        f.magic().u8(':').u32(90).u32(0).identity().u32(0).identity().u32(n).raw("abc");
        return f.b;
    };
    const std::vector<std::vector<uint8_t>> cases = {
        curveCount(0x7FFFFFFF),     curveCount(0x10000000),   facetFaces(0xFFFFFFFF, 3),
        facetFaces(1, 0xFFFFFFFF),  surfacePairs(0x7FFFFFFE), blockPieces(0xFFFFFFFF, 1),
        blockPieces(1, 0xFFFFFFFF), nameLength(0xFFFFFFFF),
    };
    // Every case must give zero objects and be flagged damaged. The case index is printed on
    // failure.
    for (size_t i = 0; i < cases.size(); ++i) {
        ReadResult r = readRecords(cases[i]);
        EXPECT_EQ(r.count, 0) << i;
        EXPECT_TRUE(r.damaged) << i;
    }
}

TEST(BadInput, FacetIndicesPastTheVerticesInvalidateTheObject) {
    Bytes f;
    // Two vertices (0 and 1), then one face of three indices 0, 1, 2, so index 2 is past the end.
    f.magic().u8(':').root(4, 0, 0).u32(2);
    f.f32(0).f32(0).f32(0).u32(0).f32(1).f32(0).f32(0).u32(0);
    f.u32(1).u32(3).u32(0).u32(1).u32(2).u8('#');
    ReadResult r = readRecords(f.b);
    // The object is kept, not dropped, but its state is kInvalid.
    ASSERT_EQ(r.count, 1);
    EXPECT_EQ(r.objects[0].state, objstate::kInvalid);
}

TEST(BadInput, SurfaceNetThatDoesNotMatchItsCvsIsInvalid) {
    auto s = test::makeSurface(4, 5);
    s->rows = 7;  // would read past the CVs
    ObjectList list;
    list.append(std::move(s));
    ReadResult r = readRecords(designBytes(list));
    ASSERT_EQ(r.count, 1);
    EXPECT_EQ(r.objects[0].state, objstate::kInvalid);
    // An invalid surface gives an empty bounding box.
    EXPECT_TRUE(r.objects[0].boundingBox(Matrix4::identity()).empty());
}

// Opens depth class-32 records one inside another around a class-90 record, then writes one '%'
// per level and a final '#'.
std::vector<uint8_t> nestedBooleans(int depth) {
    Bytes f;
    f.magic();
    for (int i = 0; i < depth; ++i) f.u8(':').root(32, 0, 0).identity().u16(2);
    f.u8(':').root(90, 0, 0).u32(1);
    for (int i = 0; i < depth; ++i) f.u8('%');
    f.u8('#');
    return f.b;
}

TEST(BadInput, DeepNesting) {
    ReadResult shallow = readRecords(nestedBooleans(50));
    ASSERT_EQ(shallow.count, 1);
    EXPECT_FALSE(shallow.damaged);
    // At depth 50 the read result must write back to exactly the input bytes.
    EXPECT_EQ(designBytes(shallow.objects), nestedBooleans(50));

    // Far deeper than any design: refused as damage rather than recursed into.
    ReadResult deep = readRecords(nestedBooleans(1000));
    EXPECT_TRUE(deep.damaged);
    EXPECT_EQ(deep.count, 0);
}

TEST(BadInput, RandomGarbageAfterTheMagicNeverCrashes) {
    // The fixed seed makes each round repeatable, so a failing round number can be rerun.
    std::mt19937 rng(20261211);
    Document doc;
    test::fillEveryClass(doc);
    auto valid = designBytes(doc.objects());
    for (int round = 0; round < 2000; ++round) {
        std::vector<uint8_t> b;
        // Even rounds append up to 399 bytes after the magic, where ':' and '%' are each chosen
        // one time in eight. Odd rounds overwrite four bytes past offset 16 of a valid file.
        if (round % 2 == 0) {
            Bytes m;
            m.magic();
            b = m.b;
            size_t n = rng() % 400;
            for (size_t i = 0; i < n; ++i) {
                uint32_t pick = rng() % 8;
                b.push_back(pick == 0 ? ':' : pick == 1 ? '%' : static_cast<uint8_t>(rng()));
            }
        } else {
            b = valid;  // flip a few bytes of a real file
            for (int k = 0; k < 4; ++k)
                b[16 + rng() % (b.size() - 16)] = static_cast<uint8_t>(rng());
        }
        ReadResult r = readRecords(b);
        // With the magic present the count is never the -1 that short input gives.
        ASSERT_GE(r.count, 0);
        // Whatever was read must survive being written, read and written again.
        auto once = designBytes(r.objects);
        EXPECT_EQ(designBytes(readRecords(once).objects), once) << round;
        // The bounding box of every object read is evaluated and thrown away, which runs geometry
        // on whatever the reader accepted.
        r.objects.forEach([](const ModelObject& o) { (void)o.boundingBox(Matrix4::identity()); });
    }
}

TEST(BadInput, BrokenFileCorpus) {
    namespace fs = std::filesystem;
    // The only checks are that each file can be opened and that the directory holds at least one
    // file. Reading, bounding boxes and writing just have to complete.
    fs::path dir = fs::path(ORV_TEST_DATA) / "broken";
    size_t files = 0;
    for (const auto& e : fs::directory_iterator(dir)) {
        std::vector<uint8_t> b;
        auto bRead = readFile(e.path());
        ASSERT_TRUE(bRead.ok()) << bRead.status().message();
        b = std::move(*bRead);
        ReadResult r = readRecords(b);
        r.objects.forEach([](const ModelObject& o) { (void)o.boundingBox(Matrix4::identity()); });
        (void)designBytes(r.objects);
        ++files;
    }
    EXPECT_GT(files, 0u);
}

}  // namespace
}  // namespace orv
