// Dialog templates as text, the program's own alert template, and the headless text measure.
#include "platform/DialogTemplate.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

// Parses dialog templates from text, loads one from the program's resources and measures text
// without a display. Templates give places as a corner plus a size, while the parsed result holds
// rectangles with right and bottom edges. A template that breaks the format yields no dialog at
// all instead of a partial one.
TEST(DialogTemplate, ItemsGivePlacesInClientCoordinates)
{
    std::optional<DialogTemplate> dialog = ParseDialogTemplate(
        "# comment\r\ncaption  About <1> \r\n\r\nposition 10 20\r\nclient 200 60\r\nframe 6 30\r\n"
        "button 1 75 30 50 20 OK\r\nstatic 1000 5 5 190 20\r\n");
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->caption, "About <1>");
    // The frame is added to the client size: 200 + 6 wide and 60 + 30 high. From the corner 10, 20
    // this gives the edges 216 and 110.
    EXPECT_EQ(dialog->window, (Rect{10, 20, 216, 110}));
    EXPECT_EQ(dialog->client, (Rect{0, 0, 200, 60}));
    ASSERT_EQ(dialog->controls.size(), 2u);
    EXPECT_EQ(dialog->controls[0].kind, ControlKind::PushButton);
    // 75 + 50 gives the right edge 125, and 30 + 20 the bottom edge 50.
    EXPECT_EQ(dialog->controls[0].rect, (Rect{75, 30, 125, 50}));
    EXPECT_EQ(dialog->controls[0].text, "OK");
    EXPECT_EQ(dialog->controls[1].kind, ControlKind::StaticText);
    EXPECT_EQ(dialog->controls[1].id, 1000);
    EXPECT_EQ(dialog->controls[1].text, "");
}

TEST(DialogTemplate, MalformedTextsAreRefused)
{
    // The second text is a valid caption, refused because no client line follows. The last one
    // shows that a number with trailing letters is not cut down to its digits.
    for (const char* text : {"", "caption only\n", "client 200\n", "client 200 x\n", "client 200 60\nbutton 1 2 3\n",
                             "client 200 60\nwindow 1 2\n", "client 200 60\nstatic 1000 5 5 10 10x\n"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(ParseDialogTemplate(text));
    }
}

TEST(DialogTemplate, ProgramCarriesAnAlertTemplate)
{
    std::optional<DialogTemplate> dialog = LoadDialogTemplate(ProgramResources(), "kalertdialog");
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->caption, "<1>");
    int ids = 0;
    for (const DialogControl& control : dialog->controls) {
        ids += control.id == IDOK || control.id == 1000;
    }
    // Other controls add 0, so one OK button and one control 1000 make up the 2.
    EXPECT_EQ(ids, 2);
    EXPECT_FALSE(LoadDialogTemplate(ProgramResources(), "kAlertDialog_xx"));
}

TEST(HeadlessPresentation, TextBreaksAtBlanksAndLineEnds)
{
    HeadlessPresentation presentation;
    struct Case {
        const char* text;
        int width;
        bool wordBreak;
        Size expected;
    };
    const Case cases[] = {
        {"", 100, true, {0, 16}},
        {"one two three", 1000, true, {104, 16}},
        {"one two three", 60, true, {56, 32}},
        {"one\r\ntwo\nthree", 1000, true, {40, 48}},
        // One line without word breaks, whatever the width.
        {"one two three", 20, false, {104, 16}},
        // A word longer than the line sticks out.
        {"a verylongword b", 40, true, {96, 48}},
        // Characters, not bytes, of UTF-8 text.
        {"\xC3\xA9t\xC3\xA9", 100, true, {24, 16}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(presentation.CalculateTextRect(c.text, c.width, c.wordBreak), c.expected);
    }
}

}  // namespace
