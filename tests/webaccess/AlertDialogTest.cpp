// The alert dialog against a recording presentation: layout for short and long messages, the localised
// template, owner and focus, results, and the headless default.
#include "webaccess/AlertDialog.h"

#include "foundation/UiLanguage.h"
#include "platform/EmbeddedResources.h"
#include "webaccess/ModalWindowOwner.h"

#include <gtest/gtest.h>

#include <string_view>

namespace webaccess {
namespace {

using platform::Rect;

// Controls are given as id, left, top, width and height: the static 1000 spans 5 to 290 across.
// The frame sizes are added to the client area, so the window measures 308 by 101. The mark in the
// caption is replaced by the application's name.
constexpr std::string_view kTemplate =
    "caption Note from <1>\n"
    "position 200 200\n"
    "client 300 70\n"
    "frame 8 31\n"
    "static 1000 5 5 285 30\n"
    "button 1 125 40 50 24 OK\n";
constexpr std::string_view kGermanTemplate =
    "caption Hinweis von <1>\nclient 300 70\nframe 8 31\nstatic 1000 5 5 285 30\nbutton 1 125 40 50 24 OK\n";
// Has the button but no static 1000, so there is no control to take the message.
constexpr std::string_view kNoMessageControl = "caption x\nclient 300 70\nbutton 1 125 40 50 24 OK\n";

// Passes on the address of the text itself. The templates are literals that live as long as the
// program, so the table may keep the pointer.
platform::ResourceBytes Bytes(std::string_view text)
{
    return {reinterpret_cast<const unsigned char*>(text.data()), text.size()};
}

// Measures like the headless default; records each dialog it runs and answers with a chosen button.
class RecordingPresentation : public platform::HeadlessPresentation {
public:
    platform::WindowHandle mainWindow = platform::kNoWindow;
    int answer = platform::IDOK;
    std::vector<platform::DialogView> shown;
    std::vector<platform::WindowHandle> topDuringRun;

    platform::WindowHandle MainWindow() override { return mainWindow; }
    std::string ApplicationName() override { return "Translator"; }
    // The top of the owner stack has to be noted here, since the dialog is no longer on it once
    // the call has returned. Taking the focus imitates a real dialog and gives the caller
    // something to restore.
    int RunModal(const platform::DialogView& dialog) override
    {
        shown.push_back(dialog);
        topDuringRun.push_back(ModalWindowOwner::GetTopWindow());
        SetFocus(dialog.handle);
        return answer;
    }
};

class AlertDialogTest : public ::testing::Test {
protected:
    // The presentation is global to the process, so the previous one is kept and put back by the
    // destructor. Otherwise later tests, such as the headless one, would still talk to the
    // recorder.
    AlertDialogTest() { previous_ = platform::SetPresentation(presentation_); }
    ~AlertDialogTest() override { platform::SetPresentation(previous_); }

