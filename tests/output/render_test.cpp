// Render to file through the scan-line evaluator: what a pixel shows (material defaults,
// transparency, anti-aliasing, outlines), that the picture does not depend on the threads or
// the row order the file wants, and that a cancel is reported.
#include "output/render.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numbers>
#include <set>
#include <sstream>

#include "kernel/view_axes.h"
#include "output/solids.h"

namespace orv {
namespace {

namespace fs = std::filesystem;
using test::box;
using test::listOf;

// Keeps the rows as a picture top down, whichever order the writer asked for.
class Capture final : public ImageRowWriter {
  public:
    explicit Capture(bool up = false) : up_(up) {}
    bool bottomUp() const override { return up_; }
    Status begin(int w, int h) override {
        width = w;
        height = h;
        return {};
    }
    Status row(std::span<const uint8_t> rgb) override {
        rows.emplace_back(rgb.begin(), rgb.end());
        return {};
    }
    Status end() override {
        if (up_) std::reverse(rows.begin(), rows.end());
        ended = true;
        return {};
    }
    std::array<int, 3> at(int x, int y) const {
        const auto& r = rows[static_cast<size_t>(y)];
        const size_t i = static_cast<size_t>(x) * 3;
        return {r[i], r[i + 1], r[i + 2]};
    }
    int width = 0, height = 0;
    bool ended = false;
    std::vector<std::vector<uint8_t>> rows;

