// The dump files: copies of requests and answers kept in the program folder for later inspection.
// Request bodies are dumped with their ticket elements masked. A dump that cannot be written is skipped.
#pragma once

#include <string>
#include <string_view>

namespace server {

// Writes the text whole (replacing the file) in the code page, with a byte-order mark when asked; the
// missing folders of the path are made first.
// False when it could not be written.
bool WriteDumpFile(const std::string& path, std::u16string_view text, int codePage, bool byteOrderMark);

// "Translation" requests by "AlwaysWriteInputToFile": 0 nothing, 2 a new "\Logs\InputFiles\File%d.xml",
// any other value "\Logs\Last Input File.xml".
void WriteInputFileDump(std::u16string_view body, int mode);
// "\Logs\Blocked Request.xml": a translation request refused for its blocked address.
void WriteBlockedRequestDump(std::u16string_view body);
// "\Logs\Problem Requests\Reboot Log%d.xml": the request text of a dead connection.
void WriteRebootLogDump(std::u16string_view requestText);
// "\Logs\Problem Requests\Bad Engine Log%d.xml": the request body of a plain-text translation that failed.
void WriteBadEngineDump(std::u16string_view body);
// "\CurrentHTML.html" and "\CurrentRTF.rtf": the translated document, UTF-8 with a byte-order mark.
void WriteCurrentHtmlDump(std::u16string_view document);
void WriteCurrentRtfDump(std::u16string_view document);

}  // namespace server
