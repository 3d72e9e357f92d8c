/*
 * Reads and writes material files, turns them into render materials, and provides the dialog
 * fields that edit them. A material file holds a 16-byte magic, nine little-endian 32-bit colour
 * values, shininess, transparency, then one length-prefixed name per map. readMaterial and
 * materialBytes are inverses, apart from names cut to kMaterialNameLimit. MaterialLibrary::load
 * finds a file by name, converts it once and caches the result under that name, failures included.
 * define reads each named map image through a second cache keyed by path.
 */
#include "output/material.h"

#include <algorithm>
#include <cstring>
#include <system_error>

#include "base/file_io.h"
#include "output/slc.h"

namespace orv {

namespace fs = std::filesystem;

namespace {

constexpr size_t kMagicSize = 16;
// 16 + 9 * 4 + 4 + 4 = 60.
constexpr size_t kFixedSize = 60;  // magic, nine colours, shininess, transparency
// A material file is a few hundred bytes; anything far larger is not one.
constexpr uint64_t kMaterialReadLimit = 1 << 16;

int32_t le32(std::span<const uint8_t> b, size_t at) {
    return static_cast<int32_t>(uint32_t{b[at]} | uint32_t{b[at + 1]} << 8 |
                                uint32_t{b[at + 2]} << 16 | uint32_t{b[at + 3]} << 24);
}

void put32(std::vector<uint8_t>& out, int32_t value) {
    const auto v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// The error_code overload reports a missing or unreadable path as false instead of throwing.
bool isFile(const fs::path& p) {
    std::error_code ec;
    return !p.empty() && fs::is_regular_file(p, ec);
}

}  // namespace

Result<MaterialFile> readMaterial(std::span<const uint8_t> b) {
    const Status bad(StatusCode::InvalidFormat);
    if (b.size() < kFixedSize || std::memcmp(b.data(), kMaterialMagic, kMagicSize) != 0) return bad;
    MaterialFile m;
    size_t at = kMagicSize;
    for (auto* colour : {&m.ambient, &m.diffuse, &m.specular})
        for (int32_t& c : *colour) {
            c = le32(b, at);
            at += 4;
        }
    m.shininess = le32(b, at);
    m.transparency = le32(b, at + 4);
    at = kFixedSize;
    for (std::string& name : m.maps) {
        // Each map needs its 4-byte length, so a file that ends early is refused. at never passes
        // b.size(), so this subtraction cannot wrap.
        if (b.size() - at < 4) return bad;
        const uint32_t n = static_cast<uint32_t>(le32(b, at));
        at += 4;
        // The length is bounded by what is left, so a wild one cannot make us allocate.
        if (n > b.size() - at) return bad;
        // A longer name is cut, but at still skips all n bytes, so the next length is found in the
        // right place.
        const size_t kept = std::min<size_t>(n, kMaterialNameLimit);
        name.assign(reinterpret_cast<const char*>(b.data() + at), kept);
        at += n;
    }
    return m;
}

std::vector<uint8_t> materialBytes(const MaterialFile& m) {
    std::vector<uint8_t> out(kMaterialMagic, kMaterialMagic + kMagicSize);
    for (const auto* colour : {&m.ambient, &m.diffuse, &m.specular})
        for (int32_t c : *colour) put32(out, c);
    put32(out, m.shininess);
    put32(out, m.transparency);
    for (const std::string& name : m.maps) {
        // Each name is cut to kMaterialNameLimit before its length is written, so the length
        // matches the bytes that follow.
        const size_t n = std::min(name.size(), kMaterialNameLimit);
        put32(out, static_cast<int32_t>(n));
        out.insert(out.end(), name.begin(), name.begin() + static_cast<std::ptrdiff_t>(n));
    }
    return out;
}

Status writeMaterial(const MaterialFile& m, std::ostream& out) {
    const std::vector<uint8_t> bytes = materialBytes(m);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return out ? Status{} : Status(StatusCode::CannotWrite);
}

Material materialFromFile(const MaterialFile& f) {
    Material m;
    // Colour values are divided by 255 with no clamping.
    for (int k = 0; k < 3; ++k) {
        m.ambient[k] = static_cast<float>(f.ambient[k]) / 255.0f;
        m.diffuse[k] = static_cast<float>(f.diffuse[k]) / 255.0f;
        m.specular[k] = static_cast<float>(f.specular[k]) / 255.0f;
    }
    // Shininess 0..100 gives highlight (s / 100 - 0.001)^2: 50 gives 0.499^2 ≈ 0.249, 100 gives
    // about 0.998, and 0 gives 1e-6.
    const float s = static_cast<float>(std::clamp(f.shininess, 0, 100));
    const float t = s * 0.01f - 0.001f;
    m.highlight = t * t;
    // Transparency is clamped to 0..100, then scaled to 0..1.
    m.transparency = static_cast<float>(std::clamp(f.transparency, 0, 100)) * 0.01f;
    return m;
}

MaterialLibrary::MaterialLibrary(fs::path directory) : directory_(std::move(directory)) {}

// An empty name finds nothing; otherwise mtl is the default extension. A relative name is tried in
// the library directory first, then as given, which resolves against the working directory.
fs::path MaterialLibrary::find(const std::string& name) const {
    if (name.empty()) return {};
    const fs::path file = withDefaultExtension(fs::path(name), "mtl");
    if (!directory_.empty() && file.is_relative() && isFile(directory_ / file))
        return directory_ / file;
    return isFile(file) ? file : fs::path{};
}

// A map is looked for in the directory's texture folder, then in the directory itself, then as
// given.
fs::path MaterialLibrary::findMap(const std::string& name) const {
    if (name.empty()) return {};
    const fs::path file = withDefaultExtension(fs::path(name), "bmp");
    if (!directory_.empty() && file.is_relative()) {
        if (isFile(directory_ / kTextureMapFolder / file))
            return directory_ / kTextureMapFolder / file;
        if (isFile(directory_ / file)) return directory_ / file;
    }
    return isFile(file) ? file : fs::path{};
}

// The first call for a name inserts a default Material and returns it unchanged if the file is
// missing, unreadable or not a material. Later calls return the cached entry and do not retry.
const Material& MaterialLibrary::load(const std::string& name) {
    auto [it, fresh] = materials_.try_emplace(name);
    if (!fresh) return it->second;
    const fs::path path = find(name);
    if (path.empty()) return it->second;
    Result<std::vector<uint8_t>> bytes = readFile(path, kMaterialReadLimit);
    if (!bytes.ok()) return it->second;
    Result<MaterialFile> file = readMaterial(*bytes);
    if (!file.ok()) return it->second;
    // define writes into the slot that try_emplace made.
    return define(name, *file);
}

// Converts the file and stores the result under name, replacing any earlier entry. Each map path
// is read only once into images_; a failed read caches a null image for that path.
const Material& MaterialLibrary::define(const std::string& name, const MaterialFile& file) {
    Material m = materialFromFile(file);
    for (size_t k = 0; k < kMapCount; ++k) {
        const fs::path map = findMap(file.maps[k]);
        if (map.empty()) continue;
        auto [img, first] = images_.try_emplace(map);
        if (first) {
            Result<RgbImage> read = readBmpFile(map);
            if (read.ok()) img->second = std::make_shared<const RgbImage>(std::move(*read));
        }
        m.maps[k] = img->second;  // null when it could not be read: the map is left out
    }
    Material& slot = materials_[name];
    slot = std::move(m);
    return slot;
}

}  // namespace orv

namespace orv {

namespace {

// Formats the colour as "r,g,b", the form setColour parses.
std::string colourText(const std::array<int32_t, 3>& c) {
    return std::to_string(c[0]) + "," + std::to_string(c[1]) + "," + std::to_string(c[2]);
}

// Parses three integers in 0..255 separated by commas; the third runs to the end of the text. c
// changes only when all three pass, so "10,20" or "1,2,300" leave it as it was.
Status setColour(std::array<int32_t, 3>& c, std::string_view t) {
    std::array<int32_t, 3> v{};
    size_t at = 0;
    for (size_t k = 0; k < 3; ++k) {
        const size_t comma = k < 2 ? t.find(',', at) : t.size();
        if (comma == std::string_view::npos) return refused(msg::kNotRgb, {std::string(t)});
        const auto n = parseInteger(t.substr(at, comma - at));
        if (!n || *n < 0 || *n > 255) return refused(msg::kNotRgb, {std::string(t)});
        v[k] = *n;
        at = comma + 1;
    }
    c = v;
    return {};
}

template <class Args>
DialogField<Args> nameField(std::string label, std::string Args::*member) {
    return {std::move(label),
            {},
            [member](Args& a, std::string_view t) -> Status {
                if (t.size() > kMaterialNameLimit)
                    return refused(msg::kTooLong, {Status::textDetail(msg::kNounName), "255"});
                a.*member = std::string(t);
                return {};
            },
            [member](const Args& a) { return a.*member; }};
}

}  // namespace

// The list is built once, on the first call.
const std::vector<DialogField<MaterialChoice>>& MaterialChoice::fields() {
    static const auto list = withDefaults(
        std::vector<DialogField<MaterialChoice>>{nameField("Material", &MaterialChoice::name)});
    return list;
}

Status validate(const MaterialChoice& c) {
    return c.name.empty() ? refused(msg::kNoMaterialChosen) : Status{};
}

const std::vector<DialogField<MaterialEdit>>& MaterialEdit::fields() {
    using E = MaterialEdit;
    // Field order: the name, three colours, kMapCount map names, shininess, transparency, then the
    // preview flag.
    static const auto list = [] {
        std::vector<DialogField<E>> f;
        f.push_back(nameField("Material name", &E::name));
        const char* colours[] = {"Ambient", "Diffuse", "Specular"};
        std::array<int32_t, 3> MaterialFile::*members[] = {
            &MaterialFile::ambient, &MaterialFile::diffuse, &MaterialFile::specular};
        for (size_t k = 0; k < 3; ++k) {
            auto m = members[k];
            f.push_back({colours[k],
                         {},
                         [m](E& e, std::string_view t) { return setColour(e.file.*m, t); },
                         [m](const E& e) { return colourText(e.file.*m); }});
        }
        const char* maps[] = {"Texture", "Bump", "Reflect", "Shiny"};
        for (size_t k = 0; k < kMapCount; ++k)
            f.push_back({maps[k],
                         {},
                         [k](E& e, std::string_view t) -> Status {
                             if (t.size() > kMaterialNameLimit)
                                 return refused(msg::kTooLong,
                                                {Status::textDetail(msg::kNounMapName), "255"});
                             e.file.maps[k] = std::string(t);
                             return {};
                         },
                         [k](const E& e) { return e.file.maps[k]; }});
        // label is a string literal, so the captured pointer stays valid for as long as the static
        // list exists.
        auto percent = [](const char* label, int32_t MaterialFile::*m) {
            return DialogField<E>{
                label,
                {},
                [m, label](E& e, std::string_view t) -> Status {
                    const auto v = parseInteger(t);
                    if (!v || *v < 0 || *v > 100)
                        return refused(msg::kWholeNumberRange, {label, "0", "100"});
                    e.file.*m = *v;
                    return {};
                },
                [m](const E& e) { return std::to_string(e.file.*m); }};
        };
        f.push_back(percent("Shininess", &MaterialFile::shininess));
        f.push_back(percent("Transparency", &MaterialFile::transparency));
        f.push_back(checkField("Generate material image", &E::makePreview));
        return withDefaults(std::move(f));
    }();
    return list;
}

Status validate(const MaterialEdit& e) {
    return e.name.empty() ? refused(msg::kMaterialNeedsName) : Status{};
}

}  // namespace orv
