// Layout helpers for the child windows of a dialog, all in the dialog's client coordinates.
#pragma once

#include "platform/Presentation.h"

#include <string>

namespace webaccess {

inline platform::Rect GetWindowRectInParent(const platform::DialogControl& window) { return window.rect; }

inline platform::Size GetWindowSize(const platform::DialogControl& window)
{
    return {window.rect.Width(), window.rect.Height()};
}

// Size kept.
inline void MoveWindowTo(platform::DialogControl& window, int x, int y)
{
    platform::Size size = GetWindowSize(window);
    window.rect = {x, y, x + size.width, y + size.height};
}

inline void SetWindowLeft(platform::DialogControl& window, int x) { MoveWindowTo(window, x, window.rect.top); }
inline void SetWindowTop(platform::DialogControl& window, int y) { MoveWindowTo(window, window.rect.left, y); }
// Height kept, bottom edge at y.
inline void SetWindowBottom(platform::DialogControl& window, int y)
{
    MoveWindowTo(window, window.rect.left, y - window.rect.Height());
}
// Position kept.
inline void SetWindowHeight(platform::DialogControl& window, int height) { window.rect.bottom = window.rect.top + height; }
inline void SetWindowWidth(platform::DialogControl& window, int width) { window.rect.right = window.rect.left + width; }

inline std::string GetWindowTextString(const platform::DialogControl& window) { return window.text; }
inline void SetWindowTextString(platform::DialogControl& window, const std::string& text) { window.text = text; }

}  // namespace webaccess
