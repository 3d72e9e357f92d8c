#pragma once
// What the material chooser shows: the folders of the material directory as a tree, and in
// each folder its materials with their preview pictures (NAME.bmp beside NAME.mtl).
//
// A material directory is the user's own folder and may hold anything: the walk follows no
// symbolic link to a folder (a link back up would never end), goes at most
// kMaxMaterialFolderDepth folders deep and stops taking entries after kMaxMaterialEntries,
// and a folder it cannot read is shown empty. The map folder TxtrMap holds pictures, not
// materials, and is left out.
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "base/status.h"
#include "output/image.h"
#include "output/material.h"

namespace orv {

inline constexpr int kMaxMaterialFolderDepth = 16;
inline constexpr size_t kMaxMaterialEntries = 20000;

struct MaterialEntry {
    // As objects name it: relative to the material directory, '/' between folders, without
    // ".mtl" (what the Material command gives the picked objects).
    std::string name;
    std::filesystem::path file;
    // NAME.bmp beside the file; empty when there is none yet.
    std::filesystem::path preview;
};

struct MaterialFolder {
    std::string name;  // the folder's own name; empty for the material directory itself
    std::filesystem::path path;
    // Both sorted by name, ignoring letter case, so the tree reads the same on every file
    // system.
    std::vector<MaterialFolder> folders;
    std::vector<MaterialEntry> materials;
};

// The tree under `directory`. CannotOpen (with the path) when the directory is not a
// readable folder; an empty tree is not a failure.
Result<MaterialFolder> readMaterialTree(const std::filesystem::path& directory);

// The folder that holds material `name` (as MaterialEntry::name spells it), and the entry;
// both null when the tree has no such material.
struct MaterialPlace {
    const MaterialFolder* folder = nullptr;
    const MaterialEntry* entry = nullptr;
};
MaterialPlace findMaterial(const MaterialFolder& root, const std::string& name);

// The picture the chooser shows for `entry`: its preview file when that reads as a BMP, else
// the preview rendered now (a ball carrying the material, as Create / Edit Material makes
// it), so a material without a picture still shows how it looks.
Result<RgbImage> materialPreviewImage(const MaterialEntry& entry, MaterialLibrary& materials);

}  // namespace orv
