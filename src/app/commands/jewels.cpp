// Jewels and the measuring tools of the misc menu: placing stones, counting round stones,
// ring sizes and measuring distances.
#include "model/jewels.h"
#include "app/commands/helpers.h"
#include "model/gem_library.h"
#include "ops/measure.h"

namespace orv {

namespace {

using namespace commands;

Status jewel(CommandContext& c) {
    const std::string caption(uiText(31700));
    return withDialog<JewelArgs>(
        c, CommandId::Jewel, caption.c_str(), c.memory.jewel, [&](const JewelArgs& a) -> Status {
            Result<JewelPlaced> placed = placeJewel(c.doc, a);
            if (!placed.ok()) return placed.status();
            // Placed as the library asks, but the user should know why nothing shows.
            if (*placed == JewelPlaced::PlacedWithoutStone) {
                Status why = gemLibraryMissing(c.doc, jewelCutRow(a.cut).gemIndex);
                c.messages.message(
                    Status::failed(StatusCode::NothingToDo, msg::kStoneShowsNothing, why.details())
                        .message());
            }
            return Status{};
        });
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
