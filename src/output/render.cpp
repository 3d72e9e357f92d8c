/*
 * Renders the scene into an image one picture row at a time. A solid evaluator is built in a scan
 * frame whose slices run along picture rows, rows along columns and runs along depth. Each worker
 * thread advances its own evaluator through the a supersampled slices of one picture row. It
 * either shades the first surface each ray meets (transparency, bump, texture, reflection and
 * shiny maps) or, in outline drawing, marks where the first-surface depth creases. Each a×a block
 * of samples is averaged into one byte per channel, and finished rows go to the writer in picture
 * order. The dialog fields, their validation, size presets and a small material preview ball
 * rendered to a BMP share the same settings.
 */
#include "output/render.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <numbers>

#include "base/ui_strings.h"
#include "kernel/view_axes.h"
#include "model/object_list.h"
#include "model/objects.h"
#include "output/slice_order.h"

namespace orv {

namespace {

constexpr int kRenderingText = 10124;
constexpr int kOutlineText = 10125;
// Nothing met by a pixel's ray, in the outline's depth map.
constexpr double kNoDepth = -1e20;
// How many surfaces a ray looks through behind transparent ones.
constexpr int kMaxTransparentLayers = 16;

using Rgb = std::array<float, 3>;

// Three integers joined by commas, the same "R,G,B" text setBackground reads back.
std::string sizeText(const std::array<int, 3>& c) {
    return std::to_string(c[0]) + "," + std::to_string(c[1]) + "," + std::to_string(c[2]);
}

// "R,G,B" with each part 0..255.
Status setBackground(RenderSettings& s, std::string_view t) {
    std::array<int, 3> c{};
    size_t at = 0;
    for (int k = 0; k < 3; ++k) {
        // The first two parts end at a comma and the third runs to the end of the text, so any
        // extra comma ends up inside the third part handed to parseInteger.
        const size_t comma = k < 2 ? t.find(',', at) : t.size();
        if (comma == std::string_view::npos) return refused(msg::kNotRgb, {std::string(t)});
        const auto v = parseInteger(t.substr(at, comma - at));
        if (!v || *v < 0 || *v > 255) return refused(msg::kNotRgb, {std::string(t)});
        c[static_cast<size_t>(k)] = *v;
        at = comma + 1;
    }
    // The colour is stored only once all three parts have parsed and lie in range, so a refused
    // text leaves the previous background in place.
    s.background = c;
    return {};
}

Status setAntiAliasing(RenderSettings& s, std::string_view t) {
    const auto v = parseInteger(t);
    // The same range 1..3 that validate checks and that the field's choice list offers.
    if (!v || *v < 1 || *v > 3) return refused(msg::kAntiAliasing, {"\"" + std::string(t) + "\""});
    s.antiAliasing = *v;
    return {};
}

}  // namespace

const std::vector<DialogField<RenderSettings>>& RenderSettings::fields() {
    using S = RenderSettings;
    // Built once, on the first call, and shared by every later caller.
    static const auto list = [] {
        std::vector<DialogField<S>> f;
        f.push_back({"Image File",
                     {},
                     [](S& s, std::string_view t) -> Status {
                         if (t.size() > 250)
                             return refused(msg::kTooLong,
                                            {Status::textDetail(msg::kNounImageFileName), "250"});
                         s.fileName = std::string(t);
                         return {};
                     },
                     [](const S& s) { return s.fileName; }});
        f.push_back(integerField("Width", &S::width));
        f.push_back(integerField("Height", &S::height));
        f.push_back(
            {"Background", {}, setBackground, [](const S& s) { return sizeText(s.background); }});
        f.push_back({"Anti-aliasing", {}, setAntiAliasing, [](const S& s) {
                         return std::to_string(s.antiAliasing);
                     }});
        // Anti-aliasing is picked from a list whose entries match the range setAntiAliasing
        // accepts.
        f.back().choices = {"1", "2", "3"};
        f.push_back(checkField("Outline drawing", &S::outline));
        f.push_back(integerField("Outline sensitivity", &S::outlineSensitivity));
        return withDefaults(std::move(f));
    }();
    return list;
}

Status validate(const RenderSettings& s) {
    if (s.width < 1 || s.width > kMaxRenderSize || s.height < 1 || s.height > kMaxRenderSize)
        return refused(msg::kRenderSize, {std::to_string(s.width), std::to_string(s.height)});
    if (s.antiAliasing < 1 || s.antiAliasing > 3)
        return refused(msg::kAntiAliasing, {std::to_string(s.antiAliasing)});
    if (s.outlineSensitivity < 1 || s.outlineSensitivity > 100)
        return refused(msg::kRangeGiven, {Status::textDetail(msg::kNounOutlineSensitivity), "1",
                                          "100", std::to_string(s.outlineSensitivity)});
    // Each background part must lie in 0..255, the range setBackground also enforces.
    for (int c : s.background)
        if (c < 0 || c > 255) return refused(msg::kBackgroundParts);
    return {};
}

const std::vector<std::array<int, 2>>& renderSizePresets() {
    static const std::vector<std::array<int, 2>> presets = {
        {100, 100}, {320, 240}, {640, 480}, {800, 600}, {1024, 768}, {1280, 1024}, {1600, 1200}};
    return presets;
}

int32_t renderPixelsPerMetre(const RenderCamera& camera, int height) {
    // Pixels per metre for the image header, e.g. zoom 1 and height 100 give 1 × 100 × 20 = 2000.
    return static_cast<int32_t>(std::lround(double{camera.zoom} * height * 20.0));
}

namespace {

float dot3(const Point3& a, const Point3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Everything the shading of one pixel reads; shared read-only by every thread.
struct Shader {
    ScanFrame frame;
    Matrix4 eyeToModel;
    Rgb background{};
    // Indexed by the material number in ScanAttributes, in the order the evaluator lists its
    // looks.
    std::vector<const Material*> looks;  // by look index; null for the defaults
    // Reserved before any pointer into it is taken (see renderImage), so push_back never moves an
    // element that looks points at.
    std::vector<Material> plain;         // the materials without maps, when maps are off
    std::vector<ScanLook> lookInfo;
    Material defaults;
    Point3 eyePoint;  // where reflections are seen from, in eye coordinates

    // The eye point of a frame position.
    Point3 eyeOf(float slice, float row, float run) const {
        // Inverts the frame mapping c = p[axis] × scale + offset for each coordinate; with axis
        // {1, 0, 2} the slice gives eye Y, the row eye X and the run eye Z.
        const float c[3] = {slice, row, run};
        Point3 p;
        for (int k = 0; k < 3; ++k) p[frame.axis[k]] = (c[k] - frame.offset[k]) / frame.scale[k];
        return p;
    }

    // Mode 0 (and any other) takes the surface's own texture coordinates, as given.
    static void textureCoordinates(const ScanLook& look, const Point3& model, float& u, float& v) {
        // Modes 1 to 3 project the model point through the mapping matrix; any other mode leaves
        // the surface's own u, v untouched.
        if (look.mappingMode < 1 || look.mappingMode > 3) return;
        u = v = 0.0f;
        const Point3 p = transformPoint(model, look.mappingMatrix);
        if (look.mappingMode == 1) {
            // Planar mapping: x and y in -1..1 become u and v in 0..1.
            u = (p.x + 1.0f) * 0.5f;
            v = (p.y + 1.0f) * 0.5f;
            return;
        }
        const float r2 = p.x * p.x + p.y * p.y;
        // Close to the projection axis the angle is undefined, so u stays 0.
        if (r2 >= 0.00001f) {
            u = std::acos(std::clamp(p.x / std::sqrt(r2), -1.0f, 1.0f)) /
                (2.0f * std::numbers::pi_v<float>);
            // acos only covers half a turn, so the lower half is mirrored: p = (0, -1) gives
            // acos(0)/2π = 0.25, then u = 0.75.
            if (p.y < 0.0f) u = 1.0f - u;
        }
        if (look.mappingMode == 2) {
            v = (p.z + 1.0f) * 0.5f;
        } else {
            // Spherical mapping: v follows latitude, asin/π + 0.5, so 0 at the lower pole, 0.5 at
            // the equator and 1 at the upper pole; a point at the centre takes 0.5.
            const float len = std::sqrt(r2 + p.z * p.z);
            v = len > 0.0f
                    ? std::asin(std::clamp(p.z / len, -1.0f, 1.0f)) / std::numbers::pi_v<float> +
                          0.5f
                    : 0.5f;
        }
    }

    // The colour of the ray of (slice, row) through intervals list[i...]; slice and row are
    // where the evaluator samples, in frame coordinates.
    Rgb shade(std::span<const ScanInterval> list, size_t i, std::span<const ScanAttributes> attrs,
              float slice, float row, int layer, const Rgb& back) const {
        while (i < list.size() && list[i].length() < kThinInterval) ++i;
        // Thin intervals are skipped. A ray past its last interval, or past kMaxTransparentLayers
        // nested transparent surfaces, shows the colour passed in as back, which also bounds the
        // recursion below.
        if (i >= list.size() || layer > kMaxTransparentLayers) return back;
        // The interval's hi end is the surface this ray meets. An attributes index outside the
        // list leaves default-constructed attributes.
        const IntervalEnd& end = list[i].hi;
        ScanAttributes at;
        if (end.attributes < attrs.size()) at = attrs[end.attributes];
        const SurfaceSample surface = at.sample(slice, row);
        Point3 n = surface.normal;
        // Normals are turned to face the viewer (+Z) so lighting and reflection work with either
        // orientation of the surface.
        if (n.z < 0.0f) n = {-n.x, -n.y, -n.z};
        // A material index out of range, or one whose pointer is null, falls back to the default
        // material.
        const Material& m = at.material >= 0 && static_cast<size_t>(at.material) < looks.size() &&
                                    looks[static_cast<size_t>(at.material)]
                                ? *looks[static_cast<size_t>(at.material)]
                                : defaults;
        float tau = m.transparency;
        const Rgb behind =
            tau > 0.0f ? shade(list, i + 1, attrs, slice, row, layer + 1, back) : Rgb{};

        const Point3 eye = eyeOf(slice, row, end.run);
        float u = surface.u, v = surface.v;
        // For mapped looks the eye point is taken back to model coordinates and u, v are
        // recomputed from the look's mapping mode.
        if (at.material >= 0 && static_cast<size_t>(at.material) < lookInfo.size())
            textureCoordinates(lookInfo[static_cast<size_t>(at.material)],
                               transformPoint(eye, eyeToModel), u, v);

        if (const RgbImage* bump = m.maps[kBumpMap].get()) {
            // u and v wrap into [0, 1) before scaling to bump pixels, e.g. u = 1.25 on a 64-wide
            // map gives fx = 16.
            const float fx = (u - std::floor(u)) * static_cast<float>(bump->width);
            const float fy = (v - std::floor(v)) * static_cast<float>(bump->height);
            const int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
            const float tx = fx - static_cast<float>(x0), ty = fy - static_cast<float>(y0);
            auto grad = [&](int x, int y, float& gu, float& gv) {
                // Central differences of intensity at the four texels around the point, then
                // blended bilinearly with tx, ty below.
                gu = bump->intensity(x + 1, y) - bump->intensity(x - 1, y);
                gv = bump->intensity(x, y + 1) - bump->intensity(x, y - 1);
            };
            float g[4][2];
            grad(x0, y0, g[0][0], g[0][1]);
            grad(x0 + 1, y0, g[1][0], g[1][1]);
            grad(x0, y0 + 1, g[2][0], g[2][1]);
            grad(x0 + 1, y0 + 1, g[3][0], g[3][1]);
            float gr[2];
            for (int k = 0; k < 2; ++k)
                gr[k] = (g[0][k] * (1 - tx) + g[1][k] * tx) * (1 - ty) +
                        (g[2][k] * (1 - tx) + g[3][k] * tx) * ty;
            // The surface's own parameter directions are not carried: two tangents
            // perpendicular to N stand in for them.
            const Point3 up = std::fabs(n.y) < 0.9f ? Point3{0, 1, 0} : Point3{1, 0, 0};
            const Point3 tu = normalize(cross(up, n));
            const Point3 tv = cross(n, tu);
            // The normal is tilted along the two tangents by the bump gradient, then turned to
            // face the viewer again.
            n = normalize(cross(tu + n * gr[0], tv + n * gr[1]));
            if (n.z < 0.0f) n = {-n.x, -n.y, -n.z};
        }

        const float nl = n.z;  // the light shines along the view: L = (0, 0, 1)
        const float d = std::min(1.0f, std::max(0.0f, nl));
        // With L along the view, c = 2nz² − 1 is the cosine between the reflected light and the
        // view, e.g. nz = 0.9 gives c = 0.62.
        const float c = 2.0f * nl * n.z - 1.0f;
        // A threshold of (about) 1 means no highlight at all, even on a face turned straight
        // to the light; below it a face turned straight to the light is fully lit.
        float highlight = 0.0f;
        if (c >= 0.0f && 1.0f - m.highlight >= 0.001f)
            highlight =
                c >= 1.0f ? 1.0f : std::clamp((c - m.highlight) / (1.0f - m.highlight), 0.0f, 1.0f);

        Rgb cd = m.diffuse, ca = m.ambient;
        if (const RgbImage* tex = m.maps[kTextureMap].get()) {
            float t[3];
            tex->sample(u, v, t);
            for (int k = 0; k < 3; ++k) {
                // The texture is screen-blended into the diffuse colour (t + cd − t·cd), and the
                // ambient colour takes on that result.
                cd[k] = t[k] + cd[k] - t[k] * cd[k];
                ca[k] *= cd[k];
            }
        }
        const RgbImage* reflect = m.maps[kReflectMap].get();
        const RgbImage* shiny = m.maps[kShinyMap].get();
        // Only surfaces without a reflection map are shaded by the lighting term d; a reflection
        // map replaces it below.
        if (!reflect)
            for (float& x : cd) x *= d;
        Rgb col;
        for (int k = 0; k < 3; ++k) {
            // Ambient acts as a floor under the lit diffuse colour, and the highlight
            // screen-blends the specular colour on top.
            col[k] = std::max(cd[k], ca[k]);
            col[k] = col[k] + highlight * m.specular[k] - col[k] * highlight * m.specular[k];
        }
        if (reflect || shiny) {
            Point3 e = normalize(eyePoint - eye);
            Point3 nb = n;
            const float ne = dot3(n, e);
            // When the surface faces the eye by more than 0.1, the normal is bent toward the view
            // direction by (ne − 0.1)/ne × 5/9 of (e − Z). The reflected vector's x and y then
            // address the map as 0..1.
            if (ne > 0.1f)
                nb = normalize(n + (e - Point3{0, 0, 1}) * ((ne - 0.1f) / ne * 5.0f / 9.0f));
            const Point3 r = nb * (2.0f * dot3(nb, e)) - e;
            const float ru = (r.x + 1.0f) * 0.5f, rv = (r.y + 1.0f) * 0.5f;
            if (reflect) {
                float rc[3];
                reflect->sample(ru, rv, rc);
                float most = 0.0f;
                for (int k = 0; k < 3; ++k) {
                    // Reflection is boosted by 1.2. Up to 1 it scales the diffuse colour; above 1
                    // it pushes toward white four times as fast, e.g. rc 0.95 → rk 1.14 with cd
                    // 0.5 gives 0.5 + 0.14 × 0.5 × 4 = 0.78.
                    const float rk = rc[k] * 1.2f;
                    most = std::max(most, rk);
                    col[k] = rk <= 1.0f ? rk * cd[k] : cd[k] + (rk - 1.0f) * (1.0f - cd[k]) * 4.0f;
                }
                // A bright reflection makes the surface proportionally less see-through.
                tau *= 1.0f - std::min(1.0f, most);
            }
            if (shiny) {
                float sh[3];
                shiny->sample(ru, rv, sh);
                float most = 0.0f;
                for (int k = 0; k < 3; ++k) {
                    // The shiny map screen-blends over the colour and, like reflection, lowers the
                    // transparency by its brightest channel.
                    col[k] = sh[k] + col[k] - sh[k] * col[k];
                    most = std::max(most, sh[k]);
                }
                tau *= 1.0f - std::min(1.0f, most);
            }
        }
        // Grazing faces let less through: at n.z = 0 the factor is 0.75, rising to 1 at n.z = 0.25
        // so the two cases meet.
        if (n.z < 0.25f) tau *= 4.0f * n.z * n.z + 0.75f;
        if (tau > 0.0f)
            for (int k = 0; k < 3; ++k) col[k] = tau * behind[k] + (1.0f - tau) * col[k];
        return col;
    }
};

// The background image stretched over a picture of `width` x `height` pixels: the colour of
// pixel (x, y), y counted from the top, bilinear between the image's pixel centres and held
// at its edges (a picture edge is the image's edge, not a blend with the opposite one).
Rgb stretchedBackground(const RgbImage& image, int x, int y, int width, int height) {
    auto axis = [](int at, int size, int imageSize, int& i0, int& i1, float& t) {
        // Pixel centres map to image pixel centres, e.g. a 200-pixel picture over a 100-pixel
        // image: pixel 3 gives 3.5 × 0.5 − 0.5 = 1.25, so i0 = 1, i1 = 2, t = 0.25; pixel 0 gives
        // −0.25, clamped to 0.
        const float f = (static_cast<float>(at) + 0.5f) * static_cast<float>(imageSize) /
                            static_cast<float>(size) -
                        0.5f;
        const float c = std::clamp(f, 0.0f, static_cast<float>(imageSize - 1));
        i0 = static_cast<int>(std::floor(c));
        // At the last image pixel both indices are the same, which holds the edge colour.
        i1 = std::min(i0 + 1, imageSize - 1);
        t = c - static_cast<float>(i0);
    };
    int x0, x1, y0, y1;
    float tx, ty;
    axis(x, width, image.width, x0, x1, tx);
    axis(y, height, image.height, y0, y1, ty);
    float p[4][3];
    image.pixel(x0, y0, p[0]);
    image.pixel(x1, y0, p[1]);
    image.pixel(x0, y1, p[2]);
    image.pixel(x1, y1, p[3]);
    Rgb c;
    for (size_t k = 0; k < 3; ++k)
        c[k] = (p[0][k] * (1 - tx) + p[1][k] * tx) * (1 - ty) +
               (p[2][k] * (1 - tx) + p[3][k] * tx) * ty;
    return c;
}

uint8_t toByte(float c) {
    // Negative values and NaN give 0; others are rounded to the nearest step and capped at 255.
    if (!(c > 0.0f)) return 0;
    return static_cast<uint8_t>(std::min(255.0f, std::floor(c * 255.0f + 0.5f)));
}

// The depth of the first surface a ray meets, kNoDepth for none.
double firstDepth(std::span<const ScanInterval> list) {
    // Thin intervals are passed over, as in shade, so depth and colour see the same first surface.
    for (const ScanInterval& iv : list)
        if (iv.length() >= kThinInterval) return iv.hi.run;
    return kNoDepth;
}

// 1 - cos of the angle between two depth slopes.
double crease(double p, double q) {
    // The slopes are taken as directions (1, p) and (1, q): equal slopes give 0, p = 0 with q = 1
    // gives 1 − 1/√2 ≈ 0.29, and opposed steep slopes such as 2 and −2 give 1.6.
    return 1.0 - (p * q + 1.0) / std::sqrt((p * p + 1.0) * (q * q + 1.0));
}

// Per-thread state: its own evaluator and, for outlines, a small cache of depth rows.
struct Worker {
    std::unique_ptr<SolidEvaluator> eval;
    // Outline drawing: depth rows already computed, by slice, oldest first.
    std::deque<std::pair<int, std::vector<double>>> depths;
};

}  // namespace

Status renderImage(const ObjectList& objects, const RenderCamera& camera,
                   const RenderSettings& settings, MaterialLibrary& materials, ImageRowWriter& out,
                   Progress* progress) {
    if (Status invalid = validate(settings); !invalid.ok()) return invalid;
    if (!(camera.halfHeight > 0.0f) || !(camera.zoom > 0.0f) || !std::isfinite(camera.zoom) ||
        !std::isfinite(camera.halfHeight))
        return Status::failed(StatusCode::BadArgument, msg::kZoomNotUsable);
    const int a = settings.antiAliasing;
    const int W = settings.width, H = settings.height;
    const bool outline = settings.outline;
    // Outline drawing samples one pixel more on the left and top and two more on the right and
    // bottom, for the neighbours its slopes take.
    const int margin = outline ? 1 : 0;
    // For outline drawing, 3 extra samples in each direction: 1 before and 2 after, matching the
    // margin offset below.
    const int cols = W * a + (outline ? 3 : 0);
    const int rows = H * a + (outline ? 3 : 0);
    // Samples per model unit: half the sample height over the camera's half height, times zoom,
    // e.g. H 100, a 2, halfHeight 25, zoom 1 give 4.
    const float s = static_cast<float>(H * a) * 0.5f / camera.halfHeight * camera.zoom;

    ScanOptions options;
    options.mode = ScanMode::Rendering;
    options.layerOn = settings.layerOn;
    // The solid's box in eye coordinates, which sets the depth range of the runs.
    const BoundingBox eyeBox = solidBoundingBox(objects, options, camera.viewMatrix);

    ScanFrame frame;
    frame.matrix = camera.viewMatrix;
    // Slices along eye Y, rows along eye X, runs along eye Z.
    frame.axis = {1, 0, 2};
    const bool up = out.bottomUp();
    // Slices run along the picture's rows in the order the writer takes them.
    frame.scale = {up ? s : -s, s, s};
    // Offsets put the eye origin at the picture's centre, shifted by the outline margin.
    frame.offset = {static_cast<float>(H * a) * 0.5f + static_cast<float>(margin),
                    static_cast<float>(W * a) * 0.5f + static_cast<float>(margin), 0.0f};
    frame.rowCount = cols;
    auto first = std::make_unique<SolidEvaluator>();
    if (!eyeBox.empty() && validSolidBox(eyeBox)) {
        // Depth counts from just below the solid, so run positions stay small and positive.
        frame.offset[2] = -eyeBox.lo.z * s + 1.0f;
        const double runs = (double{eyeBox.hi.z} - eyeBox.lo.z) * s + 2.0;
        // The grid size is checked before building, so an oversized grid is refused without any
        // work.
        if (!scanGridFits(rows, cols, runs)) return scanGridTooLarge(rows, cols, runs);
        // An empty or unusable box, or a failed build, leaves no evaluator: the picture is then
        // background only, or an all-white outline.
        if (!first->build(objects, frame, options)) first.reset();
    } else {
        first.reset();
    }

    Shader shader;
    shader.frame = frame;
    shader.eyeToModel = inverse(camera.viewMatrix);
    for (int k = 0; k < 3; ++k)
        shader.background[static_cast<size_t>(k)] =
            static_cast<float>(settings.background[static_cast<size_t>(k)]) / 255.0f;
    // Reflections are viewed from a point on the +Z axis at eight times the visible half height.
    shader.eyePoint = {0.0f, 0.0f, 8.0f * camera.halfHeight / camera.zoom};
    if (first) {
        // Every material is read here, before other threads start.
        for (const ScanLook& look : first->looks()) {
            shader.lookInfo.push_back(look);
            shader.looks.push_back(&materials.load(look.material));
        }
        if (!settings.maps) {
            // Plain copies, without their maps, kept as long as the shader.
            shader.plain.reserve(shader.looks.size());
            for (const Material*& m : shader.looks) {
                shader.plain.push_back(*m);
                shader.plain.back().maps = {};
                m = &shader.plain.back();
            }
        }
    }

    if (progress) progress->start(uiText(outline ? kOutlineText : kRenderingText));
    if (Status st = out.begin(W, H); !st.ok()) return st;

    const SolidEvaluator* prototype = first.get();
    std::unique_ptr<SolidEvaluator> firstOwned = std::move(first);
    // The first worker takes over the built evaluator; each later worker copies the prototype,
    // which is that same evaluator now owned by the first worker.
    auto makeWorker = [&]() -> Worker {
        Worker w;
        if (firstOwned) {
            w.eval = std::move(firstOwned);
        } else if (prototype) {
            w.eval = std::make_unique<SolidEvaluator>();
            w.eval->copyFrom(*prototype);
        }
        return w;
    };

    // Higher sensitivity means a lower crease threshold and therefore more outline, e.g. 1 gives
    // 1.0, 10 gives 0.1.
    const float thresh = 1.0f / static_cast<float>(settings.outlineSensitivity);
    const size_t stripWidth = static_cast<size_t>(W) * 3;
    auto compute = [&](Worker& w, int y, std::vector<uint8_t>& row) {
        // One picture row: sums gathers a×a byte samples per pixel channel, and the row is filled
        // from their averages at the end.
        row.assign(stripWidth, 0);
        std::vector<uint32_t> sums(stripWidth, 0);
        if (!outline) {
            std::vector<float> line(static_cast<size_t>(cols) * 3);
            for (int k = 0; k < a; ++k) {
                const int slice = y * a + k;
                const RgbImage* image = settings.backgroundImage.get();
                // An image without pixels is treated as no background image.
                if (image && (image->width < 1 || image->height < 1)) image = nullptr;
                for (int c = 0; c < cols; ++c) {
                    const Rgb back = image
                                         ? stretchedBackground(
                                               *image, c, up ? rows - 1 - slice : slice, cols, rows)
                                         : shader.background;
                    for (int ch = 0; ch < 3; ++ch)
                        line[static_cast<size_t>(c) * 3 + static_cast<size_t>(ch)] =
                            back[static_cast<size_t>(ch)];
                }
                if (w.eval) {
                    // Only the evaluator's row range gets shaded; the other samples keep the
                    // background.
                    w.eval->advance(slice);
                    const std::span<const ScanAttributes> attrs = w.eval->attributes();
                    for (int r = w.eval->firstRow(), last = w.eval->lastRow(); r <= last; ++r) {
                        const std::span<const ScanInterval> list = w.eval->intervals(r);
                        if (list.empty()) continue;
                        float* px = &line[static_cast<size_t>(r) * 3];
                        const Rgb col = shader.shade(
                            list, 0, attrs, static_cast<float>(slice) + kScanSample,
                            static_cast<float>(r) + kScanSample, 0, Rgb{px[0], px[1], px[2]});
                        for (int ch = 0; ch < 3; ++ch)
                            line[static_cast<size_t>(r) * 3 + static_cast<size_t>(ch)] =
                                col[static_cast<size_t>(ch)];
                    }
                }
                // c / a gathers a neighbouring columns into one pixel, so after all a slices each
                // pixel holds a × a samples.
                for (int c = 0; c < cols; ++c)
                    for (int ch = 0; ch < 3; ++ch)
                        sums[static_cast<size_t>(c / a) * 3 + static_cast<size_t>(ch)] +=
                            toByte(line[static_cast<size_t>(c) * 3 + static_cast<size_t>(ch)]);
            }
        } else {
            // Depth rows y*a - 1 .. y*a + a + 2 of the map: the strip and the neighbours its
            // slopes take on either side.
            auto depthRow = [&](int slice) -> const std::vector<double>& {
                // Linear lookup in a cache of at most a + 4 rows.
                for (const auto& [at, d] : w.depths)
                    if (at == slice) return d;
                std::vector<double> d(static_cast<size_t>(cols), kNoDepth);
                if (w.eval) {
                    w.eval->advance(slice);
                    for (int r = w.eval->firstRow(), last = w.eval->lastRow(); r <= last; ++r)
                        d[static_cast<size_t>(r)] = firstDepth(w.eval->intervals(r));
                }
                w.depths.emplace_back(slice, std::move(d));
                while (w.depths.size() > static_cast<size_t>(a) + 4) w.depths.pop_front();
                return w.depths.back().second;
            };
            std::vector<const std::vector<double>*> z(static_cast<size_t>(a) + 4);
            // z[k] holds slice y·a + k − 1. With the one-slice margin, z[i + 2] is picture sample
            // row y·a + i, and z[i + 1] to z[i + 4] are its neighbours.
            for (int k = 0; k < a + 4; ++k) z[static_cast<size_t>(k)] = &depthRow(y * a + k - 1);
            for (int k = 0; k < a; ++k) {
                const size_t i = static_cast<size_t>(k);
                const std::vector<double>& mid = *z[i + 2];
                // Bottom-up slices put the picture's lower rows first: "below" is the lower
                // slice then, so the outline is the same drawing for either writer.
                const std::vector<double>& zu = up ? *z[i + 3] : *z[i + 1];
                const std::vector<double>& zd = up ? *z[i + 1] : *z[i + 3];
                const std::vector<double>& zd2 = up ? *z[i] : *z[i + 4];
                for (int c = 0; c < W * a; ++c) {
                    // Column c of the picture is sample c + 1, past the left margin.
                    const size_t m = static_cast<size_t>(c) + 1;
                    const double zc = mid[m];
                    const double zl = mid[m - 1], zr = mid[m + 1], zr2 = mid[m + 2];
                    // A sample is white only when four creases stay under the threshold: one-step
                    // creases along the row and along the column, plus two-step ones comparing the
                    // slope before the sample with the slope beyond its next neighbour. Otherwise
                    // it stays black.
                    const bool white = crease(zc - zl, zr - zc) < thresh &&
                                       crease(zc - zu[m], zd[m] - zc) < thresh &&
                                       crease(zc - zl, zr2 - zr) < thresh &&
                                       crease(zc - zu[m], zd2[m] - zd[m]) < thresh;
                    if (white)
                        for (int ch = 0; ch < 3; ++ch)
                            sums[static_cast<size_t>(c / a) * 3 + static_cast<size_t>(ch)] += 255;
                }
            }
        }
        const uint32_t blocks = static_cast<uint32_t>(a * a);
        // Average of the a × a samples per channel, e.g. a = 3 divides by 9.
        for (size_t i = 0; i < stripWidth; ++i) row[i] = static_cast<uint8_t>(sums[i] / blocks);
    };

    Status written;
    // Rows are computed on settings.threads workers and handed to the callback in order y =
    // 0..H−1; returning false stops the loop.
    const bool finished = forEachSliceOrdered<std::vector<uint8_t>>(
        H, settings.threads, makeWorker, compute, [&](int y, const std::vector<uint8_t>& row) {
            written = out.row(row);
            if (!written.ok()) return false;
            return reportProgress(progress, static_cast<double>(y + 1) / H);
        });
    // A writer failure is reported ahead of cancellation, since it also stops the loop.
    if (!written.ok()) return written;
    if (!finished) return Status::cancelled();
    return out.end();
}

std::unique_ptr<SurfaceObject> materialPreviewBall() {
    // Rings of six CVs at 60 degree steps, closed around; the first and last rings drawn
    // together into the poles, which the surface meets. The middle rings stand out by the
    // factor a closed ring of six needs to pass through the radius, and the latitudes are
    // spread so that the smoothing across rings leaves a round outline.
    constexpr int kAround = 6;
    constexpr double kLatitude[] = {-90.0, -58.0, -19.0, 19.0, 58.0, 90.0};
    // 3 / (cos 60° + 2) = 1.2, the factor the existing comment describes for a closed ring of six.
    const double ring = 3.0 / (std::cos(std::numbers::pi / 3.0) + 2.0);
    std::vector<Point3> cvs;
    for (double latitude : kLatitude) {
        const double phi = latitude * std::numbers::pi / 180.0;
        const bool pole = std::fabs(latitude) == 90.0;
        // Middle rings are pushed out by 1.08 and up or down by 1.12; pole rings collapse to one
        // point at z = ±1.
        const double r = pole ? 0.0 : std::cos(phi) * ring * 1.08;
        const double z = pole ? std::sin(phi) : std::sin(phi) * 1.12;
        for (int k = 0; k < kAround; ++k) {
            const double t = 2.0 * std::numbers::pi * k / kAround;
            cvs.push_back({static_cast<float>(r * std::cos(t)), static_cast<float>(r * std::sin(t)),
                           static_cast<float>(z)});
        }
    }
    auto ball = std::make_unique<SurfaceObject>();
    ball->setCvs(std::move(cvs));
    // Six rings by six columns, closed around each ring.
    ball->rows = std::size(kLatitude);
    ball->columns = kAround;
    ball->columnClosed = 1;
    return ball;
}

Status renderMaterialPreview(const std::string& material, MaterialLibrary& materials,
                             std::ostream& out) {
    auto ball = materialPreviewBall();
    ball->materialName = material;
    ObjectList list;
    list.append(std::move(ball));

    // Seen from the front, a little from above, filling 85% of the picture.
    const RenderCamera camera{rotateScreen(directionRotation(1), 0, -0.35f), 25.0f, 25.0f / 1.18f};
    RenderSettings s;
    // A 100 × 100 picture, three-times anti-aliased on white, rendered on one thread.
    s.width = s.height = 100;
    s.antiAliasing = 3;
    s.background = {255, 255, 255};
    s.threads = 1;
    // BMP rows for the preview, with the header resolution worked out from the same camera and
    // height.
    auto rows = makeImageRowWriter(ImageFormat::Bmp, out, renderPixelsPerMetre(camera, 100));
    return renderImage(list, camera, s, materials, *rows);
}

}  // namespace orv