  private:
    bool up_;
};

// Looking down the Z axis (+X right, +Y up): 0.8 pixels a millimetre in a 40-pixel-high
// picture at zoom 1.
// Direction numbers of kernel/view_axes.h: 1 front, 3 top.
constexpr int kFrontView = 1, kTopView = 3;

RenderCamera topCamera() {
    return {directionRotation(kTopView), 25.0f, 1.0f};
}

RenderSettings small(int w = 40, int h = 40, int aa = 1) {
    RenderSettings s;
    s.width = w;
    s.height = h;
    s.antiAliasing = aa;
    s.threads = 1;
    return s;
}

class TempDir {
  public:
    TempDir() : path_(fs::temp_directory_path() / ("orv-render-" + std::to_string(::getpid()))) {
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~TempDir() { fs::remove_all(path_); }
    const fs::path& path() const { return path_; }
    void material(const char* name, const MaterialFile& m) const {
        const std::vector<uint8_t> b = materialBytes(m);
        std::ofstream(path_ / (std::string(name) + ".mtl"), std::ios::binary)
            .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    }

  private:
    fs::path path_;
};

MaterialFile flat(std::array<int32_t, 3> diffuse, int transparency = 0) {
    MaterialFile m;
    m.ambient = {0, 0, 0};
    m.diffuse = diffuse;
    m.specular = {0, 0, 0};
    m.shininess = 0;
    m.transparency = transparency;
    return m;
}

// The evaluator's rendering mode: every interval end names a facet record with a unit
// normal and the look of the outermost object that names a material.
TEST(RenderingMode, EndsCarryNormalsAndLooks) {
    auto inner = box({-5, -5, -5}, {5, 5, 5});
    inner->materialName = "Inner";
    auto named = std::make_unique<BooleanObject>();
    named->children.append(std::move(inner));
    named->materialName = "Outer";
    auto plainInner = box({10, -5, -5}, {14, 5, 5});
    plainInner->materialName = "Own";
    auto plain = std::make_unique<BooleanObject>();
    plain->children.append(std::move(plainInner));
    ObjectList list = listOf(std::move(named), std::move(plain));

    ScanFrame frame = ScanFrame::grid(1, 0, 2, {-20, -20, -20}, {0.5f, 0.5f, 0.5f}, 80);
    SolidEvaluator geometry;
    ASSERT_TRUE(geometry.build(list, frame));
    EXPECT_TRUE(geometry.attributes().empty());
    EXPECT_TRUE(geometry.looks().empty());

    ScanOptions options;
    options.mode = ScanMode::Rendering;
    SolidEvaluator e;
    ASSERT_TRUE(e.build(list, frame, options));
    ASSERT_EQ(e.looks().size(), 2u);
    std::vector<std::string> names;
    for (const ScanLook& l : e.looks()) names.push_back(l.material);
    EXPECT_EQ(names, (std::vector<std::string>{"Outer", "Own"}));
    e.advance(40);  // y = 0
    std::set<std::string> seen;
    for (int r = e.firstRow(); r <= e.lastRow(); ++r)
        for (const ScanInterval& iv : e.intervals(r))
            for (const IntervalEnd* end : {&iv.hi, &iv.lo}) {
                ASSERT_LT(end->attributes, e.attributes().size());
                const ScanAttributes& a = e.attributes()[end->attributes];
                EXPECT_NEAR(std::sqrt(a.normal.x * a.normal.x + a.normal.y * a.normal.y +
                                      a.normal.z * a.normal.z),
                            1.0f, 1e-5f);
                // Along the run axis (model z) the box's ends are its top and bottom faces.
                EXPECT_NEAR(std::fabs(a.normal.z), 1.0f, 1e-6f);
                ASSERT_GE(a.material, 0);
                seen.insert(e.looks()[static_cast<size_t>(a.material)].material);
            }
    EXPECT_EQ(seen, (std::set<std::string>{"Outer", "Own"}));
}

TEST(Render, FaceOnBoxWithTheDefaultMaterial) {
    // Default material: diffuse 0.5 lit head-on, no highlight (threshold 1) -> 128 grey.
    ObjectList list = listOf(box({-5, -5, -5}, {5, 5, 5}));
    MaterialLibrary none({});
    for (bool up : {false, true}) {
        SCOPED_TRACE(up ? "bottom up" : "top down");
        Capture pic(up);
        ASSERT_TRUE(renderImage(list, topCamera(), small(), none, pic).ok());
        ASSERT_TRUE(pic.ended);
        ASSERT_EQ(pic.rows.size(), 40u);
        EXPECT_EQ(pic.at(20, 20), (std::array<int, 3>{128, 128, 128}));
        EXPECT_EQ(pic.at(0, 0), (std::array<int, 3>{228, 228, 228}));
        // The box spans 8 pixels about the centre.
        EXPECT_EQ(pic.at(16, 20)[0], 128);
        EXPECT_EQ(pic.at(23, 20)[0], 128);
        EXPECT_EQ(pic.at(14, 20)[0], 228);
        EXPECT_EQ(pic.at(25, 20)[0], 228);
    }
    // A box off the centre towards +Y shows in the upper half, whichever order rows go in.
    ObjectList high = listOf(box({-2, 10, -2}, {2, 14, 2}));
    for (bool up : {false, true}) {
        Capture pic(up);
        ASSERT_TRUE(renderImage(high, topCamera(), small(), none, pic).ok());
        EXPECT_EQ(pic.at(20, 10)[0], 128) << up;
        EXPECT_EQ(pic.at(20, 30)[0], 228) << up;
    }
}

TEST(Render, AntiAliasingAveragesTheRaysOfAPixel) {
    // The box edge x = 5.625 mm falls in the middle of pixel 24 (0.8 px/mm from the centre at
    // 20): with one ray the pixel is all box or all background, with 3 x 3 rays a mix.
    ObjectList list = listOf(box({-5, -5, -5}, {5.625f, 5, 5}));
    MaterialLibrary none({});
    Capture one, nine;
    ASSERT_TRUE(renderImage(list, topCamera(), small(40, 40, 1), none, one).ok());
    ASSERT_TRUE(renderImage(list, topCamera(), small(40, 40, 3), none, nine).ok());
    EXPECT_EQ(nine.at(20, 20), one.at(20, 20));  // inside: every ray the same colour
    EXPECT_EQ(nine.at(2, 2), one.at(2, 2));
    const int edge = nine.at(24, 20)[0];
    EXPECT_GT(edge, 128);
    EXPECT_LT(edge, 228);
    EXPECT_TRUE(one.at(24, 20)[0] == 128 || one.at(24, 20)[0] == 228);
}

TEST(Render, TransparentMaterialMixesWithWhatLiesBehind) {
    TempDir dir;
    dir.material("Glass", flat({0, 0, 255}, 50));
    dir.material("Red", flat({255, 0, 0}));
    auto front = box({-5, -5, 2}, {5, 5, 4});
    front->materialName = "Glass";
    auto back = box({-5, -5, -4}, {5, 5, -2});
    back->materialName = "Red";
    ObjectList list = listOf(std::move(front), std::move(back));
    MaterialLibrary lib(dir.path());
    Capture pic;
    ASSERT_TRUE(renderImage(list, topCamera(), small(), lib, pic).ok());
    EXPECT_EQ(pic.at(20, 20), (std::array<int, 3>{128, 0, 128}));

    // Opaque in front: only the front shows.
    dir.material("Glass", flat({0, 0, 255}, 0));
    MaterialLibrary opaque(dir.path());
    Capture solid;
    ASSERT_TRUE(renderImage(list, topCamera(), small(), opaque, solid).ok());
    EXPECT_EQ(solid.at(20, 20), (std::array<int, 3>{0, 0, 255}));
}

TEST(Render, BooleanMaterialColoursItsOperands) {
    TempDir dir;
    dir.material("Red", flat({255, 0, 0}));
    auto b = std::make_unique<BooleanObject>();
    b->operation = kUnion;
    b->children.append(box({-5, -5, -5}, {5, 5, 5}));
    b->materialName = "Red";
    ObjectList list = listOf(std::move(b));
    MaterialLibrary lib(dir.path());
    Capture pic;
    ASSERT_TRUE(renderImage(list, topCamera(), small(), lib, pic).ok());
    EXPECT_EQ(pic.at(20, 20), (std::array<int, 3>{255, 0, 0}));
}

TEST(Render, OutlineDrawsSilhouettesBlackOnWhite) {
    ObjectList list = listOf(box({-5, -5, -5}, {5, 5, 5}));
    MaterialLibrary none({});
    RenderSettings s = small();
    s.outline = true;
    for (bool up : {false, true}) {
        SCOPED_TRACE(up ? "bottom up" : "top down");
        Capture pic(up);
        ASSERT_TRUE(renderImage(list, topCamera(), s, none, pic).ok());
        EXPECT_EQ(pic.at(20, 20), (std::array<int, 3>{255, 255, 255}));  // flat face
        EXPECT_EQ(pic.at(2, 2), (std::array<int, 3>{255, 255, 255}));    // background
        // The silhouette: some pixel of the middle row near each side edge is black.
        auto blackNear = [&](int x0, int x1) {
            for (int x = x0; x <= x1; ++x)
                if (pic.at(x, 20)[0] == 0) return true;
            return false;
        };
        EXPECT_TRUE(blackNear(14, 17));
        EXPECT_TRUE(blackNear(22, 25));
    }
}

// A closed house shape seen from above: its roof's two faces rise at `pitch` degrees to a
// ridge along Y at x = 0.
std::unique_ptr<FacetObject> roof(float pitchDegrees) {
    const float h = 8.0f * std::tan(pitchDegrees * std::numbers::pi_v<float> / 180.0f);
    auto f = std::make_unique<FacetObject>();
    f->setCvs({{-8, -8, -5},
               {8, -8, -5},
               {8, 8, -5},
               {-8, 8, -5},
               {-8, -8, 0},
               {8, -8, 0},
               {8, 8, 0},
               {-8, 8, 0},
               {0, -8, h},
               {0, 8, h}});
    f->faceSizes = {4, 4, 4, 5, 5, 4, 4};
    f->faceIndices = {0, 3, 2, 1, 0, 4, 7, 3, 1, 2, 6, 5, 0, 1, 5,
                      8, 4, 3, 7, 9, 6, 2, 4, 8, 9, 7, 5, 6, 9, 8};
    return f;
}

TEST(Render, OutlineDrawsCreasesSharperThanTheSensitivity) {
    // Sensitivity 10: a crease shows when 1 - cos(angle between the slopes) > 0.1, about 26
    // degrees. The roof's faces meet at twice the pitch.
    struct Case {
        float pitch;
        bool drawn;
    } cases[] = {{10.0f, false}, {12.0f, false}, {14.5f, true}, {20.0f, true}};
    MaterialLibrary none({});
    RenderSettings s = small();
    s.outline = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pitch);
        ObjectList list = listOf(roof(c.pitch));
        Capture pic;
        ASSERT_TRUE(renderImage(list, topCamera(), s, none, pic).ok());
        bool ridge = false;
        for (int x = 18; x <= 22; ++x) ridge |= pic.at(x, 20)[0] == 0;
        EXPECT_EQ(ridge, c.drawn);
        EXPECT_EQ(pic.at(16, 20)[0], 255);  // on a face
        EXPECT_EQ(pic.at(24, 20)[0], 255);
    }
}

TEST(Render, SameRowsForAnyThreadCount) {
    ObjectList list = listOf(test::sphere({0, 0, 0}, 8.0f), box({2, 2, -3}, {12, 9, 3}));
    MaterialLibrary none({});
    const RenderCamera turned{
        rotateScreen(rotateScreen(directionRotation(kFrontView), 0, 0.4f), 1, 0.6f), 25.0f, 1.3f};
    for (bool outline : {false, true}) {
        SCOPED_TRACE(outline ? "outline" : "shaded");
        RenderSettings s = small(64, 48, 2);
        s.outline = outline;
        Capture reference;
        ASSERT_TRUE(renderImage(list, turned, s, none, reference).ok());
        for (int threads : {2, 3}) {
            s.threads = threads;
            Capture pic;
            ASSERT_TRUE(renderImage(list, turned, s, none, pic).ok());
            EXPECT_EQ(pic.rows, reference.rows) << threads << " threads";
        }
    }
}

TEST(Render, CancelAndBadSettingsAreReported) {
    ObjectList list = listOf(box({-5, -5, -5}, {5, 5, 5}));
    MaterialLibrary none({});
    struct Stop final : Progress {
        int calls = 0;
        bool update(double) override { return ++calls < 5; }
    } stop;
    Capture pic;
    EXPECT_TRUE(renderImage(list, topCamera(), small(), none, pic, &stop).isCancelled());
    EXPECT_FALSE(pic.ended);

    struct Case {
        int w, h, aa, sensitivity;
    } bad[] = {{0, 10, 1, 10},  {10, 10001, 1, 10}, {10, 10, 4, 10},
               {10, 10, 0, 10}, {10, 10, 1, 0},     {10, 10, 1, 101}};
    for (const Case& c : bad) {
        SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h << " aa " << c.aa);
        RenderSettings s = small(c.w, c.h, c.aa);
        s.outlineSensitivity = c.sensitivity;
        Capture none2;
        EXPECT_EQ(renderImage(list, topCamera(), s, none, none2).code(), StatusCode::BadArgument);
        EXPECT_TRUE(none2.rows.empty());
    }
}

