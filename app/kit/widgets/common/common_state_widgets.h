#pragma once

#include <QtCore/QString>

#include <functional>
#include <optional>

class QLayout;
class QWidget;

// The loading, empty and error views every list shares; each centres its content.
// Titles and messages may be Chinese literals: they are shown in the active language.
class CommonStateWidgets {
public:
    static QWidget *buildLoadingState(QWidget *context, const std::optional<QString> &message = std::nullopt);
    static QWidget *buildEmptyState(QWidget *context, const QString &title, const QString &subtitle);
    static QWidget *buildErrorState(QWidget *context, const QString &title, const QString &message,
                                    std::function<void()> onRetry);
    static QWidget *buildMusicEmptyState(QWidget *context);
    static QWidget *buildAlbumEmptyState(QWidget *context);
    static QWidget *buildArtistEmptyState(QWidget *context);
    static QWidget *buildScanLibraryEmptyState(QWidget *context);
    // Deletes every item of a layout, and the widgets they hold, for a view built afresh in it.
    static void clearLayout(QLayout *layout);
};
