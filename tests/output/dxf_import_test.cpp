/*
 * Tests the DXF reader by feeding it hand-built group code/value text and checking the objects it
 * returns. One helper wraps a string as bytes for readDxf. Another builds a single 3DFACE whose
 * fourth corner takes the caller's x, so 1 repeats the third corner and 0 makes a real
 * quadrilateral. The tests cover faces grouped by layer, curve entities, and polyface files
 * written by writeDxfPolyface and read back. Malformed input must fail with InvalidFormat or come
 * back with the damaged flag set.
 */
#include "output/dxf_import.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "model/objects.h"
#include "output/dxf.h"
#include "solids.h"

namespace orv {
namespace {

Result<Imported> read(const std::string& text) {
    return readDxf(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

// Corners are (0,0,0), (1,0,0), (1,1,0) and (x3,1,0); every value sits on its own line after its
// group code.
std::string face(const char* layer, float x3) {
    std::ostringstream s;
    s << "0\n3DFACE\n8\n"
      << layer << "\n10\n0\n20\n0\n30\n0\n11\n1\n21\n0\n31\n0\n12\n1\n22\n1\n32\n0\n"
      << "13\n"
      << x3 << "\n23\n1\n33\n0\n";
    return s.str();
}

const std::string kEnd = "0\nEOF\n";

// A fourth corner equal to the third gives one triangle; layers make separate meshes, and
// faces on one layer share their welded corners.
TEST(DxfImport, FacesByLayer) {
    // Layer A gets a triangle, then a quad split into two triangles; welding the corners (0,0),
    // (1,0), (1,1) and (0,1) leaves four CVs for three faces.
    auto r = read(face("A", 1) + face("A", 0) + face("B", 1) + kEnd);
    ASSERT_TRUE(r.ok()) << r.status().message();
    ASSERT_EQ(r->objects.size(), 2u);
    auto& a = dynamic_cast<const FacetObject&>(r->objects[0]);
    auto& b = dynamic_cast<const FacetObject&>(r->objects[1]);
    EXPECT_EQ(a.faceCount(), 3u);  // one, then two
    EXPECT_EQ(a.cvs.size(), 4u);
    EXPECT_EQ(b.faceCount(), 1u);
    EXPECT_EQ(a.mappingMode, 1);
}

// Lines, circles, arcs and polylines become the curves they describe.
TEST(DxfImport, CurvesFromLinesCirclesArcsAndPolylines) {
    const std::string text =
        "0\nSECTION\n2\nENTITIES\n"
        "0\nLINE\n8\n0\n10\n1\n20\n2\n30\n3\n11\n4\n21\n5\n31\n6\n"
        "0\nCIRCLE\n8\n0\n10\n5\n20\n5\n30\n2\n40\n10\n"
        "0\nARC\n8\n0\n10\n0\n20\n0\n30\n0\n40\n2\n50\n350\n51\n10\n"
        "0\nPOLYLINE\n8\n0\n66\n1\n70\n1\n"
        "0\nVERTEX\n10\n0\n20\n0\n30\n0\n0\nVERTEX\n10\n0\n20\n0\n30\n0.000001\n"
        "0\nVERTEX\n10\n1\n20\n0\n30\n0\n0\nVERTEX\n10\n1\n20\n1\n30\n0\n"
        "0\nVERTEX\n10\n0\n20\n0\n30\n0\n0\nSEQEND\n"
        "0\nENDSEC\n0\nEOF\n";
    auto r = read(text);
    ASSERT_TRUE(r.ok()) << r.status().message();
    ASSERT_EQ(r->objects.size(), 4u);
    auto curve = [&](size_t i) -> const CurveObject& {
        return dynamic_cast<const CurveObject&>(r->objects[i]);
    };
    EXPECT_EQ(curve(0).cvs, (std::vector<Point3>{{1, 2, 3}, {4, 5, 6}}));
    EXPECT_TRUE(curve(0).hideCv);

    const CurveObject& circle = curve(1);
    EXPECT_NE(circle.closed, 0u);
    ASSERT_EQ(circle.cvs.size(), 8u);
    for (const Point3& p : circle.cvs) {
        EXPECT_NEAR(std::hypot(p.x - 5, p.y - 5), 30 / (2 + std::sqrt(0.5)), 1e-4);
        EXPECT_EQ(p.z, 2);
    }

    // The start angle 350 reads back as -10 degrees at the first CV, so the arc runs across zero
    // rather than backwards through 340 degrees.
    const CurveObject& arc = curve(2);  // 350 to 10 degrees: 20 degrees, 4 segments
    EXPECT_EQ(arc.closed, 0u);
    ASSERT_EQ(arc.cvs.size(), 5u);
    EXPECT_NEAR(std::atan2(arc.cvs.front().y, arc.cvs.front().x) * 180 / M_PI, -10, 1e-3);
    EXPECT_NEAR(std::atan2(arc.cvs.back().y, arc.cvs.back().x) * 180 / M_PI, 10, 1e-3);

    // The second vertex differs from the first by 0.000001 in z and counts as repeated; the last
    // equals the first and becomes the closed flag.
    const CurveObject& square = curve(3);  // repeated point dropped, closing point dropped
    EXPECT_NE(square.closed, 0u);
    EXPECT_EQ(square.cvs.size(), 3u);
}

// Our polyface file read back gives the same triangles; a face naming a vertex its polyline
// does not have is skipped and reported, never followed.
TEST(DxfImport, PolyfaceMeshes) {
    ObjectList list = test::listOf(test::box({0, 0, 0}, {1, 2, 3}), test::sphere({5, 5, 5}, 2));
    std::ostringstream out;
    ASSERT_TRUE(writeDxfPolyface(list, out).ok());
    auto r = read(out.str());
    ASSERT_TRUE(r.ok());
    EXPECT_FALSE(r->damaged);
    ASSERT_EQ(r->objects.size(), 2u);
    // A box is 12 triangles on its 8 welded corners.
    EXPECT_EQ(dynamic_cast<const FacetObject&>(r->objects[0]).faceCount(), 12u);
    EXPECT_EQ(dynamic_cast<const FacetObject&>(r->objects[0]).cvs.size(), 8u);

    // The header declares three vertices and two faces. The face with 72 = -2 is still kept, so
    // the sign alone does not reject it. The face naming vertex 2147483647 is dropped and sets
    // damaged.
    const std::string lying =
        "0\nPOLYLINE\n8\nL\n70\n64\n71\n3\n72\n2\n"
        "0\nVERTEX\n10\n0\n20\n0\n30\n0\n70\n192\n0\nVERTEX\n10\n1\n20\n0\n30\n0\n70\n192\n"
        "0\nVERTEX\n10\n0\n20\n1\n30\n0\n70\n192\n"
        "0\nVERTEX\n70\n128\n71\n1\n72\n-2\n73\n3\n"
        "0\nVERTEX\n70\n128\n71\n1\n72\n2\n73\n2147483647\n"
        "0\nSEQEND\n0\nEOF\n";
    auto l = read(lying);
    ASSERT_TRUE(l.ok());
    EXPECT_TRUE(l->damaged);
    EXPECT_EQ(dynamic_cast<const FacetObject&>(l->objects[0]).faceCount(), 1u);
}

// Hostile files end quickly with a clear refusal or the readable part.
TEST(DxfImport, BadFiles) {
    // ok says whether reading succeeds; damaged says whether the readable part is returned
    // flagged.
    struct Case {
        const char* name;
        std::string text;
        bool ok;
        bool damaged;
    } cases[] = {
        {"empty", "", false, false},
        {"garbage", "this is\nnot a dxf\n", false, false},
        {"huge numbers", "0\nLINE\n10\n1e999\n20\n0\n30\n0\n11\n1\n21\n1\n31\n1\n0\nEOF\n", false,
         false},
        {"absurd arc angles", "0\nARC\n40\n1\n50\n1e300\n51\n-1e300\n0\nEOF\n", false, false},
        {"far arc angles", "0\nARC\n40\n1\n50\n1e20\n51\n-3e20\n0\nEOF\n", true, false},
        {"negative radius", "0\nCIRCLE\n40\n-5\n0\nEOF\n", false, false},
        {"truncated in a face", face("A", 0).substr(0, 40), false, false},
        {"truncated after a face", face("A", 0) + "0\nLINE\n10\n", true, true},
        {"cut in a code", face("A", 0) + "0\nLINE\n1x\n", true, true},
        {"long value", "0\nLINE\n8\n" + std::string(100000, 'L') + "\n0\nEOF\n", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = read(c.text);
        ASSERT_EQ(r.ok(), c.ok) << (r.ok() ? "" : r.status().message());
        if (r.ok()) {
            EXPECT_EQ(r->damaged, c.damaged);
        } else {
            EXPECT_EQ(r.status().code(), StatusCode::InvalidFormat);
        }
    }
}

}  // namespace
}  // namespace orv