TEST(Render, EmptyDesignGivesTheBackground) {
    ObjectList list;
    MaterialLibrary none({});
    RenderSettings s = small(5, 3);
    s.background = {1, 2, 3};
    Capture pic;
    ASSERT_TRUE(renderImage(list, topCamera(), s, none, pic).ok());
    ASSERT_EQ(pic.rows.size(), 3u);
    EXPECT_EQ(pic.at(4, 2), (std::array<int, 3>{1, 2, 3}));
}

// ---- smooth shading, texture coordinates and the background image ----

// Grey levels of row `y` where the picture is not the background `back`.
std::vector<int> objectLevels(const Capture& pic, int y, int back) {
    std::vector<int> out;
    for (int x = 0; x < pic.width; ++x)
        if (pic.at(x, y)[0] != back) out.push_back(pic.at(x, y)[0]);
    return out;
}

size_t distinct(const std::vector<int>& v) {
    return std::set<int>(v.begin(), v.end()).size();
}

// A 24-bit BMP of `w` x `h` pixels, colour(x, y) with y counted from the top.
template <class F>
std::vector<uint8_t> bmpOf(int w, int h, F colour) {
    std::vector<uint8_t> f = bmpHeader(w, h, 0);
    for (int y = h - 1; y >= 0; --y) {
        size_t n = 0;
        for (int x = 0; x < w; ++x) {
            const std::array<uint8_t, 3> c = colour(x, y);
            f.insert(f.end(), {c[2], c[1], c[0]});
            n += 3;
        }
        f.resize(f.size() + (bmpStride(w) - n), 0);
    }
    return f;
}

