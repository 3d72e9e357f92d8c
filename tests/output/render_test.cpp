// Render to file through the scan-line evaluator: what a pixel shows (material defaults,
// transparency, anti-aliasing, outlines), that the picture does not depend on the threads or
// the row order the file wants, and that a cancel is reported.
#include "output/render.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <set>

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

}  // namespace
}  // namespace orv
