/*
 * Turns picked curves into a block object. makeBlock gathers the qualifying curves, and buildBlock
 * copies their CVs and the dialog values into a new BlockObject and has it generate its walls and
 * ends. The document then takes ownership of the block. BlockArgs::fields and validate serve the
 * dialog that supplies those values.
 */
#include "model/blocks.h"

#include <cmath>

namespace orv {

namespace {

// Label and end-kind pairs shared by both end fields, so the front and back fields offer the same
// three choices.
std::vector<std::pair<std::string, BlockObject::EndKind>> endChoices() {
    return {{"Sharp", BlockObject::kSharp},
            {"Fillet", BlockObject::kFillet},
            {"Chamfer", BlockObject::kChamfer}};
}

}  // namespace

const std::vector<DialogField<BlockArgs>>& BlockArgs::fields() {
    static const auto f = withDefaults<BlockArgs>({
        choiceField("Front End", &BlockArgs::frontEnd, endChoices()),
        choiceField("Back End", &BlockArgs::backEnd, endChoices()),
        numberField("Fillet/Chamfer radius", &BlockArgs::radius),
        numberField("Block thickness", &BlockArgs::thickness),
    });
    return f;
}

Status validate(const BlockArgs& a) {
    // Written as a negated range test so that a NaN fails it too and is refused, for thickness as
    // for radius.
    if (!(a.radius >= 0.0 && a.radius <= kMaxBlockLength))
        return refused(msg::kNumberRange, {Status::textDetail(msg::kNounFilletChamferRadius), "0",
                                           formatNumber(kMaxBlockLength)});
    if (!(a.thickness >= 0.0 && a.thickness <= kMaxBlockLength))
        return refused(msg::kNumberRange, {Status::textDetail(msg::kNounBlockThickness), "0",
                                           formatNumber(kMaxBlockLength)});
    return {};
}

std::unique_ptr<BlockObject> buildBlock(
    const std::vector<std::pair<std::vector<Point3>, int>>& profiles, const BlockArgs& args,
    const ViewAxes& axes) {
    auto b = std::make_unique<BlockObject>();
    for (int k = 0; k < 3; ++k) b->axes[k] = static_cast<uint32_t>(axes.axis[k]);
    b->frontEnd = args.frontEnd;
    b->backEnd = args.backEnd;
    b->thickness = static_cast<float>(args.thickness);
    b->radius = static_cast<float>(args.radius);
    for (const auto& [cvs, resolution] : profiles) {
        // Each profile becomes a piece holding its CV count and its resolution, with a negative
        // resolution raised to 0. The CVs of all pieces go end to end into one points array, in
        // profile order.
        b->pieces.push_back(
            {static_cast<uint32_t>(cvs.size()), static_cast<uint32_t>(std::max(resolution, 0))});
        b->points.insert(b->points.end(), cvs.begin(), cvs.end());
    }
    b->generate();
    return b;
}

BlockObject* makeBlock(Document& doc, const BlockArgs& args, const ViewAxes& axes) {
    std::vector<CurveObject*> used;
    ObjectList::Cursor c;
    while (ModelObject* o = doc.objects().nextObject(c, objstate::kPicked, kClassCurve)) {
        auto* curve = static_cast<CurveObject*>(o);
        // Curves of 2 CVs or fewer are skipped and stay picked and unchanged; every qualifying
        // curve is gathered before any is altered.
        if (curve->cvCount() > 2) used.push_back(curve);
    }
    if (used.empty()) return nullptr;
    std::vector<std::pair<std::vector<Point3>, int>> profiles;
    for (CurveObject* curve : used) {
        profiles.emplace_back(curve->cvs, static_cast<int>(curve->resolution));
        // Recorded before the state is overwritten, so the copy the history keeps holds the curve
        // as it was and undo can bring it back.
        doc.record(curve, RecordType::StateChanged);
        curve->state = -objstate::kConsumedShift;
    }
    auto* b = static_cast<BlockObject*>(doc.addObject(buildBlock(profiles, args, axes), true));
    return b;
}

}  // namespace orv
