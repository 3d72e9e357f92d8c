// The material commands and "Render to file" as the desktop and scripts run them: through
// dispatchCommand with a dialog answered by label.
#include "app/render_commands.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <map>

#include "base/file_io.h"
#include "model/objects.h"
#include "view/display_settings.h"
#include "view/view_camera.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

// Dialogs take the values given by label (or cancel), messages are kept, files are written.
struct Desk : DialogSource, MessageSink, FileChooser {
    std::map<std::string, std::string> values;
    bool cancel = false;
    Gathered gather(DialogRequest& r, Status& error) override {
        if (cancel) return Gathered::Cancelled;
        for (const auto& [label, text] : values) {
            const DialogControl* c = r.find(label);
            if (!c) {
                error = refused(msg::kNoSuchField, {label});
                return Gathered::Failed;
            }
            if (Status e = c->set(text); !e.ok()) {
                error = e;
                return Gathered::Failed;
            }
        }
        return Gathered::Ok;
    }
    void message(std::string_view) override {}
    std::optional<std::filesystem::path> choose(FileRole, std::string_view) override { return {}; }
};

std::unique_ptr<FacetObject> cube(float lo, float hi) {
    auto f = std::make_unique<FacetObject>();
    std::vector<Point3> p;
    for (int k = 0; k < 2; ++k)
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i < 2; ++i) p.push_back({i ? hi : lo, j ? hi : lo, k ? hi : lo});
    f->setCvs(std::move(p));
    f->faceSizes = {4, 4, 4, 4, 4, 4};
    f->faceIndices = {0, 2, 3, 1, 4, 5, 7, 6, 0, 1, 5, 4, 2, 6, 7, 3, 0, 4, 6, 2, 1, 3, 7, 5};
    return f;
}

class RenderCommands : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("orv_render_cmd_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "materials");
        ctx.materialDirectory = dir / "materials";
    }
    void TearDown() override { fs::remove_all(dir); }

    fs::path dir;
    Document doc;
    Desk desk;
    DirectFileStore store;
    DialogMemory memory;
    CommandContext ctx{doc, ViewAxes{}, desk, desk, desk, store, memory};
};

TEST_F(RenderCommands, MaterialGoesToPickedObjectsAndBooleanOperands) {
    auto b = std::make_unique<BooleanObject>();
    b->children.append(cube(0, 1));
    b->children.append(cube(2, 3));
    b->state = objstate::kPicked;
    doc.objects().append(std::move(b));
    auto other = cube(5, 6);  // not picked: keeps its material
    other->materialName = "Silver";
    doc.objects().append(std::move(other));

    desk.values = {{"Material", "Ruby"}};
    ASSERT_TRUE(dispatchCommand(CommandId::Material, ctx).ok());
    EXPECT_EQ(memory.material.name, "Ruby");
    const auto& boolean = static_cast<const BooleanObject&>(doc.objects()[0]);
    EXPECT_EQ(boolean.materialName, "Ruby");
    EXPECT_EQ(boolean.children[0].materialName, "Ruby");
    EXPECT_EQ(boolean.children[1].materialName, "Ruby");
    EXPECT_EQ(doc.objects()[1].materialName, "Silver");
    // One undo step brings the names back.
    ASSERT_TRUE(doc.undo());
    EXPECT_EQ(doc.objects()[0].materialName, "");
    EXPECT_EQ(static_cast<const BooleanObject&>(doc.objects()[0]).children[1].materialName, "");

    // A file chosen by its path inside the material directory is named relative to it.
    const fs::path file = dir / "materials" / "metals" / "Brass.mtl";
    fs::create_directories(file.parent_path());
    ASSERT_TRUE(writeFile(file, [](std::ostream& os) { return writeMaterial({}, os); }).ok());
    desk.values = {{"Material", file.string()}};
    ASSERT_TRUE(dispatchCommand(CommandId::Material, ctx).ok());
    EXPECT_EQ(memory.material.name, "metals/Brass");
}

