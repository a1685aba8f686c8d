#pragma once

#include "neteasemusic/data/models/netease_card.h"
#include "neteasemusic/presentation/pages/netease_refreshable_tab.h"

#include <QtCore/QPointer>

#include <QCoro/QCoroTask>

#include <functional>

class NetEaseMusicHomeProvider;
class PullToRefresh;
class QScrollArea;
class QVBoxLayout;
class StateView;

// The charts sorted by category into five groups, each in the order of the toplists.
struct NetEaseToplistSections {
    QList<NetEaseCard> official;
    QList<NetEaseCard> others;
    QList<NetEaseCard> global;
    QList<NetEaseCard> language;
    QList<NetEaseCard> feature;
};

struct NetEaseOfficialTrackLine {
    QString main;
    QString secondary;
    bool operator==(const NetEaseOfficialTrackLine &) const = default;
};

// The Ranking tab: featured tiles, official charts with their top three tracks, then the
// global, language and feature tiles. It loads nothing itself.
class NetEaseRankingTab : public NetEaseRefreshableTab {
    Q_OBJECT
public:
    explicit NetEaseRankingTab(NetEaseMusicHomeProvider *home, QWidget *parent = nullptr);

    static NetEaseToplistSections buildToplistSections(const QList<NetEaseCard> &toplists);
    static QString normalizeCategory(const NetEaseCard &card);
    static NetEaseCard stripNeteaseWordInTitle(const NetEaseCard &card);
    static QList<NetEaseOfficialTrackLine> officialTrackLines(const NetEaseCard &card, const QString &updateText,
                                                              const QString &clickToView);
    // The subtitle trimmed, else the "update frequency unavailable" text.
    static QString updateText(const NetEaseCard &card, const QString &unavailable);

    void refresh() override;
    // How a refresh reloads the home data (the view keeps the state object alive meanwhile).
    void setReloader(std::function<QCoro::Task<>()> reloader) { m_reloader = std::move(reloader); }
    // What the tab shows now: "loading", "sections", "error" or "empty".
    QString shownState() const { return m_shown; }
    QWidget *content() const { return m_content; }

private:
    void rebuild();
    void openToplistDetail(const NetEaseCard &card);
    QPointer<NetEaseMusicHomeProvider> m_home;
    std::function<QCoro::Task<>()> m_reloader;
    QWidget *m_content = nullptr;
    StateView *m_stateView;
    QString m_shown;
};
