#pragma once

#include "neteasemusic/data/models/netease_card.h"
#include "kit/widgets/common/card_delegate.h"

#include <QtCore/QAbstractListModel>
#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtGui/QImage>
#include <QtWidgets/QListView>

// Covers of painted cards: asked for when a card is first painted, through the candidates and
// the byte cache, decoded off the UI thread at the card's pixel size.
class NetEaseCoverCache : public QObject {
    Q_OBJECT
public:
    explicit NetEaseCoverCache(QObject *parent = nullptr);
    // The decoded cover, or a null image while it loads or when it cannot be shown.
    QImage cover(const QString &url, const QSize &pixels);
    int requests() const { return m_requests; }

Q_SIGNALS:
    void coverReady(const QString &url);

private:
    QHash<QString, QImage> m_images;
    QSet<QString> m_asked;
    int m_requests = 0;
};

// The cards of one shelf.
class NetEaseCardModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit NetEaseCardModel(QObject *parent = nullptr);
    void setCards(const QList<NetEaseCard> &cards);
    const QList<NetEaseCard> &cards() const { return m_cards; }
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    NetEaseCoverCache *covers() const { return m_covers; }

private:
    QList<NetEaseCard> m_cards;
    NetEaseCoverCache *m_covers;
};

// A horizontal shelf of painted cards. Shift+wheel or a sideways wheel moves it a card at a time
// and the plain wheel scrolls the page; the mouse drags it; hover
// lights a card and a tooltip shows a title the ellipsis cuts; Enter or a click opens it.
class NetEaseCardStrip : public QListView {
    Q_OBJECT
public:
    enum class Kind {
        square,        // 113, subtitle shown, title cut at the edge
        toplist,       // 113, no subtitle, title 16 with an ellipsis
        album,         // 113, grey subtitle, titles with an ellipsis
        radar,         // 152, subtitle shown
        artist,        // 132 circle, centred name
        rankTile,      // 113 tile of the ranking tab, 146 high; a border for GLOBAL charts
    };
    NetEaseCardStrip(Kind kind, QWidget *parent = nullptr);
    void setCards(const QList<NetEaseCard> &cards);
    NetEaseCardModel *cardModel() const { return m_model; }
    Kind kind() const { return m_kind; }
    static int cardSide(Kind kind);
    static int stripHeight(Kind kind);
    // The cards of a kind, painted from a NetEaseCardModel's rows.
    static CardDelegate *makeDelegate(Kind kind, QObject *parent = nullptr);
    // Whether the title of a card this wide is cut.
    static bool titleIsCut(Kind kind, const QString &title, int width);

Q_SIGNALS:
    void cardActivated(const NetEaseCard &card);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    Kind m_kind;
    NetEaseCardModel *m_model;
    QPoint m_pressPos;
    int m_pressScroll = 0;
    bool m_dragging = false;
};
