#pragma once

#include "neteasemusic/presentation/pages/netease_tab_strip.h"
#include "kit/widgets/music/streaming_service_page.h"

#include <QCoro/QCoroTask>

#include <memory>

class NetEaseMineProvider;
class NetEaseMusicHomeProvider;
class NetEaseRankingTab;
class NetEaseRecommendTab;

// The signed-in view: top bar with search, the tab strip, six tab pages and the mini player.
// It owns one home and one account state per visit, both loading at once.
class NetEaseMusicView : public StreamingTabHost {
    Q_OBJECT
public:
    explicit NetEaseMusicView(QWidget *parent = nullptr);
    ~NetEaseMusicView() override;
    // Reloads the home data; the state objects outlive the view until their loads end.
    QCoro::Task<> reloadHome();
    NetEaseMusicHomeProvider *homeProvider() const { return m_home; }
    NetEaseMineProvider *mineProvider() const { return m_mine; }
    NetEaseTabStrip *tabs() const { return m_tabs; }
    NetEaseRecommendTab *recommendTab() const { return m_recommend; }
    NetEaseRankingTab *rankingTab() const { return m_ranking; }

Q_SIGNALS:
    void searchRequested();
    // A tab's state reported an expired token (after the frame).
    void tokenExpired();

private:
    void scanErrors();
    struct Keeper;
    std::shared_ptr<Keeper> m_keeper;
    NetEaseMusicHomeProvider *m_home;
    NetEaseMineProvider *m_mine;
    NetEaseTabStrip *m_tabs;
    NetEaseRecommendTab *m_recommend;
    NetEaseRankingTab *m_ranking;
    bool m_expirySent = false;
};
