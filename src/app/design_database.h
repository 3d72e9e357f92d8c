#pragma once
// The design database: a folder of sub-folders holding designs (NAME.ovd), each with a
// preview picture NAME.bmp beside it. A design without its picture gets one rendered from its
// solid and kept in a cache folder, so the browser shows every design and pays for the
// render once.
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "base/status.h"
#include "model/document.h"
#include "output/image.h"

namespace orv {

// A database is browsed by hand; beyond these a folder is listed only in part.
inline constexpr size_t kMaxDatabaseFolders = 10000;
inline constexpr size_t kMaxDatabaseItems = 10000;
inline constexpr int kMaxDatabaseDepth = 16;

// The folder and design selected when the browser first opens, relative to the database.
inline constexpr char kDatabaseStartFolder[] = "Rings/Rings1";
inline constexpr char kDatabaseStartItem[] = "001";

// Every folder below `root`, as a path relative to it, depth first with the names of one
// level in order (letter case aside). Empty for a missing root or one without sub-folders.
// Links to folders are not followed, so a link back up cannot loop.
std::vector<std::filesystem::path> databaseFolders(const std::filesystem::path& root);

struct DatabaseItem {
    std::string name;               // the design's name without ".ovd"
    std::filesystem::path design;   // folder / name.ovd
    std::filesystem::path picture;  // the picture beside it; empty when there is none
};
// The designs of one folder (".ovd" in any letter case), in name order.
std::vector<DatabaseItem> databaseItems(const std::filesystem::path& folder);

// The design a choice names: folder / (name + ".ovd").
std::filesystem::path databaseDesign(const std::filesystem::path& folder, const std::string& name);

// Appends the chosen design's objects to `doc`, each with the next serial number.
// CannotOpen (10018) for a file that cannot be read, NoObjects (10017) for one without objects.
Status insertFromDatabase(Document& doc, const std::filesystem::path& folder,
                          const std::string& name);

// Preview pictures, square, `size` pixels a side.
class DatabasePreviews {
  public:
    // Rendered previews are kept in `cacheDirectory` (made when first needed); materials come
    // from `materialDirectory`.
    DatabasePreviews(std::filesystem::path cacheDirectory, std::filesystem::path materialDirectory,
                     int size = 128);

    // The item's own picture when it reads, else the cached render of the design as it is
    // now, else a fresh render (kept in the cache when the cache can be written). A design
    // that cannot be read or has no objects gives its status and no picture.
    Result<RgbImage> preview(const DatabaseItem& item);

    // Where the render of `design` as it is now is kept: its name changes with the design's
    // path, size, modification time and the preview size, so a changed design is rendered
    // again instead of showing its old picture.
    std::filesystem::path cachePath(const std::filesystem::path& design) const;
    int size() const { return size_; }
    // Renders made by this object (not counting pictures read back), for tests.
    int renders() const { return renders_; }

  private:
    std::filesystem::path cache_, materials_;
    int size_;
    int renders_ = 0;
};

}  // namespace orv
