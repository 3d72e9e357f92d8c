/*
 * Checks the STL reader on ASCII and binary input, its choice between the two by high bytes in the
 * first 128, its welding of near vertices, and how damaged or hostile files are refused or partly
 * kept. Binary input is built by hand here, so a test can state any header, triangle count or
 * record.
 */
#include "output/mesh_import.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "output/formats.h"
#include "solids.h"

namespace orv {
namespace {

std::vector<uint8_t> bytesOf(const std::string& s) {
    return {s.begin(), s.end()};
}

// Lays out an 80-byte header padded with spaces (text copied without its terminator), the count as
// four raw bytes, then per triangle a 0,0,1 normal, three 12-byte points and two zero bytes. The
// count is taken as given, not from t, so it can promise more triangles than follow.
std::vector<uint8_t> binaryStl(uint32_t statedCount, const std::vector<std::array<Point3, 3>>& t,
                               const char* header = "binary") {
    std::vector<uint8_t> b(80, ' ');
    std::memcpy(b.data(), header, std::strlen(header));
    auto put = [&](const void* p, size_t n) {
        auto* c = static_cast<const uint8_t*>(p);
        b.insert(b.end(), c, c + n);
    };
    put(&statedCount, 4);
    for (const auto& tri : t) {
        const float normal[3] = {0, 0, 1};
        put(normal, 12);
        for (const Point3& p : tri) put(&p, 12);
        b.push_back(0), b.push_back(0);
    }
    return b;
}

const FacetObject& onlyMesh(const Imported& r) {
    EXPECT_EQ(r.objects.size(), 1u);
    // A reference dynamic_cast throws std::bad_cast if the object is not a FacetObject.
    return dynamic_cast<const FacetObject&>(r.objects[0]);
}

// A 2 by 4 rectangle in z = 0 as two triangles sharing the edge (2,0,0)-(0,4,0); welded, four
// vertices remain and the second face reads 1, 3, 2.
const std::vector<std::array<Point3, 3>> kSquare = {
    {Point3{0, 0, 0}, Point3{2, 0, 0}, Point3{0, 4, 0}},
    {Point3{2, 0, 0}, Point3{2, 4, 0}, Point3{0, 4, 0}}};

// ASCII and binary give the same welded mesh, with the planar mapping of the mesh's box.
TEST(StlImport, BothKindsGiveOneWeldedMesh) {
    // The second facet sits on one line and its middle vertex is 2.00005, which must weld to
    // (2,0,0), 0.00005 away.
    const std::string ascii =
        "solid sq\n facet normal 0 0 1\n  outer loop\n   vertex 0 0 0\n   vertex 2 0 0\n"
        "   vertex 0 4 0\n  endloop\n endfacet\n facet normal 0 0 1\n outer loop vertex 2 0 0 "
        "vertex 2.00005 4 0 vertex 0 4 0 endloop endfacet\nendsolid sq\n";
    for (const auto& bytes : {bytesOf(ascii), binaryStl(2, kSquare)}) {
        auto r = readStl(bytes);
        ASSERT_TRUE(r.ok()) << r.status().message();
        EXPECT_FALSE(r->damaged);
        const FacetObject& f = onlyMesh(*r);
        EXPECT_EQ(f.cvs.size(), 4u);
        EXPECT_EQ(f.faceSizes, (std::vector<uint32_t>{3, 3}));
        EXPECT_EQ(f.faceIndices, (std::vector<uint32_t>{0, 1, 2, 1, 3, 2}));
        // The box is 0..2 by 0..4: the expected 1 and 2 equal its half width and half height, and
        // also its centre.
        EXPECT_EQ(f.mappingMode, 1);
        EXPECT_NEAR(f.mappingMatrix.m[0], 1.0f, 1e-4f);
        EXPECT_NEAR(f.mappingMatrix.m[5], 2.0f, 1e-4f);
        EXPECT_NEAR(f.mappingMatrix.m[12], 1.0f, 1e-4f);
        EXPECT_NEAR(f.mappingMatrix.m[13], 2.0f, 1e-4f);
    }
}

// Vertices agreeing within 0.0001 merge, also across a cell border of the weld grid; farther
// ones stay apart.
TEST(StlImport, WeldingTolerance) {
    struct Case {
        float a, b;
        size_t kept;
    } cases[] = {
        {1.0f, 1.00005f, 1}, {0.99995f, 1.00004f, 1}, {1.0f, 1.0003f, 2}, {-0.00003f, 0.00003f, 1}};
    // 0.99995 and 1.00004 differ by 0.00009 and merge; 1.0 and 1.0003 differ by 0.0003 and stay
    // apart; the last pair straddles zero.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.a) + " " + std::to_string(c.b));
        std::vector<Point3> p{{c.a, 5, 5}, {c.b, 5, 5}};
        std::vector<uint32_t> i{0, 1};
        weldVertices(p, i);
        EXPECT_EQ(p.size(), c.kept);
        // One kept vertex leaves the second index at 0, two leave it at 1.
        EXPECT_EQ(i[1], c.kept - 1);
    }
}

// Damaged and hostile files: a clear refusal or the readable part marked damaged; a stated
// count never allocates beyond the bytes.
TEST(StlImport, BadFiles) {
    // Two records under a stated 4000000000 read both and mark damage; cutting 10 bytes keeps one
    // face; 1e38f * 10 overflows to infinity and drops its triangle; 50 high bytes are binary but
    // shorter than header plus count.
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        StatusCode code;  // Ok: imported
        size_t faces;
        bool damaged;
    } cases[] = {
        {"empty file", {}, StatusCode::InvalidFormat, 0, false},
        {"garbage text", bytesOf("hello world, not a mesh"), StatusCode::InvalidFormat, 0, false},
        {"binary count 0", binaryStl(0, {}, "binary \xe9"), StatusCode::NothingToDo, 0, false},
        // Without a high byte in its first 128 bytes a file is text, whatever it holds.
        {"low bytes only", binaryStl(0, {}), StatusCode::InvalidFormat, 0, false},
        {"count past the bytes", binaryStl(4000000000u, kSquare), StatusCode::Ok, 2, true},
        {"truncated record",
         [] {
             auto b = binaryStl(2, kSquare);
             b.resize(b.size() - 10);
             return b;
         }(),
         StatusCode::Ok, 1, true},
        {"header only", std::vector<uint8_t>(50, 200), StatusCode::InvalidFormat, 0, false},
        {"not-finite vertex",
         binaryStl(2, {kSquare[0], {Point3{1e38f * 10, 0, 0}, Point3{}, Point3{1, 1, 1}}}),
         StatusCode::Ok, 1, true},
        {"loop of two vertices",
         bytesOf("solid\nouter loop vertex 0 0 0 vertex 1 0 0 endloop\nouter loop vertex 0 0 0 "
                 "vertex 1 0 0 vertex 0 1 0 endloop endsolid"),
         StatusCode::Ok, 1, true},
        {"bad number", bytesOf("solid\nouter loop vertex 0 0 x vertex 1 0 0 vertex 0 1 0 endloop"),
         StatusCode::InvalidFormat, 0, false},
        {"huge numbers", bytesOf("solid\nouter loop vertex 1e999 0 0 vertex 1 0 0 vertex 0 1 0"),
         StatusCode::InvalidFormat, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = readStl(c.bytes);
        if (c.code != StatusCode::Ok) {
            ASSERT_FALSE(r.ok());
            EXPECT_EQ(r.status().code(), c.code);
            continue;
        }
        ASSERT_TRUE(r.ok()) << r.status().message();
        EXPECT_EQ(onlyMesh(*r).faceCount(), c.faces);
        EXPECT_EQ(r->damaged, c.damaged);
    }
}

// "solid" at the start does not make a file ASCII: a high byte in the first 128 does.
TEST(StlImport, HighByteInTheHeaderMeansBinary) {
    // The header begins with "solid" yet holds UTF-8 high bytes, so both faces must come back as
    // binary.
    auto r = readStl(binaryStl(2, kSquare, "solid Bj\xc3\xb6rk"));
    ASSERT_TRUE(r.ok()) << r.status().message();
    EXPECT_EQ(onlyMesh(*r).faceCount(), 2u);
}

// Our binary STL read back and written again is the same file, byte for byte.
TEST(StlImport, BinaryRoundTripIsExact) {
    ObjectList list = test::listOf(test::sphere({1, 2, 3}, 4.5f), test::box({0, 0, 0}, {1, 2, 3}));
    std::ostringstream first;
    ASSERT_TRUE(formatRow(OutputFormat::StlBinary).write(list, first, {}).ok());
    const std::string a = first.str();
    auto r = readStl(std::vector<uint8_t>(a.begin(), a.end()));
    ASSERT_TRUE(r.ok());
    EXPECT_FALSE(r->damaged);
    std::ostringstream second;
    // The reimported objects written again must match the first output exactly.
    ASSERT_TRUE(formatRow(OutputFormat::StlBinary).write(r->objects, second, {}).ok());
    EXPECT_EQ(second.str(), a);
}

}  // namespace
}  // namespace orv
