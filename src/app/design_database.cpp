/*
 * Lists the design database's folders and designs, inserts a chosen design into a document, and
 * supplies each design's preview picture. The folder list is built depth first by collectFolders
 * over subFolders, which sorts each level with nameBefore; the walk stops at kMaxDatabaseDepth
 * levels or kMaxDatabaseFolders entries. DatabasePreviews::preview tries the design's own BMP
 * first, then a cached render whose file name cachePath derives from the design's path, size,
 * modification time and the preview size. Failing both, it renders the design with renderPreview,
 * writes the bytes to the cache and decodes them in memory; renders_ counts only these fresh
 * renders.
 */
#include "app/design_database.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <sstream>
#include <system_error>

#include "model/design_file.h"
#include "output/render.h"
#include "view/view_camera.h"

namespace orv {

namespace fs = std::filesystem;

namespace {

// Each byte goes to std::tolower as an unsigned char, because a negative char value would be
// undefined behaviour there.
std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Names in order without regard to letter case; equal ones by their bytes, so the order
// never depends on how the file system lists them.
bool nameBefore(const std::string& a, const std::string& b) {
    const std::string la = lower(a), lb = lower(b);
    // For example, "ring" and "Ring" lower to the same text, so the byte comparison decides and
    // "Ring" comes first because 'R' is less than 'r'.
    return la != lb ? la < lb : a < b;
}

bool isFolder(const fs::directory_entry& e) {
    std::error_code ec;
    // The link test comes first so that a link to a folder is never treated as a folder; on error,
    // the error_code overloads return false instead of throwing.
    return !e.is_symlink(ec) && e.is_directory(ec);
}

// The sub-folders of `folder` in name order.
std::vector<std::string> subFolders(const fs::path& folder, size_t limit) {
    std::vector<std::string> names;
    std::error_code ec;
    // An error opening or advancing the listing ends the loop with what was gathered so far, so a
    // missing folder gives an empty list.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (isFolder(*it)) names.push_back(it->path().filename().string());
        // The limit applies while entries arrive, before sorting, so a very large folder keeps
        // whichever names the listing gave first.
        if (names.size() >= limit) break;
    }
    std::sort(names.begin(), names.end(), nameBefore);
    return names;
}

void collectFolders(const fs::path& root, const fs::path& relative, int depth,
                    std::vector<fs::path>& out) {
    // The root's own sub-folders are at depth 0, so no folder deeper than kMaxDatabaseDepth levels
    // below the root is collected.
    if (depth >= kMaxDatabaseDepth) return;
    for (const std::string& name : subFolders(root / relative, kMaxDatabaseFolders)) {
        // `out` is shared by every level of the recursion, so this cap counts the whole tree, not
        // one folder.
        if (out.size() >= kMaxDatabaseFolders) return;
        // The parent goes in before its children, giving for example "A", "A/x", "B".
        out.push_back(relative / name);
        collectFolders(root, relative / name, depth + 1, out);
    }
}

// 64-bit FNV-1a: a short, stable name for a cache entry.
uint64_t fnv1a(std::string_view bytes, uint64_t h = 1469598103934665603ull) {
    // Each byte is XORed in before the multiply, as FNV-1a requires; a second call that passes an
    // earlier result as `h` continues the same hash.
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

// Collects a rendered picture's rows as a BMP file image.
Status renderPreview(const ObjectList& objects, const fs::path& materials, int size,
                     std::string& bmp) {
    ViewCamera camera;
    camera.direction = viewdir::kThreeD;
    camera.resetView(viewdir::kThreeD);
    camera.setSize(size, size);
    // zoomAll first fits every object into the square picture; the shrink below then leaves a
    // margin.
    zoomAll(camera, objects);
    // Zoom all fills the picture to its edges; a preview leaves a little room around.
    camera.scaleZoom(0.85f);
    const RenderCamera view{camera.viewMatrix, camera.halfHeight, camera.zoom};
    RenderSettings settings;
    settings.width = settings.height = size;
    settings.antiAliasing = 2;
    settings.background = {255, 255, 255};
    MaterialLibrary library(materials);
    std::ostringstream out;
    // The row writer encodes the rendered rows as a BMP into the string stream.
    auto rows = makeImageRowWriter(ImageFormat::Bmp, out, renderPixelsPerMetre(view, size));
    if (Status s = renderImage(objects, view, settings, library, *rows); !s.ok()) return s;
    // A stream that failed after a successful render is reported as lack of memory.
    if (!out) return Status(StatusCode::NotEnoughMemory);
    bmp = std::move(out).str();
    return Status{};
}

}  // namespace

std::vector<fs::path> databaseFolders(const fs::path& root) {
    std::vector<fs::path> out;
    // The walk starts at the root itself, with an empty relative path and depth 0.
    collectFolders(root, {}, 0, out);
    return out;
}

std::vector<DatabaseItem> databaseItems(const fs::path& folder) {
    std::vector<DatabaseItem> items;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code ec2;
        // The extension is lowered before comparing, so "A.OVD" counts; entries that are not
        // regular files, or whose status cannot be read, are skipped.
        if (!it->is_regular_file(ec2) || lower(it->path().extension().string()) != ".ovd") continue;
        DatabaseItem item;
        item.name = it->path().stem().string();
        item.design = it->path();
        // The first of these spellings that exists is used; a picture with any other spelling of
        // ".bmp" is not found.
        for (const char* ext : {".bmp", ".BMP", ".Bmp"}) {
            fs::path picture = fs::path(it->path()).replace_extension(ext);
            if (fs::is_regular_file(picture, ec2)) {
                item.picture = picture;
                break;
            }
        }
        items.push_back(std::move(item));
        // As with folders, the cap applies before sorting.
        if (items.size() >= kMaxDatabaseItems) break;
    }
    std::sort(items.begin(), items.end(), [](const DatabaseItem& a, const DatabaseItem& b) {
        return nameBefore(a.name, b.name);
    });
    return items;
}

