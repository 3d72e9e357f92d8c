/*
 * Turns text into the control-point contours that block text is built from, plus the dialog fields
 * and validation for the text arguments. textOutlines decodes the UTF-8 and asks fontconfig for a
 * font file, then loads each glyph with FreeType at 100 pixels per em. FT_Outline_Decompose feeds
 * each outline to the moveTo, lineTo, conicTo and cubicTo callbacks, which share one Collector.
 * Curves become sampled points and straight-edge ends are marked as corners. finishContour tripls
 * corner points, maps the 2D points onto the view's axes scaled to the requested height, and drops
 * contours too small to keep.
 */
#include "curves/block_text.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cctype>
#include <memory>
#include <optional>

#include "base/ui_strings.h"

namespace orv {

namespace {

// Each quadratic piece of an outline (one off-curve point of the font's spline) becomes five
// CVs on it, the last at its end, close enough for the cubic B-spline through them to keep to
// the arc at any text size a piece of jewellery carries; a cubic piece of a PostScript font is
// sampled the same way.
constexpr int kCvsPerCurve = 5;

// The font file fontconfig chose, its family name, and the face index within the file.
struct FontFile {
    std::string path, family;
    int index = 0;
};

// Compares case-insensitively. The four-iterator std::equal also requires equal lengths, so
// "Arial" and "Arial Black" differ.
bool sameFamily(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

// The file fontconfig picks for the family: the family itself when installed, else its
// nearest substitute.
std::optional<FontFile> findFont(const std::string& family) {
    // Loads a fresh configuration on every call and destroys it before returning.
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) return std::nullopt;
    std::optional<FontFile> found;
    // Asks for the family limited to outline fonts, since bitmap faces have no contours to
    // decompose.
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    if (FcPattern* match = FcFontMatch(config, pattern, &result)) {
        FcChar8* file = nullptr;
        FcChar8* name = nullptr;
        int index = 0;
        // The strings belong to `match`, so they are copied into `found` before the pattern is
        // destroyed below.
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
            found = FontFile{reinterpret_cast<const char*>(file), {}, 0};
            if (FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch)
                found->family = reinterpret_cast<const char*>(name);
            if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch)
                found->index = index;
        }
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    FcConfigDestroy(config);
    return found;
}

// Code points of UTF-8 text; nullopt for a malformed sequence.
std::optional<std::vector<char32_t>> decodeUtf8(std::string_view s) {
    // Decodes the text by hand, with no locale involved.
    std::vector<char32_t> out;
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        // The lead byte gives the number of continuation bytes: 0xxxxxxx needs 0, 110xxxxx needs
        // 1, 1110xxxx needs 2, 11110xxx needs 3. Any other lead byte gives -1 and fails.
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        // For a multi-byte sequence, all its continuation bytes must lie before the end. For a
        // single byte, the added 1 makes the test never fail.
        if (extra < 0 || i + extra >= s.size() + (extra == 0 ? 1 : 0)) return std::nullopt;
        // Keeps the payload bits of the lead byte. For example, C3 A9 keeps 0x03, and the
        // continuation makes (0x03 << 6) | 0x29 = 0xE9.
        char32_t cp = extra == 0 ? c : c & (0x3f >> extra);
        for (int k = 1; k <= extra; ++k) {
            const auto d = static_cast<unsigned char>(s[i + k]);
            // Every continuation byte must be 10xxxxxx.
            if ((d >> 6) != 2) return std::nullopt;
            cp = (cp << 6) | (d & 0x3f);
        }
        out.push_back(cp);
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

// Collects one glyph's contours in font pixels (26.6 units divided out), offset by the pen.
struct Collector {
    // Where finished contours go. The last entry is the one being filled.
    std::vector<std::vector<Point3>>* contours;
    const ViewAxes* axes;
    // Scale from font pixels to output units, applied only in finishContour.
    float scale = 1;
    std::vector<std::array<float, 2>> cvs;  // of the contour being read
    // One flag per entry of cvs. A true entry is repeated three times when the contour is
    // finished.
    std::vector<bool> corner;
    // Pen position in font pixels. It moves by each glyph's advance and drops by a line step at
    // each newline.
    float penX = 0, penY = 0;
    // End of the last segment, the start point that conicTo and cubicTo need.
    std::array<float, 2> last{};

    // FreeType gives 26.6 fixed point, so dividing by 64 yields pixels. For example, x = 640 is 10
    // pixels right of the pen.
    std::array<float, 2> at(const FT_Vector* v) const {
        return {penX + static_cast<float>(v->x) / 64.0f, penY + static_cast<float>(v->y) / 64.0f};
    }
    void add(std::array<float, 2> p, bool isCorner) {
        cvs.push_back(p);
        corner.push_back(isCorner);
        last = p;
    }
};

// Declared ahead because moveTo finishes the previous contour.
void finishContour(Collector& c);

// Starts a contour. It first closes the one before, because FreeType gives no separate
// end-of-contour callback.
int moveTo(const FT_Vector* to, void* user) {
    auto* c = static_cast<Collector*>(user);
    finishContour(*c);
    c->contours->emplace_back();  // finished by the next call or at the end
    c->cvs.clear();
    c->corner.clear();
    // A corner only when a straight edge starts or ends here: the start of a round contour
    // (an "O") is as smooth as the rest of it.
    c->add(c->at(to), false);
    return 0;
}
int lineTo(const FT_Vector* to, void* user) {
    auto* c = static_cast<Collector*>(user);
    // Marks the point before the line, so both ends of every straight edge end up as corners.
    if (!c->corner.empty()) c->corner.back() = true;  // a straight edge starts at a corner
    c->add(c->at(to), true);
    return 0;
}
int conicTo(const FT_Vector* control, const FT_Vector* to, void* user) {
    auto* c = static_cast<Collector*>(user);
    const auto p0 = c->last, p1 = c->at(control), p2 = c->at(to);
    // Samples the quadratic at t = 0.2, 0.4 … 1.0, so the last sample is exactly the end point. At
    // t = 0.2 the weights are 0.64, 0.32 and 0.04.
    for (int k = 1; k <= kCvsPerCurve; ++k) {
        const float t = static_cast<float>(k) / kCvsPerCurve, s = 1 - t;
        c->add({s * s * p0[0] + 2 * s * t * p1[0] + t * t * p2[0],
                s * s * p0[1] + 2 * s * t * p1[1] + t * t * p2[1]},
               false);
    }
    return 0;
}
int cubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
    auto* c = static_cast<Collector*>(user);
    const auto p0 = c->last, p1 = c->at(c1), p2 = c->at(c2), p3 = c->at(to);
    for (int k = 1; k <= kCvsPerCurve; ++k) {
        const float t = static_cast<float>(k) / kCvsPerCurve, s = 1 - t;
        // Cubic Bernstein weights. At t = 0.2 they are 0.512, 0.384, 0.096 and 0.008, which add up
        // to 1.
        const float a = s * s * s, b = 3 * s * s * t, d = 3 * s * t * t, e = t * t * t;
        c->add({a * p0[0] + b * p1[0] + d * p2[0] + e * p3[0],
                a * p0[1] + b * p1[1] + d * p2[1] + e * p3[1]},
               false);
    }
    return 0;
}

// The contour read so far as CVs: corners three times; the closing point, which repeats
// the first, dropped.
void finishContour(Collector& c) {
    // Nothing to finish before the first moveTo, or after a contour was already finished.
    if (c.contours->empty() || c.cvs.empty()) return;
    const ViewAxes& axes = *c.axes;
    const float scale = c.scale;
    std::vector<std::array<float, 2>>& p = c.cvs;
    // Drops every trailing point equal to the first. A corner on the dropped point moves to the
    // first point, so a closing straight edge keeps its corner.
    while (p.size() > 1 && p.back()[0] == p.front()[0] && p.back()[1] == p.front()[1]) {
        if (c.corner.back()) c.corner.front() = true;
        p.pop_back();
        c.corner.pop_back();
    }
    std::vector<Point3>& out = c.contours->back();
    out.clear();
    // A contour left with a single point gets no CVs and is removed below.
    if (p.size() >= 2) {
        for (size_t i = 0; i < p.size(); ++i) {
            Point3 q{};
            // Font x and y go to the view's two screen axes, with the view's signs. The third
            // coordinate stays 0, so each glyph lies flat in the view plane.
            q[axes.axis[0]] = static_cast<float>(axes.sign[0]) * p[i][0] * scale;
            q[axes.axis[1]] = static_cast<float>(axes.sign[1]) * p[i][1] * scale;
            // A corner is written three times, so the cubic B-spline through the CVs passes
            // through it with a sharp turn.
            for (int k = c.corner[i] ? 3 : 1; k > 0; --k) out.push_back(q);
        }
    }
    // Fewer than 3 CVs makes no usable curve, so the contour is removed. Two smooth points give 2
    // and are dropped, while a corner with one other point gives 4 and is kept.
    if (out.size() < 3) c.contours->pop_back();
    c.cvs.clear();
    c.corner.clear();
}

// Release functions for unique_ptr, so every early return frees the FreeType objects.
struct LibraryDeleter {
    void operator()(FT_Library l) const { FT_Done_FreeType(l); }
};
struct FaceDeleter {
    void operator()(FT_Face f) const { FT_Done_Face(f); }
};

}  // namespace