TEST_F(RenderCommands, EditMaterialSavesTheFileAndItsPreview) {
    desk.values = {{"Material name", "Blue"}, {"Diffuse", "10,20,250"},
                   {"Shininess", "70"},       {"Transparency", "5"},
                   {"Texture", "grain"},      {"Generate material image", "on"}};
    ASSERT_TRUE(dispatchCommand(CommandId::EditMaterial, ctx).ok());
    Result<std::vector<uint8_t>> bytes = readFile(dir / "materials" / "Blue.mtl");
    ASSERT_TRUE(bytes.ok());
    Result<MaterialFile> read = readMaterial(*bytes);
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read->diffuse, (std::array<int32_t, 3>{10, 20, 250}));
    EXPECT_EQ(read->shininess, 70);
    EXPECT_EQ(read->transparency, 5);
    EXPECT_EQ(read->maps[kTextureMap], "grain");
    EXPECT_EQ(memory.material.name, "Blue");
    // The preview: a 100 x 100 BMP whose corner is the white background and whose middle
    // row is the ball, bluer than it is red. (The very centre faces the light: a shiny ball's
    // highlight is white there, so the colour is read a little to its side.)
    Result<std::vector<uint8_t>> preview = readFile(dir / "materials" / "Blue.bmp");
    ASSERT_TRUE(preview.ok());
    Result<RgbImage> img = readBmp(*preview);
    ASSERT_TRUE(img.ok());
    ASSERT_EQ(img->width, 100);
    ASSERT_EQ(img->height, 100);
    EXPECT_EQ(img->rgb[0], 255);
    const size_t centre = (50 * 100 + 22) * 3;
    EXPECT_GT(img->rgb[centre + 2], img->rgb[centre]);

    // The dialog opens with the current material's file: opening it again and confirming
    // without changes writes the same bytes.
    desk.values = {};
    ASSERT_TRUE(dispatchCommand(CommandId::EditMaterial, ctx).ok());
    EXPECT_EQ(*readFile(dir / "materials" / "Blue.mtl"), *bytes);

    // Out-of-range values are refused by the dialog; nothing is written.
    desk.values = {{"Material name", "Bad"}, {"Shininess", "101"}};
    EXPECT_FALSE(dispatchCommand(CommandId::EditMaterial, ctx).ok());
    EXPECT_FALSE(fs::exists(dir / "materials" / "Bad.mtl"));
}

TEST_F(RenderCommands, RenderToFileNeedsAViewAndLeavesNothingWhenCancelled) {
    doc.objects().append(cube(-5, 5));
    desk.values = {{"Image File", (dir / "shot").string()}, {"Width", "30"}, {"Height", "20"}};
    EXPECT_EQ(dispatchCommand(CommandId::RenderToFile, ctx).code(), StatusCode::NotAvailable);

    ViewCamera view;
    view.setSize(30, 20);
    ctx.camera = &view;
    std::vector<fs::path> shown;
    ctx.showFile = [&](const fs::path& p) { shown.push_back(p); };
    ASSERT_TRUE(dispatchCommand(CommandId::RenderToFile, ctx).ok());
    EXPECT_TRUE(fs::exists(dir / "shot.bmp"));  // ".bmp" added
    EXPECT_EQ(shown, std::vector<fs::path>{dir / "shot.bmp"});
    EXPECT_EQ(fs::file_size(dir / "shot.bmp"), 54u + 92u * 20u);

    struct Cancel final : Progress {
        bool update(double) override { return false; }
    } cancel;
    ctx.progress = &cancel;
    desk.values = {{"Image File", (dir / "shot.JPG").string()}};
    EXPECT_TRUE(dispatchCommand(CommandId::RenderToFile, ctx).isCancelled());
    EXPECT_FALSE(fs::exists(dir / "shot.JPG"));
    ctx.progress = nullptr;

    desk.cancel = true;
    EXPECT_TRUE(dispatchCommand(CommandId::RenderToFile, ctx).isCancelled());
    desk.cancel = false;
    desk.values = {{"Image File", (dir / "shot.JPG").string()}};
    ASSERT_TRUE(dispatchCommand(CommandId::RenderToFile, ctx).ok());
    // Neither the cancelled render nor the cancelled dialog showed anything.
    EXPECT_EQ(shown, (std::vector<fs::path>{dir / "shot.bmp", dir / "shot.JPG"}));
    const std::vector<uint8_t> jpg = *readFile(dir / "shot.JPG");
    ASSERT_GT(jpg.size(), 2u);
    EXPECT_EQ(jpg[0], 0xFF);
    EXPECT_EQ(jpg[1], 0xD8);
}

