#pragma once
// Materials: how an object looks in a rendered picture. A material is kept as a small binary
// ".mtl" file in the material directory; its image maps are BMP files in the directory's
// "TxtrMap" folder. Objects name their material (ModelObject::materialName) by the file name
// without ".mtl", relative to the material directory.
//
// Material file, little-endian:
//   0   16     magic "MORVELLAMATL0100"
//   16  9 x 4  ambient, diffuse, specular R, G, B: 32-bit integers 0-255
//   52  4      shininess, 32-bit integer 0-100
//   56  4      transparency, 32-bit integer 0-100
//   60  ...    texture, bump, reflect and shiny map names: each a 32-bit length n and n bytes
//              (no terminator); at most 255 bytes are written and kept
// The stored integers are kept as read (a value out of range survives a read and a write);
// they are clamped only when a Material is made from them.
#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "base/dialog_fields.h"
#include "base/status.h"
#include "output/image.h"

namespace orv {

inline constexpr char kMaterialMagic[] = "MORVELLAMATL0100";
inline constexpr size_t kMaterialNameLimit = 255;
inline constexpr char kTextureMapFolder[] = "TxtrMap";

enum MaterialMap { kTextureMap = 0, kBumpMap, kReflectMap, kShinyMap, kMapCount };

// A material file as stored.
struct MaterialFile {
    std::array<int32_t, 3> ambient{0, 0, 0};
    std::array<int32_t, 3> diffuse{128, 128, 128};
    std::array<int32_t, 3> specular{255, 255, 255};
    int32_t shininess = 0;
    int32_t transparency = 0;
    std::array<std::string, kMapCount> maps;
    friend bool operator==(const MaterialFile&, const MaterialFile&) = default;
};

// A foreign magic or a file cut short (anywhere, also inside the map names) is
// InvalidFormat: the caller keeps its defaults rather than half a material.
Result<MaterialFile> readMaterial(std::span<const uint8_t> bytes);
Status writeMaterial(const MaterialFile& m, std::ostream& out);
// The file's bytes as writeMaterial writes them.
std::vector<uint8_t> materialBytes(const MaterialFile& m);

// A material as the renderer uses it.
struct Material {
    std::array<float, 3> ambient{0.0f, 0.0f, 0.0f};
    std::array<float, 3> diffuse{0.5f, 0.5f, 0.5f};
    std::array<float, 3> specular{1.0f, 1.0f, 1.0f};
    // Highlight threshold (s * 0.01 - 0.001)^2 from the stored shininess s; 1 gives none.
    float highlight = 1.0f;
    float transparency = 0.0f;  // 0..1
    std::array<std::shared_ptr<const RgbImage>, kMapCount> maps;
};

// Colours / 255, shininess and transparency clamped to 0..100 first. Maps are not loaded.
Material materialFromFile(const MaterialFile& f);

// Loads materials by name from one material directory. Every name is read once and every
// map image once per path, shared by all materials that name it. Not thread-safe: load
// everything a render needs before its threads start.
class MaterialLibrary {
  public:
    explicit MaterialLibrary(std::filesystem::path directory);
    const std::filesystem::path& directory() const { return directory_; }

    // The material `name` names: NAME.mtl (".mtl" added when the name has no extension) in
    // the directory, else the name as given. A missing, foreign or short file gives the
    // defaults; a map that cannot be read is left out. An empty name gives the defaults.
    const Material& load(const std::string& name);
    // Makes `name` the material `file` describes (maps looked up as for a loaded file),
    // whatever file of that name there is: a material being edited before it is saved.
    const Material& define(const std::string& name, const MaterialFile& file);
    // Where `name`'s file would be found, or empty when there is none.
    std::filesystem::path find(const std::string& name) const;
    // Where map `name` would be found: NAME(.bmp) in TxtrMap, in the directory, as given.
    std::filesystem::path findMap(const std::string& name) const;

  private:
    std::filesystem::path directory_;
    std::map<std::string, Material> materials_;
    std::map<std::filesystem::path, std::shared_ptr<const RgbImage>> images_;
};

// "Material": the name given to the picked objects ("Gold" until the user chooses another).
struct MaterialChoice {
    std::string name = "Gold";
    static const std::vector<DialogField<MaterialChoice>>& fields();
};
Status validate(const MaterialChoice& c);

// "Create / Edit Material": a material file's values under the name it is saved as.
struct MaterialEdit {
    std::string name = "Gold";
    MaterialFile file;
    // Also render the chooser's preview picture, NAME.bmp beside the material file.
    bool makePreview = false;
    static const std::vector<DialogField<MaterialEdit>>& fields();
};
Status validate(const MaterialEdit& e);

}  // namespace orv
