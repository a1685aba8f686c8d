#pragma once

#include <QtCore/QString>
#include <QtCore/QUrl>

// Whether the desktop names an application for the URL's scheme. Web addresses open when a
// browser is there: the BROWSER variable, a system browser alternative or a default handler for
// the scheme. Any scheme is looked up with the desktop's own MIME query
// (`xdg-mime query default x-scheme-handler/<scheme>`), run with a fixed argument list and
// never through a shell. A scheme that is not a plain scheme name, a missing tool or a silent
// answer count as no handler.
bool desktopCanOpenUrl(const QUrl &url);
bool desktopHasSchemeHandler(const QString &scheme);
bool desktopHasBrowser(const QString &scheme);
