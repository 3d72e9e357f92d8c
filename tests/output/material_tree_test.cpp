// The material chooser's tree: which files of a material directory are materials, how they
// are named and sorted, what the walk refuses to follow, and where preview pictures come from.
#include "output/material_tree.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace orv {
namespace {

namespace fs = std::filesystem;

class MaterialDir : public ::testing::Test {
  protected:
    fs::path root = fs::temp_directory_path() / ("orv-mtree-" + std::to_string(::getpid()));
    void SetUp() override {
        fs::remove_all(root);
        fs::create_directories(root);
    }
    void TearDown() override { fs::remove_all(root); }
    void put(const fs::path& rel, const std::vector<uint8_t>& bytes) const {
        fs::create_directories((root / rel).parent_path());
        std::ofstream(root / rel, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }
    void material(const fs::path& rel, std::array<int32_t, 3> diffuse = {128, 128, 128}) const {
        MaterialFile m;
        m.diffuse = diffuse;
        m.specular = {0, 0, 0};  // no highlight washing the middle out to white
        put(rel, materialBytes(m));
    }
};

std::vector<uint8_t> bmp2x2(uint8_t r, uint8_t g, uint8_t b) {
    std::vector<uint8_t> f = bmpHeader(2, 2, 0);
    for (int row = 0; row < 2; ++row) f.insert(f.end(), {b, g, r, b, g, r, 0, 0});
    return f;
}

std::vector<std::string> names(const MaterialFolder& f) {
    std::vector<std::string> out;
    for (const MaterialEntry& m : f.materials) out.push_back(m.name);
    return out;
}

TEST_F(MaterialDir, TreeNamesMaterialsAsObjectsNameThem) {
    material("Gold.mtl");
    material("silver.MTL");
    material("Amethyst.mtl");
    material("Stones/Ruby.mtl");
    material("Stones/Deep/Sapphire.mtl");
    material("TxtrMap/NotAMaterial.mtl");  // the map folder holds pictures only
    put("notes.txt", {'x'});
    put("Gold.bmp", bmp2x2(255, 0, 0));
    fs::create_directories(root / "empty");
    // A link back up must not be walked for ever.
    fs::create_directory_symlink(root, root / "Stones" / "loop");

    auto tree = readMaterialTree(root);
    ASSERT_TRUE(tree.ok());
    EXPECT_EQ(names(*tree), (std::vector<std::string>{"Amethyst", "Gold", "silver"}));
    ASSERT_EQ(tree->folders.size(), 2u);
    EXPECT_EQ(tree->folders[0].name, "empty");
    const MaterialFolder& stones = tree->folders[1];
    EXPECT_EQ(stones.name, "Stones");
    EXPECT_EQ(names(stones), (std::vector<std::string>{"Stones/Ruby"}));
    ASSERT_EQ(stones.folders.size(), 1u);
    EXPECT_EQ(names(stones.folders[0]), (std::vector<std::string>{"Stones/Deep/Sapphire"}));

    EXPECT_EQ(tree->materials[1].preview, root / "Gold.bmp");
    EXPECT_TRUE(tree->materials[0].preview.empty());

    const MaterialPlace ruby = findMaterial(*tree, "Stones/Ruby");
    ASSERT_NE(ruby.entry, nullptr);
    EXPECT_EQ(ruby.folder, &stones);
    EXPECT_EQ(ruby.entry->file, root / "Stones" / "Ruby.mtl");
    EXPECT_EQ(findMaterial(*tree, "Ruby").entry, nullptr);
    EXPECT_EQ(findMaterial(*tree, "TxtrMap/NotAMaterial").entry, nullptr);
}

TEST_F(MaterialDir, WhatIsNotAFolderCannotBeOpened) {
    material("Gold.mtl");
    for (const fs::path& p : {root / "missing", root / "Gold.mtl", fs::path()}) {
        SCOPED_TRACE(p.string());
        auto tree = readMaterialTree(p);
        ASSERT_FALSE(tree.ok());
        EXPECT_EQ(tree.status().code(), StatusCode::CannotOpen);
    }
    fs::create_directories(root / "none");
    auto empty = readMaterialTree(root / "none");
    ASSERT_TRUE(empty.ok());
    EXPECT_TRUE(empty->materials.empty());
    EXPECT_TRUE(empty->folders.empty());
}

// The stored picture when it reads; otherwise the ball rendered now in the material's
// colours, so a damaged or missing preview never leaves the chooser blank.
TEST_F(MaterialDir, PreviewIsTheStoredPictureOrOneRenderedNow) {
    material("Gold.mtl");
    put("Gold.bmp", bmp2x2(255, 0, 0));
    material("Green.mtl", {0, 255, 0});
    material("Broken.mtl", {0, 0, 255});
    put("Broken.bmp", {'B', 'M', 1, 2, 3});
    auto tree = readMaterialTree(root);
    ASSERT_TRUE(tree.ok());
    MaterialLibrary lib(root);

    auto gold = materialPreviewImage(*findMaterial(*tree, "Gold").entry, lib);
    ASSERT_TRUE(gold.ok());
    EXPECT_EQ(gold->width, 2);
    EXPECT_EQ(gold->rgb[0], 255);

    struct Case {
        const char* name;
        int channel;  // the one the material is lit in
    } rendered[] = {{"Green", 1}, {"Broken", 2}};
    for (const Case& c : rendered) {
        SCOPED_TRACE(c.name);
        auto image = materialPreviewImage(*findMaterial(*tree, c.name).entry, lib);
        ASSERT_TRUE(image.ok());
        ASSERT_EQ(image->width, 100);
        ASSERT_EQ(image->height, 100);
        const uint8_t* corner = &image->rgb[0];
        EXPECT_EQ(corner[0] + corner[1] + corner[2], 3 * 255);  // white around the ball
        const uint8_t* middle = &image->rgb[(50 * 100 + 50) * 3];
        for (int k = 0; k < 3; ++k)
            if (k == c.channel)
                EXPECT_GT(middle[k], 100);
            else
                EXPECT_LT(middle[k], 60);
    }
}

}  // namespace
}  // namespace orv
