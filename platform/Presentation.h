// What the client components ask of a desktop: windows and focus, text measuring and modal dialogs. This
// server has no desktop, so the default presentation has no windows and answers every dialog by itself.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// A window as the desktop knows it; 0 is no window.
using WindowHandle = std::uintptr_t;
inline constexpr WindowHandle kNoWindow = 0;

struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool operator==(const Rect&) const = default;
};

struct Size {
    int width = 0;
    int height = 0;
    bool operator==(const Size&) const = default;
};

// A window object of the program, which hands out the handle of its window.
class Window {
public:
    virtual ~Window() = default;
    virtual WindowHandle Handle() const = 0;
};

// A fresh handle for a window object of the program.
WindowHandle NewWindowHandle();

inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;

enum class ControlKind { PushButton, StaticText };

// One control of a dialog, placed in the dialog's client coordinates.
struct DialogControl {
    int id = 0;
    ControlKind kind = ControlKind::StaticText;
    Rect rect;
    std::string text;
};

// A dialog laid out and ready to run.
struct DialogView {
    WindowHandle handle = kNoWindow;
    WindowHandle owner = kNoWindow;
    std::string caption;
    Rect window;  // on the screen
    Rect client;  // from 0, 0
    std::vector<DialogControl> controls;
    int defaultButton = IDOK;
};

class Presentation {
public:
    virtual ~Presentation() = default;
    // The application's main window, or none.
    virtual WindowHandle MainWindow() = 0;
    virtual std::string ApplicationName() = 0;
    virtual WindowHandle GetFocus() = 0;
    virtual void SetFocus(WindowHandle window) = 0;
    // The rectangle the text needs in the dialog font, drawn from 0, 0 within the width (the text is not
    // drawn): lines break at blanks when wordBreak is set, a word longer than a line sticks out to the right;
    // without it the text is one line. "&" is shown as it is.
    virtual Size CalculateTextRect(std::string_view text, int width, bool wordBreak) = 0;
    // Runs the dialog modally; the id of the button that ended it.
    virtual int RunModal(const DialogView& dialog) = 0;
};

// The default: no windows, no focus, the program's file name as application name, a fixed cell font of
// kCellWidth x kCellHeight pixels; a dialog's caption and texts are written to standard error and its
// default button answers.
class HeadlessPresentation : public Presentation {
public:
    static constexpr int kCellWidth = 8;
    static constexpr int kCellHeight = 16;

    WindowHandle MainWindow() override { return kNoWindow; }
    std::string ApplicationName() override;
    WindowHandle GetFocus() override { return focus_; }
    void SetFocus(WindowHandle window) override { focus_ = window; }
    Size CalculateTextRect(std::string_view text, int width, bool wordBreak) override;
    int RunModal(const DialogView& dialog) override;

private:
    WindowHandle focus_ = kNoWindow;
};

// The presentation in use; SetPresentation installs another (null restores the default) and returns the
// previous one. Install before the client components show anything.
Presentation& CurrentPresentation();
std::shared_ptr<Presentation> SetPresentation(std::shared_ptr<Presentation> presentation);

}  // namespace platform
