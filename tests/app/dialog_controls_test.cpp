// The controls a dialog request offers: the kind a desktop builds for each field, what can be
// changed when, and couplings that must show while the dialog is open, not only after OK.
#include <gtest/gtest.h>

#include "app/commands/helpers.h"
#include "app/dispatch.h"
#include "curves/curve_edits.h"
#include "curves/ready_made.h"
#include "curves/sweep_dialogs.h"
#include "output/nc.h"
#include "output/slicer.h"

namespace orv {
namespace {

const DialogControl& control(const DialogRequest& r, std::string_view label) {
    const DialogControl* c = r.find(label);
    EXPECT_NE(c, nullptr) << label;
    static const DialogControl none{};
    return c ? *c : none;
}

bool enabled(const DialogControl& c) {
    return !c.enabled || c.enabled();
}

TEST(DialogControls, FieldsDeclareTheControlTheDesktopBuilds) {
    TransformSeriesArgs transform;
    SliceSettings slicing;
    RevolveArgs revolve;
    const DialogRequest t = commands::dialogFor(5105, "Transform", transform);
    const DialogRequest s = commands::dialogFor(9110, "Cutting into Slices", slicing);
    const DialogRequest r = commands::dialogFor(7006, "Revolve", revolve);
    struct Case {
        const DialogRequest& request;
        const char* label;
        FieldKind kind;
    } cases[] = {
        {t, "Move", FieldKind::Check},
        {t, "Move Horizontal", FieldKind::Number},
        {t, "World origin", FieldKind::Radio},
        {t, "Object axis", FieldKind::Radio},
        {t, "Copy No.", FieldKind::Integer},
        {s, "Slice File", FieldKind::File},
        {s, "Unit", FieldKind::Choice},
        {s, "RP Machine", FieldKind::Choice},
        {s, "Slice thickness", FieldKind::Number},
        {s, "Advanced Settings", FieldKind::Check},
        {s, "ASCII", FieldKind::Radio},
        {r, "Number", FieldKind::Integer},
        {r, "Degree", FieldKind::Number},
        {r, "Full revolution", FieldKind::Check},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(control(c.request, c.label).kind, c.kind);
    }
    // A spin must offer the values validation accepts, and nothing it refuses.
    EXPECT_EQ(control(t, "Copy No.").minimum, 2);
    EXPECT_EQ(control(t, "Copy No.").maximum, 10000);
    EXPECT_EQ(control(r, "Number").minimum, 1);
    EXPECT_EQ(control(r, "Number").maximum, kMaxSweepCopies);
    EXPECT_NE(control(s, "Slice File").filter.find("*.slc"), std::string::npos);
    EXPECT_TRUE(control(s, "Slice File").saving);
}

// Revolve: with "Full revolution" ticked, Number writes Degree = 360 / Number at once; without
// it the two are independent.
TEST(DialogControls, RevolveDegreeFollowsNumberWhileFullRevolution) {
    struct Case {
        const char* full;
        const char* number;
        const char* degree;
    } cases[] = {{"1", "12", "30"}, {"1", "7", "51.4286"}, {"1", "1", "360"}, {"0", "12", "90"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("full ") + c.full + ", number " + c.number);
        RevolveArgs args;
        DialogRequest r = commands::dialogFor(7006, "Revolve", args);
        ASSERT_TRUE(control(r, "Full revolution").set(c.full).ok());
        ASSERT_TRUE(control(r, "Number").set(c.number).ok());
        EXPECT_EQ(control(r, "Degree").get(), c.degree);
    }
}

// Only what the command will use can be changed: the Transform dialog's edits of rows that are
// on, the slicer's advanced settings while "Advanced Settings" is ticked. The rules follow the
// values as the user changes them.
TEST(DialogControls, EnabledStatesFollowTheValues) {
    TransformArgs transform;  // Move alone
    DialogRequest t = commands::dialogFor(5105, "Transform", transform);
    EXPECT_TRUE(enabled(control(t, "Move Horizontal")));
    EXPECT_FALSE(enabled(control(t, "Rotate Vertical")));
    EXPECT_FALSE(enabled(control(t, "Size factor")));
    ASSERT_TRUE(control(t, "Rotate").set("1").ok());
    EXPECT_TRUE(enabled(control(t, "Rotate Vertical")));
    ASSERT_TRUE(control(t, "Size").set("1").ok());
    ASSERT_TRUE(control(t, "Scale").set("1").ok());  // Scale excludes Size
    EXPECT_FALSE(enabled(control(t, "Size factor")));
    EXPECT_TRUE(enabled(control(t, "Scale In / Out")));
    // The check and radio controls themselves are always open to the user.
    EXPECT_TRUE(enabled(control(t, "Move")));
    EXPECT_TRUE(enabled(control(t, "Object axis")));

    SliceSettings slicing;
    DialogRequest s = commands::dialogFor(9110, "Cutting into Slices", slicing);
    const char* advanced[] = {"XY resolution",        "Auto XY offset", "Auto  Z  offset",
                              "Also output STL file", "ASCII",          "Binary"};
    for (const char* on : {"0", "1", "0"}) {
        ASSERT_TRUE(control(s, "Advanced Settings").set(on).ok());
        for (const char* label : advanced) {
            SCOPED_TRACE(std::string(label) + " with Advanced Settings " + on);
            EXPECT_EQ(enabled(control(s, label)), std::string(on) == "1");
        }
        EXPECT_TRUE(enabled(control(s, "Slice thickness")));
    }
}

// A radio pair set like a user clicks it (only "1" on the chosen button) and the script words
// give the same arguments.
TEST(DialogControls, ClickedRadioAndCheckMatchScriptWords) {
    TransformArgs clicked;
    DialogRequest t = commands::dialogFor(5105, "Transform", clicked);
    ASSERT_TRUE(control(t, "Object axis").set("1").ok());
    EXPECT_EQ(control(t, "World origin").get(), "0");
    ASSERT_TRUE(control(t, "Rotate").set("1").ok());
    ASSERT_TRUE(control(t, "Rotate Vertical").set("45").ok());

    TransformArgs scripted;
    for (auto [label, value] : {std::pair{"Object axis", "on"}, std::pair{"Rotate", "yes"},
                                std::pair{"Rotate Vertical", "45"}})
        ASSERT_TRUE(setField(scripted, label, value).ok()) << label;
    EXPECT_EQ(clicked.rows, scripted.rows);
    EXPECT_EQ(clicked.objectAxis, scripted.objectAxis);
    EXPECT_EQ(clicked.rotate, scripted.rotate);
    EXPECT_EQ(clicked.rows, TransformArgs::kMove | TransformArgs::kRotate);
}

TEST(DialogControls, ColourText) {
    struct Case {
        const char* text;
        std::optional<uint32_t> packed;
    } cases[] = {
        {"200,200,200", 200 + 256 * 200 + 65536 * 200},
        {" 255 , 0 , 0 ", 255},
        {"0,0,255", 255u << 16},
        {"256,0,0", std::nullopt},
        {"-1,0,0", std::nullopt},
        {"1,2", std::nullopt},
        {"1,2,3,4", std::nullopt},
        {"", std::nullopt},
        {"a,b,c", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseColour(c.text), c.packed);
        if (c.packed) {
            EXPECT_EQ(parseColour(formatColour(*c.packed)), c.packed);
        }
    }
}

// Refusals are numbered messages, so a language file translates them like any other text; the
// value the user typed travels as a detail.
TEST(DialogControls, RefusalsAreNumberedMessages) {
    CircleArgs circle;
    RevolveArgs revolve;
    SliceSettings slicing;
    struct Case {
        const char* what;
        Status status;
        int id;
        const char* shown;
    };
    const Case cases[] = {
        {"not a whole number", setField(circle, "No. of CV's", "8.5"), msg::kNotAWholeNumber,
         "\"8.5\" is not a whole number"},
        {"not a number", setField(revolve, "Degree", "ten"), msg::kScriptNotANumber,
         "\"ten\" is not a number"},
        {"not a choice", setField(slicing, "Unit", "feet"), msg::kNotOneOf,
         "\"feet\" is not one of mm, inch"},
        {"no such field", setField(circle, "Colour", "red"), msg::kNoSuchField,
         "no field \"Colour\""},
        {"count out of range", validate(DivideArgs{1}), msg::kWholeNumberRange,
         "Dividing no. must be a whole number from 2 to 10"},
        {"value given", validate([] {
             NcSettings s;
             s.stepX = -1;
             return s;
         }()),
         msg::kPositiveGiven, "Fine X step must be greater than 0 (-1 given)"},
    };
    StringTable other = StringTable::empty();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.status.code(), StatusCode::BadArgument);
        EXPECT_EQ(c.status.messageId(), c.id);
        EXPECT_EQ(c.status.message(), c.shown);
        other.add(c.id, "[%s]");
    }
    // Through another language's table the detail still reaches the user, and a value's name
    // quoted in the message is translated with it.
    EXPECT_EQ(setField(circle, "No. of CV's", "x").message(other), "[x]");
    NcSettings tool;
    tool.diameter = 0;
    const Status noTool = validate(tool);
    EXPECT_EQ(noTool.message(), "Tool diameter must be greater than 0 (0 given)");
    StringTable german = StringTable::empty();
    german.add(msg::kPositiveGiven, "%s > 0, not %s");
    german.add(msg::kNounToolDiameter, "Werkzeugdurchmesser");
    EXPECT_EQ(noTool.message(german), "Werkzeugdurchmesser > 0, not 0");
}

}  // namespace
}  // namespace orv
