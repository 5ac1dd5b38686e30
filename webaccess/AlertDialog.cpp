// The alert dialog: template lookup, layout for the message, the modal run with its owner and focus.
#include "webaccess/AlertDialog.h"

#include "foundation/StringUtilities.h"
#include "foundation/UiLanguage.h"
#include "webaccess/ModalWindowOwner.h"
#include "webaccess/WindowLayout.h"

#include <algorithm>

namespace webaccess {
namespace {

// Shows a message in a dialog whose size follows the text. ShowAlertDialog settles the parent and
// template and builds the dialog; RunModalDialog wraps the run with an owner entry and puts the
// focus back afterwards. DoModal fills the view from the template, has OnInitDialog lay it out,
// and only then hands it to the presentation. The shared state is that view, whose rectangles and
// controls are changed in place before it is shown.
constexpr int kMargin = 5;
constexpr int kMinimumMeasureWidth = 100;
constexpr int kMeasureHeightLimit = 1000;

// The pointer leads into view.controls, so it holds only while that list is not changed; it is
// null when no control has the id.
platform::DialogControl* FindControl(platform::DialogView& view, int id)
{
    auto control = std::find_if(view.controls.begin(), view.controls.end(),
                                [id](const platform::DialogControl& c) { return c.id == id; });
    return control == view.controls.end() ? nullptr : &*control;
}

}  // namespace

// Without a parent the top window is asked for here, before RunModalDialog creates the owner entry
// for this dialog.
AlertDialog::AlertDialog(platform::WindowHandle parent, const std::string& templateName, int messageControlId,
                         std::string message)
    : handle_(platform::NewWindowHandle()),
      parent_(parent != platform::kNoWindow ? parent : ModalWindowOwner::GetTopWindow()),
      templateName_(foundation::LocalizedDialogName(templateName)),
      messageControlId_(messageControlId == -1 ? kAlertMessageControlId : messageControlId),
      message_(std::move(message))
{
}

AlertDialog::~AlertDialog() = default;

int AlertDialog::DoModal()
{
    std::optional<platform::DialogTemplate> dialogTemplate =
        platform::LoadDialogTemplate(platform::CurrentResourceModule(), templateName_);
    if (!dialogTemplate) {
        return -1;
    }
    // The view is filled afresh on each call, so a second run starts from the template's sizes and
    // not from the enlarged ones.
    view_ = {};
    view_.handle = handle_;
    view_.owner = parent_;
    view_.caption = dialogTemplate->caption;
    view_.window = dialogTemplate->window;
    view_.client = dialogTemplate->client;
    view_.controls = dialogTemplate->controls;
    view_.defaultButton = platform::IDOK;
    // A missing template and a failed layout both return -1, and nothing has been shown by then.
    if (!OnInitDialog()) {
        return -1;
    }
    return platform::CurrentPresentation().RunModal(view_);
}

bool AlertDialog::OnInitDialog()
{
    platform::Presentation& presentation = platform::CurrentPresentation();
    view_.caption = foundation::FormatPlaceholders(view_.caption, {presentation.ApplicationName()});

    // Both controls are checked before any layout, because the code below dereferences what
    // FindControl returns without testing it again.
    if (!FindControl(view_, platform::IDOK) || !FindControl(view_, messageControlId_)) {
        return false;
    }
    int frameHeight = view_.window.Height() - view_.client.Height();
    int clientWidth = view_.client.Width();
    platform::Size text = MeasureText(message_, {0, 0, clientWidth - 2 * kMargin, kMeasureHeightLimit}, true);

    // Tall enough for the text above the button, and never smaller than the template made it.
    int buttonHeight = GetWindowSize(*FindControl(view_, platform::IDOK)).height;
    // With text 100, frame 30 and button 25 high, this needs 100 + 30 + 25 + 10 = 165; a template
    // window of 150 grows to 165, one of 200 stays. The two margins lie below the button and
    // between it and the message.
    int height = std::max(text.height + frameHeight + buttonHeight + 2 * kMargin, view_.window.Height());
    view_.window.bottom = view_.window.top + height;
    // The frame keeps its height: 165 - 30 leaves a client area of 135.
    view_.client.bottom = view_.client.top + height - frameHeight;

    platform::DialogControl& button = *FindControl(view_, platform::IDOK);
    SetWindowBottom(button, view_.client.Height() - kMargin);
    SetWindowLeft(button, (clientWidth - GetWindowSize(button).width) / 2);

    platform::DialogControl& messageControl = *FindControl(view_, messageControlId_);
    SetWindowTextString(messageControl, message_);
    MoveWindowTo(messageControl, kMargin, 0);
    SetWindowWidth(messageControl, clientWidth - 3 * kMargin);
    // The button must already be in place, since its top edge decides where the message ends.
    SetWindowHeight(messageControl, GetWindowRectInParent(button).top - kMargin);
    return true;
}

int ShowAlertDialog(platform::WindowHandle parent, const std::string& message, const char* templateName,
                    int messageControlId)
{
    if (parent == platform::kNoWindow) {
        // If there is no main window either, the constructor falls back to the top window.
        parent = platform::CurrentPresentation().MainWindow();
    }
    AlertDialog dialog(parent, templateName ? templateName : kAlertDialogTemplate, messageControlId, message);
    return RunModalDialog(dialog);
}

int RunModalDialog(AlertDialog& dialog)
{
    platform::Presentation& presentation = platform::CurrentPresentation();
    // The focus has to be read before the dialog runs. The inner block ends the owner entry before
    // the focus is set back.
    platform::WindowHandle focus = presentation.GetFocus();
    int result = 0;
    {
        ModalWindowOwner owner(&dialog);
        result = dialog.DoModal();
    }
    presentation.SetFocus(focus);
    return result;
}

platform::Size MeasureText(const std::string& text, const platform::Rect& rect, bool wordWrap)
{
    platform::Presentation& presentation = platform::CurrentPresentation();
    // Only the width of rect is used, and it counts as at least kMinimumMeasureWidth; its height
    // does not cap the result.
    int limit = std::max(rect.Width(), kMinimumMeasureWidth);
    platform::Size size = presentation.CalculateTextRect(text, limit, wordWrap);
    if (size.width > limit) {
        int lineHeight = presentation.CalculateTextRect("aa", limit, false).height;
        // Text still wider than the limit is given extra lines: width 250 at limit 100 with lines
        // of 16 adds 250 / 100 = 2 lines, or 32. The division must come first, as whole lines are
        // counted.
        size.height += size.width / limit * lineHeight;
        size.width = limit;
    }
    return size;
}

}  // namespace webaccess
