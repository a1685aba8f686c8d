#pragma once

#include "data/models/playlist_response.h"
#include "presentation/widgets/common/app_dialog.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <initializer_list>
#include <optional>

class QLineEdit;
class QStackedLayout;
class QPainter;
class QRectF;

// One of the player's user playlists as the playlist pages keep it.
struct PlaylistModel {
    QString id;        // the decimal text of the player's integer id
    QString name;
    qint64 songCount = 0;
    QString coverUrl;  // always the default cover picture
    QStringList coverUrls; // song paths on the player whose covers stand for the playlist

    static inline const QString kDefaultCover = QStringLiteral("assets/images/icon_music_cover.webp");
    static PlaylistModel fromItem(const PlaylistItem &item);
};

// Paints an icon into a rectangle in a colour.
using PlaylistIconPainter = std::function<void(QPainter &, const QRectF &, const QColor &)>;

// The centred loading, error and empty views of the playlist pages: an icon (or the loading
// animation), a text, an optional note below it and an optional button.
class PlaylistStateView : public QWidget {
    Q_OBJECT
public:
    static QWidget *loading(QWidget *parent, const QString &text = QString());
    static QWidget *message(QWidget *parent, PlaylistIconPainter icon, const QString &text, const QString &note = QString(),
                            const QString &buttonLabel = QString(), std::function<void()> onButton = {});
    // Shows next in a page's stack. A message view is the page's one passing view: the one shown
    // before goes, and next takes its place unless it is one of the views the page keeps.
    static void show(QStackedLayout *stack, QWidget *&passing, QWidget *next, std::initializer_list<const QWidget *> kept);

private:
    explicit PlaylistStateView(QWidget *parent);
};

// Opens the song store the playlist pages read (and first the preferences, when asked); the
// failure's text when it cannot open.
QCoro::Task<std::optional<QString>> openPlaylistStore(bool readPreferences);

// A row of an options sheet: an icon and a label; a tap emits clicked().
class PlaylistSheetRow : public QAbstractButton {
    Q_OBJECT
public:
    PlaylistSheetRow(const QString &label, PlaylistIconPainter icon, QWidget *parent = nullptr);
    QSize sizeHint() const override { return QSize(320, 52); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    PlaylistIconPainter m_icon;
};

// The content of an options sheet: a header (any widget), a hairline and the rows, each closing
// the sheet with its key as the result.
class PlaylistOptionsSheet : public QWidget {
    Q_OBJECT
public:
    struct Option {
        QString key;
        QString label;
        PlaylistIconPainter icon;
    };
    PlaylistOptionsSheet(QWidget *header, const QList<Option> &options, QWidget *parent = nullptr);
    QSize sizeHint() const override;

private:
    int m_rows;
};

// A dialog asking for one name: the title, a field (pre-filled), Cancel and Done. Done with a
// blank name does nothing; otherwise the dialog closes with the trimmed name.
class PlaylistNameDialog : public AppDialogCard {
    Q_OBJECT
public:
    PlaylistNameDialog(const QString &title, const QString &name, QWidget *parent = nullptr);
    void submit();

private:
    void close(const QVariant &value);
    QLineEdit *m_field;
};

// A round "more" button of a row.
class PlaylistMoreButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit PlaylistMoreButton(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

namespace PlaylistIcons {
void paintAdd(QPainter &painter, const QRectF &rect, const QColor &color);
void paintDelete(QPainter &painter, const QRectF &rect, const QColor &color);
void paintEdit(QPainter &painter, const QRectF &rect, const QColor &color);
} // namespace PlaylistIcons