// Shading follows the surface, not the facets that sample it: coarse facets (a six-CV tube
// at resolution 1, a sphere of 8 x 12 facets) lit head-on show a few flat bands when each
// facet takes its plane's normal, and a run of grey levels rising to the middle when the
// normal is the surface's own (or, for a smooth-shaded facet object, the mean of its faces').
TEST(RenderShading, CurvedSurfacesShadeSmoothly) {
    MaterialLibrary none({});
    auto coarseTube = [] {
        auto t = test::tube(8.0f, -8.0f, 8.0f, 6);
        t->rowResolution = t->columnResolution = 1;
        return t;
    };
    auto sphere = [](bool flatShaded) {
        auto f = test::sphere({0, 0, 0}, 9.0f, 8, 12);
        f->flatShaded = flatShaded;
        return f;
    };
    struct Case {
        const char* name;
        std::function<std::unique_ptr<ModelObject>()> make;
        int view;
        bool smooth;
    } cases[] = {
        {"tube surface", coarseTube, kFrontView, true},
        {"smooth-shaded facet sphere", [&] { return sphere(false); }, kTopView, true},
        {"flat-shaded facet sphere", [&] { return sphere(true); }, kTopView, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ObjectList list = listOf(c.make());
        Capture pic;
        const RenderCamera camera{directionRotation(c.view), 25.0f, 1.0f};
        ASSERT_TRUE(renderImage(list, camera, small(80, 80), none, pic).ok());
        const std::vector<int> row = objectLevels(pic, 40, 228);
        ASSERT_GT(row.size(), 20u);
        if (!c.smooth) {
            EXPECT_LE(distinct(row), 6u);
            continue;
        }
        EXPECT_GE(distinct(row), 10u);
        // Brightest where the surface faces the light, darker towards either silhouette.
        const size_t mid = row.size() / 2;
        for (size_t i = 1; i + 1 < mid; ++i) {
            EXPECT_LE(row[i - 1], row[i] + 1) << i;
            EXPECT_LE(row[row.size() - i], row[row.size() - i - 1] + 1) << i;
        }
        // Head-on the default material is 0.5 grey: 128.
        EXPECT_NEAR(row[mid], 128, 2);
    }
}

// The normals the evaluator hands the renderer: unit length, and close to the exact
// sphere's normal wherever a scan line meets it (a flat facet of 8 x 12 is up to 15 degrees
// off).
TEST(RenderShading, SampledNormalsFollowTheSurface) {
    auto f = test::sphere({0, 0, 0}, 9.0f, 8, 12);
    f->flatShaded = false;
    ObjectList list = listOf(std::move(f));
    ScanFrame frame = ScanFrame::grid(1, 0, 2, {-10, -10, -10}, {0.25f, 0.25f, 0.25f}, 80);
    ScanOptions options;
    options.mode = ScanMode::Rendering;
    SolidEvaluator e;
    ASSERT_TRUE(e.build(list, frame, options));
    double worst = 0.0, worstFlat = 0.0;
    for (int slice = 4; slice < 76; slice += 3) {
        e.advance(slice);
        for (int r = e.firstRow(); r <= e.lastRow(); ++r)
            for (const ScanInterval& iv : e.intervals(r)) {
                const ScanAttributes& a = e.attributes()[iv.hi.attributes];
                const Point3 model =
                    frame.toModel({slice + kScanSample, r + kScanSample, iv.hi.run});
                const Point3 exact = normalize(model);
                const SurfaceSample got = a.sample(slice + kScanSample, r + kScanSample);
                EXPECT_NEAR(length(got.normal), 1.0f, 1e-4f);
                worst = std::max(worst, double{1.0f - std::fabs(dot(got.normal, exact))});
                worstFlat = std::max(worstFlat, double{1.0f - std::fabs(dot(a.normal, exact))});
            }
    }
    // Within 6 degrees against beyond 10: the interpolated normal is far closer than the
    // facet's (what remains is the mean's lean towards the larger faces around a vertex).
    EXPECT_LT(worst, 1.0 - std::cos(6.0 * std::numbers::pi / 180.0));
    EXPECT_GT(worstFlat, 1.0 - std::cos(10.0 * std::numbers::pi / 180.0));
}

// Mapping mode 0 lays a texture by the surface's own parameters: a red and blue checker
// over a tube seen from the side shows both colours (every point at (0, 0) would show one
// blend of them everywhere).
TEST(RenderShading, ModeZeroMapsTheSurfaceParameters) {
    TempDir dir;
    fs::create_directories(dir.path() / kTextureMapFolder);
    const std::vector<uint8_t> checker = bmpOf(16, 16, [](int x, int y) {
        return ((x / 8) + (y / 8)) % 2 ? std::array<uint8_t, 3>{0, 0, 255}
                                       : std::array<uint8_t, 3>{255, 0, 0};
    });
    std::ofstream(dir.path() / kTextureMapFolder / "checker.bmp", std::ios::binary)
        .write(reinterpret_cast<const char*>(checker.data()),
               static_cast<std::streamsize>(checker.size()));
    MaterialFile m = flat({0, 0, 0});
    m.maps[kTextureMap] = "checker";
    dir.material("Checker", m);

    auto tube = test::tube(8.0f, -8.0f, 8.0f);
    tube->materialName = "Checker";
    tube->mappingMode = 0;
    ObjectList list = listOf(std::move(tube));
    MaterialLibrary lib(dir.path());
    Capture pic;
    const RenderCamera front{directionRotation(kFrontView), 25.0f, 1.0f};
    ASSERT_TRUE(renderImage(list, front, small(80, 80), lib, pic).ok());
    int red = 0, blue = 0, object = 0;
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 80; ++x) {
            const auto c = pic.at(x, y);
            if (c == std::array<int, 3>{228, 228, 228}) continue;
            ++object;
            if (c[0] > 2 * c[2] + 20) ++red;
            if (c[2] > 2 * c[0] + 20) ++blue;
        }
    ASSERT_GT(object, 300);
    EXPECT_GT(red, object / 5);
    EXPECT_GT(blue, object / 5);
}