// Built once on first use. Text and Font take the dialog string as it stands, with validation left
// to validate().
const std::vector<DialogField<TextArgs>>& TextArgs::fields() {
    static const auto f = withDefaults<TextArgs>({
        {"Text",
         {},
         [](TextArgs& a, std::string_view t) -> Status {
             a.text = std::string(t);
             return {};
         },
         [](const TextArgs& a) { return a.text; }},
        {"Font",
         {},
         [](TextArgs& a, std::string_view t) -> Status {
             a.font = std::string(t);
             return {};
         },
         [](const TextArgs& a) { return a.font; }},
        numberField("Height", &TextArgs::height),
        checkField("Create Block Text", &TextArgs::blockText),
    });
    return f;
}

Status validate(const TextArgs& a) {
    // Written as a negated range test so that a NaN height also fails.
    if (!(a.height >= 0.01 && a.height <= 1000.0))
        return refused(msg::kNumberRange,
                       {Status::textDetail(msg::kNounHeight), "0.01", "1000 mm"});
    // The limit counts bytes of UTF-8, not characters.
    if (a.text.size() > kMaxTextBytes)
        return refused(msg::kTooLong,
                       {Status::textDetail(msg::kNounText), std::to_string(kMaxTextBytes)});
    return {};
}

const std::vector<DialogField<BlockTextArgs>>& BlockTextArgs::fields() {
    static const auto f = [] {
        // The text fields come first, then the block fields, all converted to act on
        // BlockTextArgs.
        std::vector<DialogField<BlockTextArgs>> out = fieldsAs<BlockTextArgs>(TextArgs::fields());
        for (auto& g : fieldsAs<BlockTextArgs>(BlockArgs::fields())) out.push_back(g);
        return withDefaults(std::move(out));
    }();
    return f;
}

