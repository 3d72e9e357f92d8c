/*
 * Tests the slice-file writer and reader, the default-extension helpers, and the conversion of
 * slice layers into closed triangle meshes. sampleFile builds one small file with SlcWriter. Its
 * bytes are checked field by field through test::parse and read back through readSlc. The
 * resulting SliceFile goes to slicesToMesh with a Collect sink, which keeps every triangle so that
 * signedVolume and expectClosed can check the volume and the edge pairing. convertSliceFile is
 * exercised through a per-process temporary directory, and its STL and DXF output bytes are
 * inspected.
 */
#include "output/slc.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "output/dxf_faces.h"
#include "output/slicer.h"
#include "slc_parse.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

// readSlc takes a byte vector, so the string's bytes are copied into one.
std::vector<uint8_t> toVector(const std::string& s) {
    return {s.begin(), s.end()};
}

// Returns a closed ring of five points whose last point repeats the first. With x0 < x1 and y0 <
// y1 in a y-up frame, the default order runs along the bottom edge first (anticlockwise); the
// other order climbs the left edge first (clockwise).
SlcBoundary square(float x0, float y0, float x1, float y1, bool anticlockwise = true) {
    SlcBoundary b;
    if (anticlockwise)
        b.points = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
    else
        b.points = {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}, {x0, y0}};
    return b;
}

// A small file: two layers of a square with a square hole, then a gap, then a lone square.
std::string sampleFile(bool holeAnticlockwise = false, bool outerAnticlockwise = true) {
    // The stream is opened for both input and output because the header is written again at the
    // end by rewriteHeader.
    std::stringstream out(std::ios::in | std::ios::out | std::ios::binary);
    SlcWriter w(out);
    // false selects millimetres, and 0.1 becomes the single sampling entry {0, 0.1, 0, 0} checked
    // in the layout test.
    w.begin(false, {0, 10, 0, 10, 0, 0.5f}, 0.1f);
    const std::vector<SlcBoundary> framed = {square(0, 0, 10, 10, outerAnticlockwise),
                                             square(3, 3, 7, 7, holeAnticlockwise)};
    w.layer(0.0f, framed);
    w.layer(0.1f, framed);
    // The next layer sits at 0.4, not 0.3, so the level 0.3 is skipped; this is the gap the mesh
    // test relies on.
    w.emptyLayer(0.2f);
    const std::vector<SlcBoundary> lone = {square(2, 2, 4, 4)};
    w.layer(0.4f, lone);
    w.terminator(0.5f);
    // The extents given to begin are replaced here; the parsed header must show -1 and 11. The
    // fixed header length checked below is what lets the new text overwrite the old in place.
    w.rewriteHeader(false, {-1, 11, -1, 11, 0, 0.5f});
    EXPECT_TRUE(w.ok());
    return out.str();
}

TEST(SlcWriter, LayoutFieldByField) {
    const std::string b = sampleFile();
    test::Parsed p = test::parse(b);
    EXPECT_EQ(p.header,
              "-SLCVER 2.0 -UNIT MM -TYPE PART -PACKAGE Orivanta 4.0 -EXTENTS     -1.000,    "
              "11.000,    -1.000,    11.000,     0.000,     0.500 \r\n\x1a");
    // The empty layer still counts, so there are four layers: two framed, one empty and the lone
    // square.
    ASSERT_EQ(p.sampling.size(), 1u);
    EXPECT_EQ(p.sampling[0], (std::array<float, 4>{0, 0.1f, 0, 0}));
    ASSERT_EQ(p.layers.size(), 4u);
    EXPECT_EQ(p.layers[0].boundaries.size(), 2u);
    EXPECT_EQ(p.layers[0].boundaries[1].size(), 5u);
    EXPECT_FLOAT_EQ(p.layers[1].z, 0.1f);
    EXPECT_TRUE(p.layers[2].boundaries.empty());
    EXPECT_FLOAT_EQ(p.layers[3].z, 0.4f);
    EXPECT_FLOAT_EQ(p.terminatorZ, 0.5f);
    // The parser's consumed size equals the byte count, so no stray bytes follow the terminator.
    EXPECT_EQ(p.size, b.size()) << "nothing after the terminator";
}

