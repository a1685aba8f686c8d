#pragma once

#include <QtCore/QPoint>

#include <optional>
#include <string>
#include <vector>

class QWidget;

// The few steps of the host that only exist on Windows (console, COM, registry theme,
// title-bar attribute, non-client DPI scaling, command-line splitting) sit behind this layer.
// The Linux implementation maps each onto what the desktop offers, or makes it a no-op.
class HostPlatform {
public:
    virtual ~HostPlatform() = default;

    // Console: true when the process is attached to its parent's console.
    virtual bool attachParentConsole() = 0;
    virtual bool isDebuggerPresent() = 0;
    virtual bool allocateConsole() = 0;
    // Reopens descriptor 1 or 2 on the console output device; false on failure.
    virtual bool reopenStandardStream(int fd) = 0;
    virtual void duplicateStandardOutput(int fd) = 0;

    virtual void initializeComApartment() = 0;
    virtual void uninitializeComApartment() = 0;

    // The process command line split with the system's rules; nullopt when splitting fails.
    // The first element is the program name.
    virtual std::optional<std::vector<std::u16string>> splitCommandLine() = 0;

    // DPI of the monitor nearest to a point given in unscaled logical units.
    virtual int dpiForPoint(QPoint point) = 0;

    // The user's AppsUseLightTheme value; nullopt when it cannot be read as a 32-bit value.
    virtual std::optional<quint32> appsUseLightTheme() = 0;
    virtual void setImmersiveDarkMode(QWidget *window, bool dark) = 0;
    virtual void enableNonClientDpiScaling(QWidget *window) = 0;
};

// The implementation for the platform this program was built for.
HostPlatform &defaultHostPlatform();

// Hands the process's argv to the platform layer (Linux reads the command line from it).
void setHostCommandLine(int argc, char **argv);
