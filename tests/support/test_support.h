#pragma once

#include <QtCore/QString>

namespace vhtest {

// Points HOME and the XDG folders at a private folder.
void prepareSandbox(const QString &root);

// The source and build trees, for fixtures and built tools.
QString sourceDir();
QString binaryDir();

// Debian's own Python, which can import the system's python3-* packages.
QString systemPython();

} // namespace vhtest
