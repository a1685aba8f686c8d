#include "host_entry.h"
#include "platform/host_platform.h"

#include <QtWidgets/QApplication>

int main(int argc, char **argv)
{
    setHostCommandLine(argc, argv);
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("velmorahome"));
    QApplication::setOrganizationName(QStringLiteral("com.velmora"));
    // Only the host window's quit-when-closed flag ends the loop.
    QApplication::setQuitOnLastWindowClosed(false);
    return RunHost(defaultHostPlatform());
}