    std::shared_ptr<RecordingPresentation> presentation_ = std::make_shared<RecordingPresentation>();
    platform::ResourceTable resources_{{{"DIALOG", "kAlertDialog", Bytes(kTemplate)},
                                        {"DIALOG", "kAlertDialog_de", Bytes(kGermanTemplate)},
                                        {"DIALOG", "kBare", Bytes(kNoMessageControl)}}};
    // Must be declared after resources_: it is built from that table and, as members are destroyed
    // in reverse order, is gone before the table is.
    platform::ScopedResourceModule module_{resources_};
    foundation::ScopedUiLanguageOverride english_{foundation::kUiEnglish};

private:
    std::shared_ptr<platform::Presentation> previous_;
};

// The reference points into the view, which must outlive it. An unknown id throws and so fails the
// test instead of yielding a made-up control.
const platform::DialogControl& Control(const platform::DialogView& view, int id)
{
    for (const platform::DialogControl& control : view.controls) {
        if (control.id == id) return control;
    }
    throw std::runtime_error("no control " + std::to_string(id));
}

TEST_F(AlertDialogTest, OneLineMessageKeepsTheTemplateHeightWithTheButtonCentredAtTheBottom)
{
    EXPECT_EQ(ShowAlertDialog(platform::kNoWindow, "Server started."), platform::IDOK);
    ASSERT_EQ(presentation_->shown.size(), 1u);
    const platform::DialogView& view = presentation_->shown[0];
    EXPECT_EQ(view.caption, "Note from Translator");
    // From the template: 200 + 300 + 8 = 508 and 200 + 70 + 31 = 301. One line of 16 pixels needs
    // less than the 70 given, so the height stays.
    EXPECT_EQ(view.window, (Rect{200, 200, 508, 301}));
    EXPECT_EQ(view.client, (Rect{0, 0, 300, 70}));
    // The button moves from the template's 40 to 70 - 24 - 5 = 41, leaving 5 pixels below it; (300
    // - 50) / 2 = 125 centres it. The message then gets all from the top edge to 5 pixels above
    // the button, 41 - 5 = 36.
    EXPECT_EQ(Control(view, platform::IDOK).rect, (Rect{125, 41, 175, 65}));
    EXPECT_EQ(Control(view, 1000).rect, (Rect{5, 0, 290, 36}));
    EXPECT_EQ(Control(view, 1000).text, "Server started.");
}

TEST_F(AlertDialogTest, LongMessageGrowsTheDialogToShowItAllAboveTheButton)
{
    std::string message;
    for (int i = 0; i < 60; ++i) {
        // A character is 8 pixels wide: six words with five blanks are 35 characters or 280
        // pixels, while a seventh word would need 328 and goes to the next line.
        message += i ? " lorem" : "lorem";
    }
    ShowAlertDialog(platform::kNoWindow, message);
    const platform::DialogView& view = presentation_->shown.at(0);
    // Six words a line of 290 pixels: ten lines of 16.
    EXPECT_EQ(view.window, (Rect{200, 200, 508, 200 + 160 + 31 + 24 + 10}));
    // The client height is 160 for the text, 24 for the button and 10 for the gaps, 194 in all.
    // The button's top follows as 194 - 24 - 5 = 165, and the text ends at 160.
    EXPECT_EQ(view.client, (Rect{0, 0, 300, 194}));
    EXPECT_EQ(Control(view, platform::IDOK).rect, (Rect{125, 165, 175, 189}));
    EXPECT_EQ(Control(view, 1000).rect, (Rect{5, 0, 290, 160}));
}

TEST_F(AlertDialogTest, TextMeasureCountsTheLinesOfAWordLongerThanTheLine)
{
    // 50 characters need 400 pixels. 36 of them fit in 290, the other 14 make a second line, so
    // the height is 2 * 16 and the width is held at 290.
    EXPECT_EQ(MeasureText(std::string(50, 'x'), {0, 0, 290, 1000}, true), (platform::Size{290, 32}));
    EXPECT_EQ(MeasureText("short", {0, 0, 290, 1000}, true), (platform::Size{40, 16}));
    // Never narrower than 100 pixels.
    EXPECT_EQ(MeasureText("ab cd ef gh ij", {0, 0, 40, 1000}, true), (platform::Size{88, 32}));
    EXPECT_EQ(MeasureText("ab cd", {0, 0, 40, 1000}, false), (platform::Size{40, 16}));
}

TEST_F(AlertDialogTest, TemplateOfTheUiLanguageIsUsedWhenThereIsOne)
{
    // Restores the process-wide language when its block is left, also by an exception, so that the
    // next block and later tests start from the old value.
    struct ProcessLanguage {
        explicit ProcessLanguage(int number) : previous(foundation::ProcessUiLanguage())
        {
            foundation::SetProcessUiLanguage(number);
        }
        ~ProcessLanguage() { foundation::SetProcessUiLanguage(previous); }
        int previous;
    };
    {
        ProcessLanguage german(foundation::kUiGerman);
        AlertDialog dialog(platform::kNoWindow, kAlertDialogTemplate, -1, "Hallo");
        // The fixture's English override is alive here too, so the choice of template goes by the
        // process language and not by the override.
        EXPECT_EQ(dialog.TemplateName(), "kAlertDialog_de");
        EXPECT_EQ(RunModalDialog(dialog), platform::IDOK);
        EXPECT_EQ(presentation_->shown.at(0).caption, "Hinweis von Translator");
    }
    {
        ProcessLanguage french(foundation::kUiFrench);
        // The table has no French entry, so the name without a suffix is used. Only the name is
        // read; this dialog is not run.
        EXPECT_EQ(AlertDialog(platform::kNoWindow, kAlertDialogTemplate, -1, "Salut").TemplateName(), "kAlertDialog");
    }
}

TEST_F(AlertDialogTest, OwnerIsTheMainWindowElseTheTopOfTheOwnerStack)
{
    struct Frame : platform::Window {
        platform::WindowHandle Handle() const override { return 42; }
    } frame;
    ShowAlertDialog(platform::kNoWindow, "no owner at all");
    presentation_->mainWindow = 7;
    ShowAlertDialog(platform::kNoWindow, "main window");
    // The main window is still 7 here, so the 9 expected below shows that a given parent goes
    // before it.
    ShowAlertDialog(9, "given parent");
    // Cleared so that the stack is the only source of an owner left for the next dialog.
    presentation_->mainWindow = platform::kNoWindow;
    {
        ModalWindowOwner owner(&frame);
        ShowAlertDialog(platform::kNoWindow, "top of the stack");
    }
    ASSERT_EQ(presentation_->shown.size(), 4u);
    EXPECT_EQ(presentation_->shown[0].owner, platform::kNoWindow);
    EXPECT_EQ(presentation_->shown[1].owner, 7u);
    EXPECT_EQ(presentation_->shown[2].owner, 9u);
    EXPECT_EQ(presentation_->shown[3].owner, 42u);
    // While it runs, each dialog owns what opens above it.
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(presentation_->topDuringRun[i], presentation_->shown[i].handle);
    }
    EXPECT_EQ(ModalWindowOwner::GetTopWindow(), platform::kNoWindow);
}

TEST_F(AlertDialogTest, FocusReturnsAndTheButtonPressedIsTheResult)
{
    presentation_->SetFocus(77);
    presentation_->answer = platform::IDCANCEL;
    EXPECT_EQ(ShowAlertDialog(platform::kNoWindow, "closed with Escape"), platform::IDCANCEL);
    // If the dialog's handle were 77 as well, the next check would hold even without the focus
    // being given back.
    EXPECT_NE(presentation_->shown.at(0).handle, 77u);
    EXPECT_EQ(presentation_->GetFocus(), 77u);
}

TEST_F(AlertDialogTest, MissingTemplateOrControlGivesMinusOne)
{
    // Three ways to fail: an unknown template, a template without the message control, and a
    // control id the template lacks. In all of them RunModal is not reached, and nothing may be
    // left on the owner stack.
    EXPECT_EQ(ShowAlertDialog(platform::kNoWindow, "x", "kNoSuchDialog"), -1);
    EXPECT_EQ(ShowAlertDialog(platform::kNoWindow, "x", "kBare"), -1);
    EXPECT_EQ(ShowAlertDialog(platform::kNoWindow, "x", nullptr, 1234), -1);
    EXPECT_TRUE(presentation_->shown.empty());
    EXPECT_EQ(ModalWindowOwner::GetTopWindow(), platform::kNoWindow);
}

// Uses no fixture on purpose: with neither recorder nor test templates installed, the default
// presentation and the program's own resources are at work.
TEST(AlertDialogHeadless, DefaultPresentationWritesTheAlertAndAnswersOk)
{
    foundation::ScopedUiLanguageOverride english(foundation::kUiEnglish);
    ::testing::internal::CaptureStderr();
    int result = ShowAlertDialog(platform::kNoWindow, "Only a local server that is already started can be used.");
    std::string written = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(result, platform::IDOK);
    // The program's own template: its caption is the application's name.
    EXPECT_EQ(written, platform::CurrentPresentation().ApplicationName() +
                           ": Only a local server that is already started can be used.\n");
}

}  // namespace
}  // namespace webaccess