// The views' background image fills the picture where no object is, stretched as the views
// stretch it, the same way up whichever row order the file wants; a transparent object shows
// it through, an opaque one hides it.
TEST(RenderShading, BackgroundImageShowsBehindTheDesign) {
    TempDir dir;
    dir.material("Glass", flat({0, 0, 0}, 50));
    // Top half red, bottom half blue, a green left column: 4 x 4 pixels.
    auto image = std::make_shared<RgbImage>();
    image->width = 4;
    image->height = 4;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            const uint8_t r = y < 2 && x > 0 ? 255 : 0, g = x == 0 ? 255 : 0,
                          b = y >= 2 && x > 0 ? 255 : 0;
            image->rgb.insert(image->rgb.end(), {r, g, b});
        }
    auto glass = box({8, 8, -2}, {12, 12, 2});
    glass->materialName = "Glass";
    ObjectList list = listOf(box({-2, -2, -2}, {2, 2, 2}), std::move(glass));
    MaterialLibrary lib(dir.path());
    for (bool up : {false, true}) {
        SCOPED_TRACE(up ? "bottom up" : "top down");
        RenderSettings s = small(40, 40);
        s.backgroundImage = image;
        Capture pic(up);
        ASSERT_TRUE(renderImage(list, topCamera(), s, lib, pic).ok());
        EXPECT_EQ(pic.at(30, 0), (std::array<int, 3>{255, 0, 0}));
        EXPECT_EQ(pic.at(30, 39), (std::array<int, 3>{0, 0, 255}));
        EXPECT_EQ(pic.at(0, 0), (std::array<int, 3>{0, 255, 0}));
        // Between the halves the image is blended, not cut.
        const auto mid = pic.at(30, 20);
        EXPECT_GT(mid[0], 60);
        EXPECT_GT(mid[2], 60);
        EXPECT_EQ(pic.at(20, 20), (std::array<int, 3>{128, 128, 128}));  // the opaque box
        // Half-transparent black glass over the image's red half: half of red.
        EXPECT_EQ(pic.at(28, 12), (std::array<int, 3>{128, 0, 0}));
    }
    // Without the image, the colour as before.
    Capture plain;
    ASSERT_TRUE(renderImage(list, topCamera(), small(40, 40), lib, plain).ok());
    EXPECT_EQ(plain.at(30, 0), (std::array<int, 3>{228, 228, 228}));
}

