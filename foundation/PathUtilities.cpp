// Paths written with "\": their parts, folder creation, the program folder and the temporary folder.
#include "foundation/PathUtilities.h"

#include "platform/Files.h"
#include "platform/ProgramFolder.h"
#include "platform/SystemErrors.h"


namespace foundation {
namespace {

// Takes apart and builds paths with backslash separators, turning system paths into that form
// where they enter. CreateFolderPath takes the root and then pulls one component after another
// through a shared position, so that parents are made before their children. GetTempFolder uses it
// to check the configured folder before settling for the fixed one.
std::string WithoutFinalBackslash(std::string path)
{
    if (!path.empty() && path.back() == '\\') {
        path.pop_back();
    }
    return path;
}

}  // namespace

std::string GetPathRoot(std::string_view path)
{
    const std::size_t slash = path.find('\\');
    return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash));
}

std::string NextPathComponent(std::string_view path, std::size_t& position)
{
    const std::size_t first = path.find('\\', position);
    if (first == std::string_view::npos) {
        return {};
    }
    // Position stays before the closing backslash, which the next call then finds as its opening
    // one. For "C:\a\b\f" the calls give "a" with position 3, "b" with position 5, then the empty
    // string.
    position = first + 1;
    const std::size_t second = path.find('\\', position);
    if (second == std::string_view::npos) {
        return {};
    }
    return std::string(path.substr(position, second - position));
}

bool CreateFolderPath(std::string_view path)
{
    std::string folder = GetPathRoot(path) + "\\";
    std::size_t position = 0;
    // An empty component ends the walk, whether it comes from the end of the path or from two
    // backslashes in a row.
    for (std::string component = NextPathComponent(path, position); !component.empty();
         component = NextPathComponent(path, position)) {
        folder += component;
        folder += '\\';
        const int error = platform::CreateFolder(folder);
        if (error != platform::NO_ERROR && error != platform::ERROR_ALREADY_EXISTS) {
            return false;
        }
    }
    return true;
}

std::string ResolveShellPath(std::string_view path)
{
    return std::string(path);
}

std::string GetProgramFolder()
{
    // The platform keeps the one definition (WENDLEMARK_HOME or the executable's folder); this is its "\\" form.
    return WithoutFinalBackslash(platform::FromSystemPath(platform::ProgramFolder()));
}

std::string GetModuleFolder()
{
    return ResolveShellPath(GetProgramFolder());
}

std::string GetTempFolder()
{
    std::string folder = WithoutFinalBackslash(platform::FromSystemPath(platform::EnvironmentVariable("TMPDIR")));
    // For "\var\tmp" this creates only "\var\", as the last part counts as a file name. Clearing
    // the folder on failure selects the fallback below.
    if (!folder.empty() && !CreateFolderPath(folder)) {
        folder.clear();
    }
    return folder.empty() ? std::string("\\tmp") : folder;
}

}  // namespace foundation