fs::path databaseDesign(const fs::path& folder, const std::string& name) {
    return folder / (name + ".ovd");
}

Status insertFromDatabase(Document& doc, const fs::path& folder, const std::string& name) {
    const fs::path path = databaseDesign(folder, name);
    Status s = insertDesignFile(doc, path);
    // A failing status gets the design's path added.
    return s.ok() ? s : s.with(path.string());
}

// The size is clamped: for example, 2000 becomes 1024 and 0 becomes 16.
DatabasePreviews::DatabasePreviews(fs::path cacheDirectory, fs::path materialDirectory, int size)
    : cache_(std::move(cacheDirectory)),
      materials_(std::move(materialDirectory)),
      size_(std::clamp(size, 16, 1024)) {}

fs::path DatabasePreviews::cachePath(const fs::path& design) const {
    std::error_code ec;
    // The absolute path is hashed, so one design reached through different relative paths gets one
    // cache name; if the absolute path cannot be formed, the path as given is used.
    fs::path absolute = fs::absolute(design, ec);
    if (ec) absolute = design;
    uint64_t h = fnv1a(absolute.lexically_normal().string());
    const auto bytes = fs::file_size(design, ec);
    // A size or time that cannot be read counts as 0, so a cache name is still formed.
    const uint64_t sizeKey = ec ? 0 : uint64_t(bytes);
    const auto time = fs::last_write_time(design, ec);
    const int64_t timeKey = ec ? 0 : int64_t(time.time_since_epoch().count());
    const std::string key =
        std::to_string(sizeKey) + "/" + std::to_string(timeKey) + "/" + std::to_string(size_);
    // The hash continues from the path's hash, so the path, size, time and preview size all shape
    // the name.
    h = fnv1a(key, h);
    char name[32];
    // Sixteen zero-padded hex digits plus ".bmp" fit easily within the 32-byte buffer.
    std::snprintf(name, sizeof name, "%016llx.bmp", static_cast<unsigned long long>(h));
    return cache_ / name;
}

Result<RgbImage> DatabasePreviews::preview(const DatabaseItem& item) {
    // A picture that does not read is no reason to show nothing: the design is rendered.
    if (!item.picture.empty())
        if (auto own = readBmpFile(item.picture); own.ok()) return own;
    const fs::path cached = cachePath(item.design);
    std::error_code ec;
    if (fs::is_regular_file(cached, ec))
        if (auto kept = readBmpFile(cached); kept.ok()) return kept;

    Document doc;
    // A Damaged design is still rendered from whatever objects it gave.
    if (Status s = openDesignFile(doc, item.design); !s.ok() && s.code() != StatusCode::Damaged)
        return s.with(item.design.string());
    if (doc.objects().empty()) return Status(StatusCode::NoObjects).with(item.design.string());
    std::string bmp;
    if (Status s = renderPreview(doc.objects(), materials_, size_, bmp); !s.ok()) return s;
    // The count rises only after a render succeeds.
    ++renders_;
    const auto* data = reinterpret_cast<const uint8_t*>(bmp.data());
    // The cache is a convenience: a folder that cannot be written only costs a render later.
    fs::create_directories(cache_, ec);
    // A failed write is ignored; the picture is still returned from the bytes in memory.
    if (!ec) (void)writeFileBytes(cached, {data, bmp.size()});
    return readBmp({data, bmp.size()});
}

}  // namespace orv
