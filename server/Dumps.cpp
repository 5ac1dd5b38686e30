// Dump files written whole with the file utilities; numbered names are created exclusively.
#include "server/Dumps.h"

#include "server/TextLogs.h"
#include "server/TicketMasking.h"
#include "foundation/CodePageConversion.h"
#include "foundation/FileUtilities.h"
#include "foundation/PathUtilities.h"

namespace server {
namespace {

// Saves requests and translated documents under the program folder. Request bodies are masked and
// written as UTF-16 with a byte-order mark, while translated documents go straight to the common
// writer as UTF-8. That writer turns its exceptions into false, which the other functions here
// ignore.
void WriteRequestDump(const std::string& path, std::u16string_view body)
{
    if (!path.empty()) {
        WriteDumpFile(path, MaskTicketsInDocument(body), foundation::kCodePageUtf16Le, true);
    }
}

std::string NumberedName(std::string_view pattern)
{
    // The program folder is put in front first, so the number is chosen for the full path.
    return foundation::MakeUniqueTempFileName(ProgramFilePath(pattern));
}

}  // namespace

bool WriteDumpFile(const std::string& path, std::u16string_view text, int codePage, bool byteOrderMark)
{
    try {
        // The folders come first because a file cannot be created in a missing one.
        foundation::CreateFolderPath(path);
        foundation::WriteTextFile(path, text, codePage, byteOrderMark);
        return true;
    } catch (...) {
        return false;
    }
}

void WriteInputFileDump(std::u16string_view body, int mode)
{
    if (mode == 0) {
        return;
    }
    // Only mode 2 asks for a numbered name; modes such as 1 or 3 reuse one file and keep just the
    // latest request.
    WriteRequestDump(mode == 2 ? NumberedName("\\Logs\\InputFiles\\File%d.xml")
                               : ProgramFilePath("\\Logs\\Last Input File.xml"),
                     body);
}

void WriteBlockedRequestDump(std::u16string_view body)
{
    WriteRequestDump(ProgramFilePath("\\Logs\\Blocked Request.xml"), body);
}

void WriteRebootLogDump(std::u16string_view requestText)
{
    WriteRequestDump(NumberedName("\\Logs\\Problem Requests\\Reboot Log%d.xml"), requestText);
}

void WriteBadEngineDump(std::u16string_view body)
{
    WriteRequestDump(NumberedName("\\Logs\\Problem Requests\\Bad Engine Log%d.xml"), body);
}

void WriteCurrentHtmlDump(std::u16string_view document)
{
    // The name is fixed, so each document replaces the one before.
    WriteDumpFile(ProgramFilePath("\\CurrentHTML.html"), document, foundation::kCodePageUtf8, true);
}

void WriteCurrentRtfDump(std::u16string_view document)
{
    WriteDumpFile(ProgramFilePath("\\CurrentRTF.rtf"), document, foundation::kCodePageUtf8, true);
}

}  // namespace server
