// Short progress and problem texts of the library, handed to whatever shows them.
#pragma once

#include <functional>
#include <string>

namespace webaccess {

// Level 0 progress, 1 connection problems, 2 failures of the local server. Narrow text in the system
// code page.
void ReportStatus(int level, const std::string& text);

// Who receives the reports; an empty function drops them (the server shows none).
using StatusReportHandler = std::function<void(int level, const std::string& text)>;
void SetStatusReportHandler(StatusReportHandler handler);

}  // namespace webaccess
