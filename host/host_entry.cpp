/*
 * Brings the host process up and down: RunHost() settles the console, starts the COM apartment,
 * describes the project, opens the window and stays in its message loop until that returns the
 * exit code. The other functions prepare its inputs and its console. Operating-system calls go
 * through the HostPlatform passed in.
 */
#include "host_entry.h"

#include "engine_host_window.h"
#include "platform/host_platform.h"

#include "core/platform/engine_api.h"

#include <QtCore/QString>

#include <cstdio>
#include <iostream>

namespace {
#ifdef _WIN32
constexpr char16_t kSeparator = u'\\';
#else
constexpr char16_t kSeparator = u'/';
#endif
// The engine expects its assets under this fixed folder name.
constexpr const char16_t *kAssetFolderName = u"assets";
} // namespace

// dataFolder comes without a trailing separator, since one is added here: data gives data/assets,
// data/icudtl.dat and data/app.so where the separator is a slash.
EngineProject BuildEngineProject(const std::u16string &dataFolder)
{
    EngineProject project;
    project.assetsPath = dataFolder + kSeparator + kAssetFolderName;
    project.icuDataPath = dataFolder + kSeparator + u"icudtl.dat";
    project.applicationLibraryPath = dataFolder + kSeparator + u"app.so";
    return project;
}

// Converts all or nothing: one unpaired surrogate makes the whole result empty, as do null and a
// zero length. A given length is taken as it is, so the text then needs no terminator.
std::string ConvertUtf16ToUtf8(const char16_t *text, std::optional<size_t> length)
{
    if (!text)
        return {};
    const size_t n = length ? *length : std::char_traits<char16_t>::length(text);
    if (n == 0)
        return {};
    // First pass: the exact UTF-8 length, failing on any unpaired surrogate.
    size_t bytes = 0;
    for (size_t i = 0; i < n; ++i) {
        const char16_t c = text[i];
        if (c < 0x80) {
            bytes += 1;
        } else if (c < 0x800) {
            bytes += 2;
        } else if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 1 >= n || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF)
                return {};
            bytes += 4;
            ++i;
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            return {};
        } else {
            bytes += 3;
        }
    }
    std::string out;
    out.reserve(bytes);
    for (size_t i = 0; i < n; ++i) {
        char32_t cp = text[i];
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            // Joins the two halves: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600, written
            // below as F0 9F 98 80. text[i + 1] needs no check, because the first pass has
            // rejected broken pairs.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00);
            ++i;
        }
        if (cp < 0x80) {
            out.push_back(char(cp));
        } else if (cp < 0x800) {
            out.push_back(char(0xC0 | (cp >> 6)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(char(0xE0 | (cp >> 12)));
            out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(char(0xF0 | (cp >> 18)));
            out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        }
    }
    if (out.size() != bytes)
        return {};
    return out;
}

std::vector<std::string> CollectEntryArguments(HostPlatform &platform)
{
    std::vector<std::string> arguments;
    const auto split = platform.splitCommandLine();
    if (!split)
        return arguments;
    // Entry 0 is the program itself. An argument that cannot be converted stays as an empty
    // string, so the later ones keep their positions.
    for (size_t i = 1; i < split->size(); ++i)
        arguments.push_back(ConvertUtf16ToUtf8((*split)[i].c_str(), (*split)[i].size()));
    return arguments;
}

void OpenDebugConsole(HostPlatform &platform, const VhEngineApi *api)
{
    if (!platform.allocateConsole())
        return;
    // 1 and 2 are the descriptors of standard output and standard error; duplicating is the
    // fallback when reopening fails.
    if (!platform.reopenStandardStream(1))
        platform.duplicateStandardOutput(1);
    if (!platform.reopenStandardStream(2))
        platform.duplicateStandardOutput(2);
    std::ios::sync_with_stdio();
    if (api && api->resyncOutputStreams)
        api->resyncOutputStreams();
}

int RunHost(HostPlatform &platform, const VhEngineApi *api)
{
    // A new console is opened when there is no parent console to attach to and a debugger is
    // present.
    if (!platform.attachParentConsole() && platform.isDebuggerPresent())
        OpenDebugConsole(platform, api);

    platform.initializeComApartment();

    EngineProject project = BuildEngineProject(u"data");
    // Filled in before the window is built, because the window keeps its own copy of the project.
    project.entrypointArguments = CollectEntryArguments(platform);

    auto *window = new EngineHostWindow(platform, project, api);
    const Win32Window::Point origin{10, 10};
    const Win32Window::Size size{1280, 720};
    if (!window->OpenWindow(QString::fromUtf8(kHostWindowTitle), origin, size)) {
        delete window;
        return 1;
    }
    window->SetQuitWhenClosed(true);
    const int code = window->runMessageLoop();

    platform.uninitializeComApartment();
    delete window;
    return code;
}
