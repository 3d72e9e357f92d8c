#include "output/dxf.h"

#include <cstdio>
#include <random>

#include "output/dxf_faces.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "solids.h"

namespace orv {
namespace {

using test::listOf;

// A DXF file as its group code / value pairs.
struct Pair {
    int code;
    std::string value;
};

std::vector<Pair> pairs(const std::string& text) {
    std::vector<Pair> out;
    std::istringstream in(text);
    std::string code, value;
    while (std::getline(in, code) && std::getline(in, value))
        out.push_back({std::stoi(code), value});
    return out;
}

// Entities by name, each with its pairs up to the next code 0.
std::vector<std::vector<Pair>> entities(const std::string& text, const std::string& name) {
    std::vector<std::vector<Pair>> out;
    auto p = pairs(text);
    for (size_t i = 0; i < p.size(); ++i) {
        if (p[i].code != 0 || p[i].value != name) continue;
        std::vector<Pair> e;
        for (size_t k = i + 1; k < p.size() && p[k].code != 0; ++k) e.push_back(p[k]);
        out.push_back(e);
    }
    return out;
}

std::string value(const std::vector<Pair>& e, int code) {
    for (const Pair& p : e)
        if (p.code == code) return p.value;
    return "<none>";
}

std::unique_ptr<FacetObject> quad(float x) {
    auto f = std::make_unique<FacetObject>();
    f->setCvs({{x, 0, 0}, {x + 1, 0, 0}, {x + 1, 1, 0}, {x, 1, 0}});
    f->faceSizes = {4};
    f->faceIndices = {0, 1, 2, 3};
    return f;
}

std::unique_ptr<CurveObject> curve(float x) {
    auto c = std::make_unique<CurveObject>();
    c->setCvs({{x, 0, 0}, {x + 1, 2, 0}, {x + 2, 0, 1}, {x + 3, 1, 0}});
    return c;
}

std::unique_ptr<SurfaceObject> patch(int rows, int columns, bool closedColumns = false) {
    auto s = std::make_unique<SurfaceObject>();
    std::vector<Point3> p;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            p.push_back({static_cast<float>(c) * 2.0f, static_cast<float>(r) * 1.5f,
                         static_cast<float>((r * 7 + c * 3) % 5) * 0.4f});
    s->setCvs(std::move(p));
    s->rows = static_cast<uint32_t>(rows);
    s->columns = static_cast<uint32_t>(columns);
    s->columnClosed = closedColumns ? 1 : 0;
    return s;
}

std::string write(Status (*writer)(const ObjectList&, std::ostream&, const MeshExportOptions&),
                  const ObjectList& list) {
    std::ostringstream out;
    EXPECT_TRUE(writer(list, out, {}).ok());
    return out.str();
}

// A quadrilateral face is two triangles fanned from its first corner; each 3DFACE repeats
// its third corner as the fourth. Every file is the ENTITIES section and nothing else.
TEST(DxfFaces, QuadFaceGivesTwoFacesWithRepeatedCorner) {
    const std::string text = write(writeDxfFaces, listOf(quad(0)));
    EXPECT_EQ(text.rfind("0\nSECTION\n2\nENTITIES\n", 0), 0u);
    EXPECT_TRUE(text.ends_with("0\nENDSEC\n0\nEOF\n"));
    auto faces = entities(text, "3DFACE");
    ASSERT_EQ(faces.size(), 2u);
    for (const auto& f : faces) {
        EXPECT_EQ(value(f, 8), "1");
        for (int axis : {10, 20, 30}) EXPECT_EQ(value(f, axis + 3), value(f, axis + 2));
    }
    // Fan from the first corner: (0, 1, 2) then (0, 2, 3).
    EXPECT_EQ(value(faces[1], 10), "   0.000");
    EXPECT_EQ(value(faces[1], 11), "   1.000");
    EXPECT_EQ(value(faces[1], 21), "   1.000");
    EXPECT_EQ(value(faces[1], 12), "   0.000");
    EXPECT_EQ(value(faces[1], 22), "   1.000");
}

// Mesh kinds print three decimals in eight columns, the curves six significant digits.
TEST(DxfFaces, CoordinatesArePrintedAsEachKindWants) {
    auto f = quad(1234.5678f);
    auto c = curve(0);
    for (Point3& p : c->cvs) p = {1234.5678f, 1234.5678f, 1234.5678f};
    ObjectList list = listOf(std::move(f), std::move(c));
    EXPECT_EQ(value(entities(write(writeDxfFaces, list), "3DFACE")[0], 10), "1234.568");
    const std::string poly = write(writeDxfPolyface, list);
    EXPECT_EQ(value(entities(poly, "VERTEX")[0], 10), "1234.568");
    const std::string curves = write(writeDxfCurves, list);
    auto v = entities(curves, "VERTEX");
    ASSERT_FALSE(v.empty());
    EXPECT_EQ(value(v[0], 10), "1234.57");
    EXPECT_EQ(value(v[0], 8), "2");
}

// Layer numbers follow the list: every exported object takes one, whether or not it writes
// anything; hidden objects and objects on a layer that is off take none.
TEST(DxfFaces, LayersFollowTheListOfExportedObjects) {
    auto hidden = curve(9);
    hidden->state = objstate::kHidden;
    auto off = curve(9);
    off->layer = 3;
    ObjectList list = listOf(curve(0), std::move(hidden), patch(4, 4), std::move(off), curve(5));
    MeshExportOptions options;
    options.layerOn[3] = false;
    std::ostringstream out;
    ASSERT_TRUE(writeDxfCurves(list, out, options).ok());
    auto polylines = entities(out.str(), "POLYLINE");
    ASSERT_EQ(polylines.size(), 2u);
    EXPECT_EQ(value(polylines[0], 8), "1");
    EXPECT_EQ(value(polylines[1], 8), "3");
    EXPECT_EQ(value(polylines[0], 70), "8");

    std::ostringstream faces;
    ASSERT_TRUE(writeDxfFaces(list, faces, options).ok());
    std::map<std::string, int> layers;
    for (const auto& f : entities(faces.str(), "3DFACE")) ++layers[value(f, 8)];
    EXPECT_EQ(layers.size(), 1u);
    EXPECT_GT(layers["2"], 0);
}

// A subtraction writes its base only, until its subtractors are shown; the operands are
// separate meshes, never combined.
TEST(DxfFaces, SubtractionWritesItsToolsOnlyWhenShown) {
    for (bool show : {false, true}) {
        SCOPED_TRACE(show);
        auto b = std::make_unique<BooleanObject>();
        b->operation = kSubtract;
        b->showSubtractors = show;
        b->children.append(quad(0));
        b->children.append(quad(5));
        b->children.append(quad(10));
        ObjectList list = listOf(std::move(b));
        EXPECT_EQ(entities(write(writeDxfFaces, list), "3DFACE").size(), show ? 6u : 2u);
        EXPECT_EQ(entities(write(writeDxfPolyface, list), "POLYLINE").size(), show ? 3u : 1u);
    }
}

// Every polyface mesh declares its counts truthfully and indexes only its own vertices: a
// reader that trusts 71/72 or follows an index past the list would read another mesh.
TEST(DxfPolyface, CountsAndIndicesStayInsideEachMesh) {
    auto bad = quad(0);
    bad->faceSizes = {4, 3, 2};
    bad->faceIndices = {0, 1, 2, 3, 0, 1, 7, 0, 1};  // a face past the CVs, a two-corner face
    ObjectList list =
        listOf(patch(5, 6), patch(4, 7, true), test::box({0, 0, 0}, {1, 2, 3}), std::move(bad));
    auto p = pairs(write(writeDxfPolyface, list));
    int meshes = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        if (p[i].code != 0 || p[i].value != "POLYLINE") continue;
        ++meshes;
        SCOPED_TRACE(meshes);
        std::vector<Pair> header;
        size_t k = i + 1;
        for (; p[k].code != 0; ++k) header.push_back(p[k]);
        EXPECT_EQ(value(header, 70), "64");
        const int vertices = std::stoi(value(header, 71)), faces = std::stoi(value(header, 72));
        int seenVertices = 0, seenFaces = 0;
        while (p[k].value == "VERTEX") {
            std::vector<Pair> v;
            for (++k; p[k].code != 0; ++k) v.push_back(p[k]);
            if (value(v, 70) == "192") {
                EXPECT_EQ(seenFaces, 0) << "vertices come before faces";
                ++seenVertices;
            } else {
                ASSERT_EQ(value(v, 70), "128");
                ++seenFaces;
                for (int code : {71, 72, 73}) {
                    const int index = std::stoi(value(v, code));
                    EXPECT_GE(index, 1);
                    EXPECT_LE(index, vertices);
                }
            }
        }
        EXPECT_EQ(p[k].value, "SEQEND");
        EXPECT_EQ(seenVertices, vertices);
        EXPECT_EQ(seenFaces, faces);
    }
    // The damaged facet object keeps its one good face: two triangles.
    EXPECT_EQ(meshes, 4);
}

// The end caps of the STL walk belong to 3DFACE files only: a polyface surface is its grid.
TEST(DxfPolyface, SurfacesAreTheirGridWithoutCaps) {
    ObjectList list = listOf(patch(4, 4));
    auto poly = entities(write(writeDxfPolyface, list), "POLYLINE");
    ASSERT_EQ(poly.size(), 1u);
    const PointGrid g = dynamic_cast<const SurfaceObject&>(list[0]).grid();
    EXPECT_EQ(std::stoi(value(poly[0], 71)), g.rows * g.columns);
    EXPECT_EQ(std::stoi(value(poly[0], 72)), 2 * (g.rows - 1) * (g.columns - 1));
    EXPECT_GT(entities(write(writeDxfFaces, list), "3DFACE").size(),
              static_cast<size_t>(2 * (g.rows - 1) * (g.columns - 1)));
}

// The quick "%8.3f" prints exactly what printf prints: halfway cases, negative zeros, wide and
// huge numbers, and a spread of ordinary floats.
TEST(DxfFaces, QuickFixedMatchesPrintf) {
    std::vector<double> values{0.0,    -0.0,      1.0625,        -1.0625,    0.0005,  -0.0004,
                               2.5e-4, 1234.5678, -1234.5678,    99999.9995, 1e9,     -3.4e38,
                               3.4e38, 1e15,      123456789.123, 0.9995,     -0.9995, 7.0};
    std::mt19937 random(7);
    std::uniform_real_distribution<float> spread(-20000.0f, 20000.0f);
    for (int k = 0; k < 20000; ++k) values.push_back(static_cast<double>(spread(random)));
    for (double v : values) {
        char expected[400], got[400];
        std::snprintf(expected, sizeof expected, "%8.3f", v);
        *appendFixed3(got, v) = 0;
        ASSERT_STREQ(got, expected) << v;
    }
}

}  // namespace
}  // namespace orv