// The chooser's preview: a round ball in the middle of a white 100 x 100 picture, shaded
// smoothly from its lit middle.
TEST(RenderShading, MaterialPreviewIsASmoothBall) {
    MaterialLibrary none({});
    std::ostringstream out;
    ASSERT_TRUE(renderMaterialPreview("Nothing", none, out).ok());
    const std::string bytes = out.str();
    auto image = readBmp(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    ASSERT_TRUE(image.ok());
    ASSERT_EQ(image->width, 100);
    ASSERT_EQ(image->height, 100);
    int area = 0, left = 100, right = -1, top = 100, bottom = -1;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) {
            const uint8_t* p = &image->rgb[static_cast<size_t>(y * 100 + x) * 3];
            if (p[0] == 255 && p[1] == 255 && p[2] == 255) continue;
            ++area;
            left = std::min(left, x), right = std::max(right, x);
            top = std::min(top, y), bottom = std::max(bottom, y);
        }
    const double w = right - left + 1, h = bottom - top + 1;
    EXPECT_NEAR(w, 85.0, 8.0);
    EXPECT_NEAR(h / w, 1.0, 0.08);
    // A disc fills pi / 4 of its box.
    EXPECT_NEAR(area / (w * h), std::numbers::pi / 4.0, 0.04);
    std::vector<int> row;
    for (int x = left; x <= right; ++x)
        row.push_back(image->rgb[static_cast<size_t>(50 * 100 + x) * 3]);
    EXPECT_GE(distinct(row), 25u);
}

}  // namespace
}  // namespace orv