// Checks the text part first and reports only its error. The block part is checked only when the
// text part passes.
Status validate(const BlockTextArgs& a) {
    Status e = validate(static_cast<const TextArgs&>(a));
    return e.ok() ? validate(static_cast<const BlockArgs&>(a)) : e;
}

// Every failure to find, open or size the font gives the same "no font" message naming the
// requested family.
Result<TextOutlines> textOutlines(std::string_view text, const std::string& family, double height,
                                  const ViewAxes& axes) {
    const auto codes = decodeUtf8(text);
    if (!codes) return Status::failed(StatusCode::BadArgument, msg::kTextNotUtf8);
    const std::optional<FontFile> file = findFont(family);
    if (!file) return Status::failed(StatusCode::NotAvailable, msg::kNoFont, {family});
    FT_Library rawLibrary = nullptr;
    if (FT_Init_FreeType(&rawLibrary))
        return Status::failed(StatusCode::NotAvailable, msg::kNoFont, {family});
    // The library is held before the face, so the face is destroyed first when both go out of
    // scope.
    std::unique_ptr<FT_LibraryRec_, LibraryDeleter> library(rawLibrary);
    FT_Face rawFace = nullptr;
    if (FT_New_Face(library.get(), file->path.c_str(), file->index, &rawFace))
        return Status::failed(StatusCode::NotAvailable, msg::kNoFont, {family});
    std::unique_ptr<FT_FaceRec_, FaceDeleter> face(rawFace);
    // Laid out at 100 pixels to the em, then scaled to the height.
    constexpr float kEmPixels = 100.0f;
    if (FT_Set_Pixel_Sizes(face.get(), 0, static_cast<FT_UInt>(kEmPixels)))
        return Status::failed(StatusCode::NotAvailable, msg::kNoFont, {family});
    // Converts the 100-pixel em to the requested height. For example, height 5 gives scale 0.05,
    // so a point 70 pixels above the baseline ends 3.5 above it.
    const float scale = static_cast<float>(height) / kEmPixels;
    // The font's own line spacing in pixels, or 1.2 em (120 pixels) when the font reports none.
    const float lineStep = face->size->metrics.height > 0
                               ? static_cast<float>(face->size->metrics.height) / 64.0f
                               : 1.2f * kEmPixels;

    TextOutlines out;
    out.family = file->family;
    // Set when fontconfig returned a different family, compared case-insensitively, so the caller
    // can say a substitute was used.
    out.substituted = !sameFamily(file->family, family);
    Collector collector;
    collector.contours = &out.contours;
    collector.axes = &axes;
    collector.scale = scale;
    FT_Outline_Funcs funcs{};
    funcs.move_to = moveTo;
    funcs.line_to = lineTo;
    funcs.conic_to = conicTo;
    funcs.cubic_to = cubicTo;
    for (char32_t cp : *codes) {
        // A newline returns the pen to the left margin and moves it down one line step. '\r' is
        // skipped, so CRLF text breaks lines the same way.
        if (cp == U'\n') {
            collector.penX = 0;
            collector.penY -= lineStep;
            continue;
        }
        if (cp == U'\r') continue;
        // A character the font cannot load is skipped without moving the pen.
        if (FT_Load_Char(face.get(), cp, FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING)) continue;
        FT_GlyphSlot g = face->glyph;
        // Glyphs with no contours, such as a space, add nothing but still advance the pen below.
        if (g->format == FT_GLYPH_FORMAT_OUTLINE && g->outline.n_contours > 0) {
            FT_Outline_Decompose(&g->outline, &funcs, &collector);
            // Closes the glyph's last contour, which no later moveTo will finish.
            finishContour(collector);
        }
        collector.penX += static_cast<float>(g->advance.x) / 64.0f;
    }
    return out;
}

}  // namespace orv
