// Jewels and the measuring tools of the misc menu: placing stones, counting round stones,
// ring sizes and measuring distances.
#include <memory>
#include <sstream>

#include "app/commands/helpers.h"
#include "kernel/view_axes.h"
#include "model/gem_library.h"
#include "model/jewels.h"
#include "ops/measure.h"
#include "output/image.h"
#include "output/render.h"

namespace orv {

namespace {

using namespace commands;

// The side of a cut's picture in the Jewel list, in pixels.
constexpr int kJewelPictureSize = 50;

// Seen from above and a little from the front, so that the table and the crown's facets
// both show, the stone filling most of the picture.
std::vector<uint8_t> cutPicture(GemLibrary& library, const JewelCutRow& row,
                                MaterialLibrary& materials) {
    Matrix4 composite;
    const ModelObject* stone = library.resolve(row.gemIndex, composite);
    if (!stone) return {};
    std::unique_ptr<ModelObject> shown = stone->clone();
    // The round stone at its 2 mm library size; the others as the list places them.
    const Point3 scale = row.cut == JewelCut::Round ? Point3{1, 1, 1} : row.scale;
    shown->transform(composite * Matrix4::scaling(scale.x, scale.y, scale.z), true);
    const BoundingBox box = shown->boundingBox(Matrix4::identity());
    if (box.empty()) return {};
    const Point3 centre = 0.5f * (box.lo + box.hi);
    shown->transform(Matrix4::translation(-centre.x, -centre.y, -centre.z), true);
    shown->materialName = row.material;
    ObjectList list;
    list.append(std::move(shown));
    const float reach = 0.5f * length(box.hi - box.lo);
    const RenderCamera camera{rotateScreen(directionRotation(3), 0, 0.5f), reach * 1.05f, 1.0f};
    RenderSettings s;
    s.width = s.height = kJewelPictureSize;
    s.antiAliasing = 3;
    s.background = {255, 255, 255};
    s.threads = 1;
    std::ostringstream bmp;
    auto rows =
        makeImageRowWriter(ImageFormat::Bmp, bmp, renderPixelsPerMetre(camera, kJewelPictureSize));
    if (!renderImage(list, camera, s, materials, *rows).ok()) return {};
    const std::string bytes = std::move(bmp).str();
    return {bytes.begin(), bytes.end()};
}

Status jewel(CommandContext& c) {
    JewelArgs args = c.memory.jewel;
    DialogRequest request = dialogFor(toInt(CommandId::Jewel), std::string(uiText(31700)), args);
    // The desktop shows the cut list with a picture of each stone, made from the library the
    // stones come from, when the dialog asks for it.
    auto materials = std::make_shared<MaterialLibrary>(c.materialDirectory);
    request.controls[0].picture = [gems = c.doc.gems(), materials](size_t i) {
        const auto& cuts = jewelCuts();
        if (!gems || i >= cuts.size()) return std::vector<uint8_t>{};
        return cutPicture(*gems, cuts[i], *materials);
    };
    Status error;
    switch (c.dialogs.gather(request, error)) {
        case Gathered::Cancelled:
            return Status::cancelled();
        case Gathered::Failed:
            return error;
        case Gathered::Ok:
            break;
    }
    if (Status invalid = validate(args); !invalid.ok()) return invalid;
    c.memory.jewel = args;
    Result<JewelPlaced> placed = placeJewel(c.doc, args);
    if (!placed.ok()) return placed.status();
    // Placed as the library asks, but the user should know why nothing shows.
    if (*placed == JewelPlaced::PlacedWithoutStone) {
        Status why = gemLibraryMissing(c.doc, jewelCutRow(args.cut).gemIndex);
        c.messages.message(
            Status::failed(StatusCode::NothingToDo, msg::kStoneShowsNothing, why.details())
                .message());
    }
    return Status{};
}

Status countRoundJewelsCommand(CommandContext& c) {
    c.messages.message(
        roundJewelReport(countRoundJewels(c.doc.objects(), c.exportOptions.layerOn)));
    return {};
}

// The circle tool then opens with the ring's inner diameter.
Status ringSize(CommandContext& c) {
    const std::string caption(uiText(33900));
    return withDialog<RingSizeArgs>(c, CommandId::RingSize, caption.c_str(), c.memory.ringSize,
                                    [&](const RingSizeArgs& a) {
                                        c.memory.circle.diameter = ringDiameter(a);
                                        return dispatchCommand(CommandId::Circle, c);
                                    });
}

Status measureDistance(CommandContext& c) {
    if (!c.interaction || !startMeasuring(*c.interaction))
        return Status::failed(StatusCode::NotAvailable, msg::kMeasureNeedsView);
    return {};
}

}  // namespace

void addJewelCommands(CommandRegistry& r) {
    using C = CommandId;
    r.add({
        row(C::Jewel, "misc.jewel", jewel),
        row(C::CountRoundJewels, "measure.count-round-jewels", countRoundJewelsCommand),
        row(C::RingSize, "measure.ring-size", ringSize),
        row(C::MeasureDistance, "measure.distance", measureDistance),
    });
}

}  // namespace orv