TEST(SlcWriter, HeaderKeepsItsLengthWhateverTheExtents) {
    for (bool inch : {false, true}) {
        // The inch header is two characters longer because "INCH" replaces "MM". The extent fields
        // must keep their width even for NaN, infinity and ±1e9.
        const size_t expected = inch ? 134 : 132;
        for (float v : {0.0f, -99999.999f, 999999.999f, -1e9f, 1e9f, NAN, INFINITY})
            EXPECT_EQ(slcHeaderText(inch, {v, v, v, v, v, v}).size(), expected) << v;
    }
    EXPECT_NE(slcHeaderText(true, {}).find("-UNIT INCH -TYPE"), std::string::npos);
}

TEST(SlcReader, ReadsBackWhatWasWritten) {
    auto read = readSlc(toVector(sampleFile()));
    ASSERT_TRUE(read.ok());
    const SliceFile& f = *read;
    ASSERT_EQ(f.layers.size(), 4u);
    EXPECT_FALSE(f.inch);
    EXPECT_EQ(f.extents, (SlcExtents{-1, 11, -1, 11, 0, 0.5f}));
    EXPECT_FLOAT_EQ(f.thickness(), 0.1f);
    ASSERT_EQ(f.layers.size(), 4u);
    EXPECT_EQ(f.layers[0].boundaries[0].points, square(0, 0, 10, 10).points);
    EXPECT_FLOAT_EQ(f.terminatorZ, 0.5f);

    // An inch file with no layers at all, only a header, a sampling entry and a terminator, must
    // still read back, and its scale to millimetres must be 25.4.
    std::stringstream inch(std::ios::in | std::ios::out | std::ios::binary);
    SlcWriter w(inch);
    w.begin(true, {}, 0.002f);
    w.terminator(0);
    auto inchRead = readSlc(toVector(inch.str()));
    ASSERT_TRUE(inchRead.ok());
    EXPECT_EQ(inchRead->layers.size(), 0u);
    EXPECT_TRUE(inchRead->inch);
    EXPECT_FLOAT_EQ(inchRead->toMillimetres(), 25.4f);
}

TEST(SlcReader, RefusesDamagedFilesWithoutTrustingCounts) {
    const std::string good = sampleFile();
    // Every cut short of the terminator is refused.
    for (size_t n = 0; n < good.size(); ++n)
        EXPECT_FALSE(readSlc(toVector(good.substr(0, n))).ok()) << "cut at " << n;

    // Not a slice file, and a header without its end mark.
    EXPECT_EQ(readSlc(toVector("solid Orivanta\r\n")).status(), StatusCode::InvalidFormat);
    // 4000 bytes with no 0x1A end mark after the version tag.
    EXPECT_EQ(readSlc(toVector("-SLCVER 2.0 " + std::string(4000, 'x'))).status(),
              StatusCode::InvalidFormat);

    // Huge counts: a boundary count and a vertex count that the remaining bytes cannot hold.
    const size_t firstLayer = good.find('\x1a') + 1 + 256 + 1 + 16;
    std::string boundaries = good;
    // Filling three of the count's four bytes with 0xFF gives a count in the millions or more, far
    // beyond what the remaining bytes hold.
    std::memset(boundaries.data() + firstLayer + 4, 0xFF, 3);
    EXPECT_EQ(readSlc(toVector(boundaries)).status(), StatusCode::Damaged);
    std::string vertices = good;
    std::memset(vertices.data() + firstLayer + 8, 0x7F, 4);
    EXPECT_EQ(readSlc(toVector(vertices)).status(), StatusCode::Damaged);
    // A sampling table without entries.
    std::string noEntries = good;
    // This byte is the sampling-count byte, so zero means the table has no entries.
    noEntries[good.find('\x1a') + 1 + 256] = 0;
    EXPECT_EQ(readSlc(toVector(noEntries)).status(), StatusCode::Damaged);

    EXPECT_EQ(loadSlc("/nonexistent/file.slc").status(), StatusCode::CannotOpen);
}

