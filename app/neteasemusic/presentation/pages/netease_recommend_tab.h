#pragma once

#include "neteasemusic/data/models/netease_card.h"
#include "neteasemusic/presentation/pages/netease_refreshable_tab.h"

#include <QtCore/QDate>
#include <QtCore/QPointer>

#include <QCoro/QCoroTask>

#include <functional>

class NetEaseMusicHomeProvider;
class NetEaseMusicHomeService;
class PullToRefresh;
class QScrollArea;
class StateView;

// The Recommend tab: the three quick cards, the hearted songs in pages of three, then the
// recommended playlists, artists, featured charts, hot albums and radar playlists.
class NetEaseRecommendTab : public NetEaseRefreshableTab {
    Q_OBJECT
public:
    explicit NetEaseRecommendTab(NetEaseMusicHomeProvider *home, QWidget *parent = nullptr);

    static inline const QStringList quickKinds{QStringLiteral("daily_song_rec"), QStringLiteral("user_like"), QStringLiteral("fm")};
    // The built-in card of a quick kind.
    static NetEaseCard fallbackQuickCard(const QString &kind, const QObject *context);
    // The three cards of the row: the first service card of each kind (by trimmed type), else
    // the built-in one.
    static QList<NetEaseCard> quickCardsFor(const QList<NetEaseCard> &quickCards, const QObject *context);
    static QString resolveRecommendSourceId(const NetEaseCard &card, const QString &fallback);
    // The song cards of the heart section cut into pages of three.
    static QList<QList<NetEaseCard>> heartPages(const QList<NetEaseCard> &songs);
    // The day written on the daily card's icon and its pixel size (10 for one digit, 9 for two).
    static std::pair<QString, int> dailyIconText(const QDate &date);

    QCoro::Task<> _onQuickCardTapInternal(NetEaseCard card);
    QCoro::Task<> _playSongInternal(NetEaseCard card);
    void openSongSheet(const NetEaseCard &card);
    void refresh() override;
    // How a refresh reloads the home data (the view keeps the state object alive meanwhile).
    void setReloader(std::function<QCoro::Task<>()> reloader) { m_reloader = std::move(reloader); }

    // What the tab shows now: "loading", "sections", or "fallback" (built-in quick cards only).
    QString shownState() const { return m_shown; }
    QWidget *content() const { return m_content; }

    static NetEaseMusicHomeService &_homeService();

private:
    void rebuild();
    void onQuickCardTap(const NetEaseCard &card);
    void playSong(const NetEaseCard &card);
    void openPlaylistDetail(const NetEaseCard &card);
    void openAlbumDetail(const NetEaseCard &card, bool daily);
    void openArtistDetail(const NetEaseCard &card);
    void openToplistDetail(const NetEaseCard &card);
    void openRecommendPlaylistCollection();

    QPointer<NetEaseMusicHomeProvider> m_home;
    std::function<QCoro::Task<>()> m_reloader;
    StateView *m_stateView;
    QWidget *m_content = nullptr;
    // Room below the last section for the bottom chrome.
    int m_endRoom = 0;
    QString m_shown;
    QString m_errorLine;
};