// The views' photo modes: "Shading in colour" shows the materials' colours without their
// maps, "Rendering" the whole look; both over the views' background colour, the picture as
// large as the view. Other modes are not the renderer's to draw.
TEST_F(RenderCommands, ViewPictureShowsColoursOrTheWholeLook) {
    // A green material with a red texture: the texture screens over the colour, so the map
    // shows as red added to the green.
    fs::create_directories(ctx.materialDirectory / kTextureMapFolder);
    std::vector<uint8_t> red = bmpHeader(1, 1, 0);
    red.insert(red.end(), {0, 0, 255, 0});
    std::ofstream(ctx.materialDirectory / kTextureMapFolder / "red.bmp", std::ios::binary)
        .write(reinterpret_cast<const char*>(red.data()), static_cast<std::streamsize>(red.size()));
    MaterialFile m;
    m.ambient = {0, 0, 0};
    m.diffuse = {0, 255, 0};
    m.specular = {0, 0, 0};
    m.maps[kTextureMap] = "red";
    const std::vector<uint8_t> bytes = materialBytes(m);
    std::ofstream(ctx.materialDirectory / "Leaf.mtl", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    auto c = cube(-5, 5);
    c->materialName = "Leaf";
    doc.objects().append(std::move(c));

    ViewCamera view;
    view.setSize(60, 40);
    CameraShared shared;
    view.setDirection(viewdir::kTop, false, shared);
    const RenderCamera camera{view.viewMatrix, view.halfHeight, view.zoom};
    struct Case {
        int mode;
        std::array<int, 3> middle;
    } cases[] = {{rendermode::kShadingInColour, {0, 255, 0}},
                 {rendermode::kRendering, {255, 255, 0}}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.mode);
        ViewPictureSettings v;
        v.width = 60;
        v.height = 40;
        v.mode = k.mode;
        v.background = 0x0A1428;  // red 40, green 20, blue 10
        MaterialLibrary lib(ctx.materialDirectory);
        auto picture = renderViewPicture(doc.objects(), camera, v, lib);
        ASSERT_TRUE(picture.ok()) << picture.status().message();
        ASSERT_EQ(picture->width, 60);
        ASSERT_EQ(picture->height, 40);
        ASSERT_EQ(picture->rgb.size(), 60u * 40u * 3u);
        auto at = [&](int x, int y) {
            const uint8_t* p = &picture->rgb[static_cast<size_t>(y * 60 + x) * 3];
            return std::array<int, 3>{p[0], p[1], p[2]};
        };
        EXPECT_EQ(at(30, 20), k.middle);
        EXPECT_EQ(at(0, 0), (std::array<int, 3>{40, 20, 10}));
    }
    for (int mode : {rendermode::kNormalWire, rendermode::kFastShading}) {
        ViewPictureSettings v;
        v.width = 60;
        v.height = 40;
        v.mode = mode;
        MaterialLibrary lib(ctx.materialDirectory);
        EXPECT_EQ(renderViewPicture(doc.objects(), camera, v, lib).status().code(),
                  StatusCode::NothingToDo);
    }
}

}  // namespace
}  // namespace orv
