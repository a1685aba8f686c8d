#ifndef _WIN32

#include "platform/host_platform.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>

#include <unistd.h>

namespace {

// Decodes bytes as UTF-8; each byte that is not part of a valid sequence becomes a lone
// surrogate (U+DC80 + byte), so a strict conversion back to UTF-8 rejects that argument.
std::u16string decodeArgument(const char *bytes)
{
    std::u16string out;
    const auto *s = reinterpret_cast<const unsigned char *>(bytes);
    size_t i = 0;
    const size_t n = std::char_traits<char>::length(bytes);
    while (i < n) {
        unsigned char c = s[i];
        char32_t cp = 0;
        size_t len = 0;
        if (c < 0x80) {
            cp = c;
            len = 1;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            len = 2;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            len = 3;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            len = 4;
        }
        bool ok = len > 0 && i + len <= n;
        for (size_t k = 1; ok && k < len; ++k) {
            if ((s[i + k] & 0xC0) != 0x80)
                ok = false;
            else
                cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        if (ok) {
            static const char32_t minimum[5] = {0, 0, 0x80, 0x800, 0x10000};
            ok = cp >= minimum[len] && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
        }
        if (!ok) {
            out.push_back(char16_t(0xDC00 + c));
            ++i;
            continue;
        }
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(char16_t(0xD800 + (cp >> 10)));
            out.push_back(char16_t(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(char16_t(cp));
        }
        i += len;
    }
    return out;
}

class LinuxHostPlatform final : public HostPlatform {
public:
    // A Linux process always inherits its parent's standard streams.
    bool attachParentConsole() override { return true; }

    bool isDebuggerPresent() override
    {
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly))
            return false;
        const QList<QByteArray> lines = status.readAll().split('\n');
        for (const QByteArray &line : lines) {
            if (line.startsWith("TracerPid:"))
                return line.mid(10).trimmed().toInt() != 0;
        }
        return false;
    }

    bool allocateConsole() override { return false; }
    bool reopenStandardStream(int) override { return false; }
    void duplicateStandardOutput(int fd) override { ::dup2(STDOUT_FILENO, fd); }

    void initializeComApartment() override {}
    void uninitializeComApartment() override {}

    std::optional<std::vector<std::u16string>> splitCommandLine() override
    {
        int argc = 0;
        char **argv = nullptr;
        if (!commandLine(argc, argv))
            return std::nullopt;
        std::vector<std::u16string> out;
        for (int i = 0; i < argc; ++i)
            out.push_back(decodeArgument(argv[i] ? argv[i] : ""));
        return out;
    }

    int dpiForPoint(QPoint point) override
    {
        QScreen *screen = QGuiApplication::screenAt(point);
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        if (!screen)
            return 96;
        // Qt already maps logical to device pixels by the device pixel ratio; what is left for
        // the host to scale is the screen's logical DPI relative to 96.
        const qreal dpi = screen->logicalDotsPerInch();
        return dpi > 0 ? int(dpi + 0.5) : 96;
    }

    // No registry: the title bar belongs to the window manager, which follows the desktop theme.
    std::optional<quint32> appsUseLightTheme() override { return std::nullopt; }
    void setImmersiveDarkMode(QWidget *, bool) override {}
    void enableNonClientDpiScaling(QWidget *) override {}

    static bool commandLine(int &argc, char **&argv);
};

int g_argc = 0;
char **g_argv = nullptr;

bool LinuxHostPlatform::commandLine(int &argc, char **&argv)
{
    if (!g_argv)
        return false;
    argc = g_argc;
    argv = g_argv;
    return true;
}

} // namespace

void setHostCommandLine(int argc, char **argv)
{
    g_argc = argc;
    g_argv = argv;
}

HostPlatform &defaultHostPlatform()
{
    static LinuxHostPlatform platform;
    return platform;
}

#endif
