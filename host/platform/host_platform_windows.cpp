#ifdef _WIN32

#include "platform/host_platform.h"

#include <QtWidgets/QWidget>

#include <windows.h>
#include <dwmapi.h>
#include <shellapi.h>
#include <shellscalingapi.h>

#include <cstdio>
#include <io.h>

namespace {

constexpr DWORD kImmersiveDarkModeAttribute = 20;

class WindowsHostPlatform final : public HostPlatform {
public:
    bool attachParentConsole() override { return ::AttachConsole(ATTACH_PARENT_PROCESS) != 0; }
    bool isDebuggerPresent() override { return ::IsDebuggerPresent() != 0; }
    bool allocateConsole() override { return ::AllocConsole() != 0; }

    bool reopenStandardStream(int fd) override
    {
        FILE *unused = nullptr;
        FILE *stream = fd == 1 ? stdout : stderr;
        return freopen_s(&unused, "CONOUT$", "w", stream) == 0;
    }

    void duplicateStandardOutput(int fd) override { _dup2(_fileno(stdout), fd); }

    void initializeComApartment() override { ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
    void uninitializeComApartment() override { ::CoUninitialize(); }

    std::optional<std::vector<std::u16string>> splitCommandLine() override
    {
        int argc = 0;
        wchar_t **argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
        if (!argv)
            return std::nullopt;
        std::vector<std::u16string> out;
        for (int i = 0; i < argc; ++i)
            out.emplace_back(reinterpret_cast<const char16_t *>(argv[i]));
        ::LocalFree(argv);
        return out;
    }

    int dpiForPoint(QPoint point) override
    {
        HMONITOR monitor = ::MonitorFromPoint(POINT{point.x(), point.y()}, MONITOR_DEFAULTTONEAREST);
        UINT dpiX = 96, dpiY = 96;
        if (FAILED(::GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &dpiX, &dpiY)))
            return 96;
        return int(dpiX);
    }

    std::optional<quint32> appsUseLightTheme() override
    {
        DWORD value = 0;
        DWORD size = sizeof(value);
        const LSTATUS status = ::RegGetValueW(HKEY_CURRENT_USER,
            L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
            L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &value, &size);
        if (status != ERROR_SUCCESS)
            return std::nullopt;
        return quint32(value);
    }

    void setImmersiveDarkMode(QWidget *window, bool dark) override
    {
        if (!window)
            return;
        const BOOL value = dark ? TRUE : FALSE;
        ::DwmSetWindowAttribute(reinterpret_cast<HWND>(window->winId()), kImmersiveDarkModeAttribute,
                                &value, sizeof(value));
    }

    void enableNonClientDpiScaling(QWidget *window) override
    {
        if (!window)
            return;
        HMODULE user32 = ::LoadLibraryA("User32.dll");
        if (!user32)
            return;
        using EnableFn = BOOL(WINAPI *)(HWND);
        if (auto fn = reinterpret_cast<EnableFn>(::GetProcAddress(user32, "EnableNonClientDpiScaling")))
            fn(reinterpret_cast<HWND>(window->winId()));
        ::FreeLibrary(user32);
    }
};

} // namespace

void setHostCommandLine(int, char **) {}

HostPlatform &defaultHostPlatform()
{
    static WindowsHostPlatform platform;
    return platform;
}

#endif
