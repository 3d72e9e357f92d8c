/*
 * Builds the chooser's tree by walking the material directory once, depth-first, then answers
 * lookups and preview pictures from that tree. readMaterialTree checks the directory and hands the
 * root to Walk, which fills each MaterialFolder with its subfolders and .mtl entries, counts
 * entries across the whole walk against one shared limit, and sorts a folder's lists once its loop
 * ends. findMaterial searches the finished tree, and materialPreviewImage turns an entry into a
 * picture, either by reading the BMP beside it or by rendering one through the MaterialLibrary.
 */
#include "output/material_tree.h"

#include <algorithm>
#include <cctype>
#include <sstream>
#include <system_error>

#include "base/file_io.h"
#include "base/ui_strings.h"
#include "output/render.h"

namespace orv {

namespace fs = std::filesystem;

namespace {

// A preview is a small picture; a larger file beside a material is not read for one.
constexpr uint64_t kMaxPreviewBytes = uint64_t{4} << 20;

std::string folded(const std::string& s) {
    std::string out = s;
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// Case-folded order first and exact byte order only to break ties, so names differing only in case
// still get a fixed order: "Brass", "Copper", "copper" ('C' is 67, 'c' is 99).
bool byName(const std::string& a, const std::string& b) {
    const std::string fa = folded(a), fb = folded(b);
    return fa != fb ? fa < fb : a < b;
}

bool hasExtension(const fs::path& p, const char* ext) {
    return folded(p.extension().string()) == ext;
}

struct Walk {
    // One count for the whole walk, shared by every nested folder call: once it passes the limit,
    // each folder still open returns at its next entry.
    size_t entries = 0;

    void folder(MaterialFolder& into, const std::string& prefix, int depth) {
        std::error_code ec;
        // A folder that cannot be opened sets `ec`, so the loop never runs and the folder stays
        // empty; an error while advancing ends the loop with what was read so far.
        fs::directory_iterator it(into.path, ec), end;
        for (; !ec && it != end; it.increment(ec)) {
            if (++entries > kMaxMaterialEntries) return;
            const fs::directory_entry& e = *it;
            const std::string leaf = e.path().filename().string();
            std::error_code kind;
            // A link to a folder fails this test and also fails the regular-file test below, so it
            // is skipped entirely.
            if (e.is_directory(kind) && !e.is_symlink(kind)) {
                if (depth >= kMaxMaterialFolderDepth) continue;
                // Only at the top level and with case ignored; a folder named TxtrMap further down
                // is walked like any other.
                if (depth == 0 && folded(leaf) == folded(kTextureMapFolder)) continue;
                MaterialFolder sub;
                sub.name = leaf;
                sub.path = e.path();
                // The prefix builds the names objects use: Gold.mtl inside Metals becomes
                // "Metals/Gold".
                folder(sub, prefix + leaf + "/", depth + 1);
                into.folders.push_back(std::move(sub));
            } else if (e.is_regular_file(kind) && hasExtension(e.path(), ".mtl")) {
                MaterialEntry m;
                m.name = prefix + e.path().stem().string();
                m.file = e.path();
                fs::path preview = e.path();
                preview.replace_extension(".bmp");
                // The preview is looked up under the exact name with ".bmp", so the case of the
                // file name must match on a file system that tells case apart.
                if (fs::is_regular_file(preview, kind)) m.preview = preview;
                into.materials.push_back(std::move(m));
            }
        }
        std::sort(into.folders.begin(), into.folders.end(),
                  [](const MaterialFolder& a, const MaterialFolder& b) {
                      return byName(a.name, b.name);
                  });
        std::sort(
            into.materials.begin(), into.materials.end(),
            [](const MaterialEntry& a, const MaterialEntry& b) { return byName(a.name, b.name); });
    }
};

}  // namespace

Result<MaterialFolder> readMaterialTree(const fs::path& directory) {
    std::error_code ec;
    if (directory.empty() || !fs::is_directory(directory, ec))
        return Status::failed(StatusCode::CannotOpen, msg::kCannotOpen, {directory.string()});
    MaterialFolder root;
    root.path = directory;
    Walk{}.folder(root, "", 0);
    return root;
}

namespace {

// Depth-first, checking a folder's own materials before its subfolders; the first exact,
// case-sensitive match wins. The pointers point into `f` and stay valid only while the tree is
// neither changed nor destroyed.
MaterialPlace find(const MaterialFolder& f, const std::string& name) {
    for (const MaterialEntry& m : f.materials)
        if (m.name == name) return {&f, &m};
    for (const MaterialFolder& sub : f.folders)
        if (MaterialPlace p = find(sub, name); p.entry) return p;
    return {};
}

}  // namespace

MaterialPlace findMaterial(const MaterialFolder& root, const std::string& name) {
    return find(root, name);
}

// A preview that is missing, does not read within kMaxPreviewBytes, or is not a BMP all lead to a
// fresh render.
Result<RgbImage> materialPreviewImage(const MaterialEntry& entry, MaterialLibrary& materials) {
    if (!entry.preview.empty())
        if (auto bytes = readFile(entry.preview, kMaxPreviewBytes); bytes.ok())
            if (auto image = readBmp(*bytes); image.ok()) return image;
    std::ostringstream out;
    // The render writes a BMP into memory; a render failure is returned as it is.
    if (Status st = renderMaterialPreview(entry.name, materials, out); !st.ok()) return st;
    const std::string bytes = out.str();
    // The rendered bytes are parsed back with readBmp, so both paths give the same kind of result.
    return readBmp(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

}  // namespace orv
