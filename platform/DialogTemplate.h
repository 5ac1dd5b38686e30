// Dialog templates kept as resources of type "DIALOG": caption, size and controls, one item a line.
#pragma once

#include "platform/EmbeddedResources.h"
#include "platform/Presentation.h"

#include <optional>
#include <string_view>

namespace platform {

// A template in the form
//   caption <text>               (may hold "<1>" for the application's name)
//   position <x> <y>             (of the window on the screen; 0 0 when left out)
//   client <width> <height>
//   frame <width> <height>       (what border and caption add to the client size)
//   button <id> <x> <y> <width> <height> <text>
//   static <id> <x> <y> <width> <height> [<text>]
// with blank lines and lines starting with "#" ignored. Controls are placed in client coordinates.
struct DialogTemplate {
    std::string caption;
    Rect window;
    Rect client;
    std::vector<DialogControl> controls;
};

// Nothing when the text is not a template of this form.
std::optional<DialogTemplate> ParseDialogTemplate(std::string_view text);

// The template of that name in the module; nothing when it is missing or malformed.
std::optional<DialogTemplate> LoadDialogTemplate(const ResourceModule& module, std::string_view name);

}  // namespace platform
