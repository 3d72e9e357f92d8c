#include "base/status.h"

#include <gtest/gtest.h>

#include "base/ui_strings.h"

namespace orv {
namespace {

// What the user reads: the number's text with its details put into the "%s" marks, the rest
// after ": ", in the table's language when one is given.
TEST(Status, MessagesComeFromNumberedStringsWithTheirDetails) {
    struct Case {
        const char* text;
        std::vector<std::string> details;
        const char* expected;
    };
    const Case cases[] = {
        {"Cannot write to file!", {}, "Cannot write to file!"},
        {"Cannot write to file!", {"ring.stl"}, "Cannot write to file!: ring.stl"},
        {"%s objects in %s", {"3", "ring.ovd"}, "3 objects in ring.ovd"},
        {"%s objects", {"3", "extra"}, "3 objects: extra"},
        {"%s and %s", {"one"}, "one and "},
        {"100%", {}, "100%"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(formatMessage(c.text, c.details), c.expected);
    }

    const Status s = Status(StatusCode::CannotWrite).with("a.stl");
    EXPECT_FALSE(s.ok());
    EXPECT_EQ(s.messageId(), msg::kCannotWrite);
    EXPECT_EQ(s.message(), "Cannot write to file!: a.stl");
    StringTable german = StringTable::empty();
    german.add(msg::kCannotWrite, "Kann Datei nicht schreiben!");
    EXPECT_EQ(s.message(german), "Kann Datei nicht schreiben!: a.stl");
    // A number the table lacks falls back to the built-in text.
    EXPECT_EQ(Status(StatusCode::CannotOpen).message(german), "Cannot open file!");
}

TEST(Status, EveryFailureCodeHasAText) {
    for (int c = static_cast<int>(StatusCode::CannotOpen);
         c <= static_cast<int>(StatusCode::TooLarge); ++c) {
        SCOPED_TRACE(c);
        EXPECT_FALSE(uiText(defaultMessageId(static_cast<StatusCode>(c))).empty());
    }
    EXPECT_TRUE(Status().ok());
    EXPECT_EQ(Status().message(), "");
    EXPECT_TRUE(Status::cancelled().isCancelled());
}

TEST(Status, ResultHoldsAValueOrTheReason) {
    Result<int> good = 7;
    ASSERT_TRUE(good.ok());
    EXPECT_EQ(*good, 7);
    Result<int> bad = Status(StatusCode::TooLarge);
    EXPECT_FALSE(bad.ok());
    EXPECT_EQ(bad.status().code(), StatusCode::TooLarge);
}

}  // namespace
}  // namespace orv