// Only an extension in the last path component counts, and only a short one. "design" is too long,
// so "my.design" gains ".slc". The dot in "a.b/" belongs to a directory and is ignored.
TEST(SlcNames, DefaultExtensionRule) {
    struct Case {
        const char* in;
        const char* withExt;
        const char* without;
    } cases[] = {
        {"orva", "orva.slc", "orva"},
        {"ring.slc", "ring.slc", "ring"},
        {"dir/ring.s", "dir/ring.s", "dir/ring"},
        {"my.design", "my.design.slc", "my.design"},
        {"a.b/ring", "a.b/ring.slc", "a.b/ring"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(withDefaultExtension(c.in, "slc").string(), c.withExt);
        EXPECT_EQ(withoutShortExtension(c.in).string(), c.without);
    }
}

// ---- slabs ----

struct Tri {
    Point3 a, b, c;
};

// Mesh sink that records every triangle and counts the begin and end calls, so a test can check
// that each happens exactly once.
class Collect final : public MeshWriter {
  public:
    void begin() override { ++begins; }
    void triangle(const Point3& a, const Point3& b, const Point3& c) override {
        tris.push_back({a, b, c});
    }
    void end() override { ++ends; }
    std::vector<Tri> tris;
    int begins = 0, ends = 0;
};

// Sums the signed volumes of the tetrahedra formed by the origin and each triangle. For a closed
// mesh whose triangles wind anticlockwise seen from outside, this equals the enclosed volume; if
// the mesh faces inward, the sign flips.
double signedVolume(const std::vector<Tri>& tris) {
    double v = 0;
    for (const Tri& t : tris) v += dot(t.a, cross(t.b, t.c)) / 6.0;
    return v;
}

// Every directed edge must be matched by as many edges running the other way: the mesh is made
// of closed, consistently wound shells (stacked slabs share their cap planes).
void expectClosed(const std::vector<Tri>& tris) {
    // Edges are keyed on exact float coordinates, so shared vertices must be bit-identical for
    // edges to pair up.
    std::map<std::array<float, 6>, int> edges;
    auto add = [&](const Point3& p, const Point3& q) { ++edges[{p.x, p.y, p.z, q.x, q.y, q.z}]; };
    for (const Tri& t : tris) {
        add(t.a, t.b);
        add(t.b, t.c);
        add(t.c, t.a);
    }
    int bad = 0;
    for (const auto& [e, n] : edges) {
        auto back = edges.find({e[3], e[4], e[5], e[0], e[1], e[2]});
        // A missing reverse edge, or a different count in the two directions, marks the edge as
        // bad.
        if (back == edges.end() || back->second != n) ++bad;
    }
    EXPECT_EQ(bad, 0) << "edges without an opposite partner";
}

TEST(SlcToMesh, SlabsAreClosedAndFaceOutWhateverTheWinding) {
    // (100 - 16) per framed layer, 4 for the lone square; thickness 0.1.
    const double expected = (84 * 2 + 4) * 0.1;
    // All four winding combinations must give the same positive volume, so the file's winding
    // alone cannot decide which side is material.
    for (bool holeCcw : {false, true})
        for (bool outerCcw : {true, false}) {
            auto read = readSlc(toVector(sampleFile(holeCcw, outerCcw)));
            ASSERT_TRUE(read.ok());
            const SliceFile& f = *read;
            ASSERT_EQ(f.layers.size(), 4u);
            Collect mesh;
            // true asks for caps; the walls-only case further down passes false.
            ASSERT_TRUE(slicesToMesh(f, mesh, true, SliceFrame::AcrossZ));
            EXPECT_EQ(mesh.begins, 1);
            EXPECT_EQ(mesh.ends, 1);
            expectClosed(mesh.tris);
            // The lone square after the gap starts at its own level: no material is made up
            // in the empty slices below it.
            EXPECT_NEAR(signedVolume(mesh.tris), expected, 1e-3) << holeCcw << outerCcw;
            auto inLone = [](const Point3& p) {
                return p.x >= 2 && p.x <= 4 && p.y >= 2 && p.y <= 4;
            };
            // Only the lone square's slab has triangles whose three vertices all fall inside x, y
            // in [2, 4], since the framed layers have just the hole corner (3, 3) there.
            float lowest = 1e9f;
            for (const Tri& t : mesh.tris)
                if (inLone(t.a) && inLone(t.b) && inLone(t.c))
                    lowest = std::min({lowest, t.a.z, t.b.z, t.c.z});
            EXPECT_FLOAT_EQ(lowest, 0.4f);
        }
}

// Where a part narrows to a pinch the traced corners on either side of the neck can overshoot
// each other, so the boundary crosses itself in a tiny diamond. The slab must stay closed: the
// two lobes are capped on their own and the diamond, which encloses nothing, is left out.
TEST(SlcToMesh, BoundaryCrossingItselfAtAPinchStaysClosed) {
    // An hourglass wound anticlockwise whose waist tips cross: the right one reaches x = 1.9,
    // left of the left one at x = 2.1.
    const std::vector<SlcPoint> ring = {{0, 0}, {4, 0}, {4, 2},    {1.9f, 3}, {4, 4}, {4, 6},
                                        {0, 6}, {0, 4}, {2.1f, 3}, {0, 2},    {0, 0}};
    for (bool reversed : {false, true}) {
        SCOPED_TRACE(reversed ? "wound clockwise" : "wound anticlockwise");
        SliceFile f;
        // A single sampling entry with thickness 0.5, so the one layer at z = 1 becomes a slab 0.5
        // thick.
        f.sampling.push_back({0, 0.5f, 0, 0});
        f.layers.push_back({1.0f, {{ring}}});
        if (reversed)
            std::reverse(f.layers[0].boundaries[0].points.begin(),
                         f.layers[0].boundaries[0].points.end());
        Collect mesh;
        ASSERT_TRUE(slicesToMesh(f, mesh, true, SliceFrame::AcrossZ));
        expectClosed(mesh.tris);
        // Each lobe: a 4 x 2 rectangle and the triangle up to where the tips' edges cross.
        const double s = 4.0 / 4.2;
        EXPECT_NEAR(signedVolume(mesh.tris), 2 * (8 + 2 * s) * 0.5, 1e-3);
    }
}

TEST(SlcToMesh, InchFilesComeOutInMillimetresAndTheSideFrameMapsBack) {
    std::stringstream out(std::ios::in | std::ios::out | std::ios::binary);
    SlcWriter w(out);
    w.begin(true, {}, 0.5f);
    const std::vector<SlcBoundary> one = {square(0, 0, 1, 2)};
    w.layer(1.0f, one);
    w.terminator(1.5f);
    auto read = readSlc(toVector(out.str()));
    ASSERT_TRUE(read.ok());
    const SliceFile& f = *read;
    ASSERT_EQ(f.layers.size(), 1u);

    Collect flat;
    slicesToMesh(f, flat, true, SliceFrame::AcrossZ);
    expectClosed(flat.tris);
    // 1 x 2 x 0.5 cubic inches is 1 cubic inch, which is 25.4³ ≈ 16387 mm³.
    EXPECT_NEAR(signedVolume(flat.tris), 1 * 2 * 0.5 * 25.4 * 25.4 * 25.4, 1e-2);

    // Across X: file (x, y) and level Z are model (-Z, y, x).
    Collect side;
    slicesToMesh(f, side, true, SliceFrame::AcrossX);
    expectClosed(side.tris);
    EXPECT_NEAR(signedVolume(side.tris), 1 * 2 * 0.5 * 25.4 * 25.4 * 25.4, 1e-2);
    // Layers from z = 1.0 to 1.5 inch map to model x in [-1.5, -1.0] × 25.4. File x in [0, 1] maps
    // to model z in [0, 25.4].
    for (const Tri& t : side.tris)
        for (const Point3& p : {t.a, t.b, t.c}) {
            EXPECT_GE(p.x, -1.5f * 25.4f - 1e-3f);
            EXPECT_LE(p.x, -1.0f * 25.4f + 1e-3f);
            EXPECT_GE(p.z, 0.0f);
            EXPECT_LE(p.z, 25.4f + 1e-3f);
        }

    Collect wallsOnly;
    slicesToMesh(f, wallsOnly, false, SliceFrame::AcrossZ);
    // Without caps, a square slab gives four side walls of two triangles each.
    EXPECT_EQ(wallsOnly.tris.size(), 8u);
}

TEST(SlcToMesh, ConvertsFilesToStlAndDxfFaces) {
    // The process id in the name keeps concurrent test runs from sharing a directory.
    const fs::path dir = fs::temp_directory_path() / ("orv_slc_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string b = sampleFile();
    {
        std::ofstream(dir / "a.slc", std::ios::binary)
            .write(b.data(), static_cast<std::streamsize>(b.size()));
    }
    EXPECT_EQ(convertSliceFile(dir / "a.slc", dir / "a.stl", SliceMeshFormat::StlBinary, true,
                               SliceFrame::AcrossZ),
              StatusCode::Ok);
    std::vector<uint8_t> stl;
    auto stlRead = readFile(dir / "a.stl");
    ASSERT_TRUE(stlRead.ok()) << stlRead.status().message();
    stl = std::move(*stlRead);
    ASSERT_GE(stl.size(), 84u);
    uint32_t n;
    // Binary STL has an 80-byte header, then a triangle count, then 50 bytes per triangle.
    std::memcpy(&n, stl.data() + 80, 4);
    EXPECT_EQ(stl.size(), 84u + 50u * n);

    EXPECT_EQ(convertSliceFile(dir / "a.slc", dir / "a.dxf", SliceMeshFormat::DxfFaces, false,
                               SliceFrame::AcrossZ),
              StatusCode::Ok);
    std::vector<uint8_t> dxf;
    auto dxfRead = readFile(dir / "a.dxf");
    ASSERT_TRUE(dxfRead.ok()) << dxfRead.status().message();
    dxf = std::move(*dxfRead);
    const std::string text(dxf.begin(), dxf.end());
    // rfind with position 0 can only match at the start, so this is a starts-with check.
    EXPECT_EQ(text.rfind("0\nSECTION\n2\nENTITIES\n0\n3DFACE\n8\n1\n10\n   0.000\n20\n   "
                         "0.000\n30\n   0.000\n11\n  10.000\n",
                         0),
              0u)
        << text.substr(0, 200);
    EXPECT_TRUE(text.ends_with("0\nENDSEC\n0\nEOF\n"));

    // A damaged input writes nothing.
    { std::ofstream(dir / "bad.slc", std::ios::binary) << b.substr(0, b.size() - 3); }
    EXPECT_EQ(convertSliceFile(dir / "bad.slc", dir / "bad.stl", SliceMeshFormat::StlAscii, true,
                               SliceFrame::AcrossZ),
              StatusCode::InvalidFormat);
    EXPECT_FALSE(fs::exists(dir / "bad.stl"));
    EXPECT_EQ(convertSliceFile(dir / "none.slc", dir / "none.stl", SliceMeshFormat::StlAscii, true,
                               SliceFrame::AcrossZ),
              StatusCode::CannotOpen);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace orv
