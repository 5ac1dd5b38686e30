// A small modal dialog that shows a message above an OK button, its height following the text.
#pragma once

#include "platform/DialogTemplate.h"
#include "platform/Presentation.h"

#include <optional>
#include <string>

namespace webaccess {

inline constexpr const char* kAlertDialogTemplate = "kAlertDialog";
inline constexpr int kAlertMessageControlId = 1000;

class AlertDialog : public platform::Window {
public:
    // No parent: the top of the owner-window stack. The template is the one for the UI language
    // ("kAlertDialog_de") when the resources hold it. A message control id of -1 means 1000.
    AlertDialog(platform::WindowHandle parent, const std::string& templateName, int messageControlId,
                std::string message);
    ~AlertDialog() override;

    platform::WindowHandle Handle() const override { return handle_; }
    platform::WindowHandle Parent() const { return parent_; }
    const std::string& TemplateName() const { return templateName_; }

    // Runs the dialog modally: the id of the button that ended it, or -1 when the template is missing
    // or lacks the OK button or the message control.
    int DoModal();
    // Fills the caption and lays the controls out for the message; false when a control is missing.
    virtual bool OnInitDialog();
    // The dialog as laid out by the last OnInitDialog.
    const platform::DialogView& View() const { return view_; }

private:
    platform::WindowHandle handle_;
    platform::WindowHandle parent_;
    std::string templateName_;
    int messageControlId_;
    std::string message_;
    platform::DialogView view_;
};

// Shows the message and returns the dialog's result. No parent: the application's main window; no template
// name: "kAlertDialog"; a message control id of -1: 1000.
int ShowAlertDialog(platform::WindowHandle parent, const std::string& message, const char* templateName = nullptr,
                    int messageControlId = -1);

// Runs a dialog with the focus given back afterwards to the window that had it, the dialog being the
// owner of whatever opens above it meanwhile.
int RunModalDialog(AlertDialog& dialog);

// The size the text needs within the rectangle's width (at least 100); a word longer than the line adds
// the lines it would take.
platform::Size MeasureText(const std::string& text, const platform::Rect& rect, bool wordWrap);

}  // namespace webaccess
