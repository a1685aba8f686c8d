#pragma once

#include "kit/navigation/app_navigator.h"
#include "kit/widgets/music/streaming_access_gate.h"
#include "kit/widgets/music/streaming_service_page.h"

#include <nlohmann/json.hpp>

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class NetEaseMineProvider;
class NetEaseMusicHomeProvider;
class NetEaseRankingTab;
class NetEaseRecommendTab;
class SwipePageView;

// The bar over every state of the page: back, the wordmark, and search or reload (or a blank
// that keeps the wordmark centred).
class NetEaseTopBar : public StreamingTopBar {
    Q_OBJECT
public:
    enum class Action { none, search, reload };
    explicit NetEaseTopBar(Action action, QWidget *parent = nullptr);

Q_SIGNALS:
    void searchRequested();
    void reloadRequested();
};

// The six tab labels; a label's colour blends from grey to its accent (gold for HiFi and
// Dolby, red for the others) as the selection moves, and while the pages are dragged between
// two tabs. Left and Right switch while it has focus.
class NetEaseTabStrip : public StreamingTabStrip {
    Q_OBJECT
public:
    explicit NetEaseTabStrip(const QStringList &labels, QWidget *parent = nullptr);
    // Keeps the strip and the pages on one tab; the labels and the pill follow the pages'
    // position as they slide or are dragged.
    void bindPages(SwipePageView *pages);
    // The tab position the labels are drawn at (between two indexes while the pages move).
    double position() const { return m_position; }
    void setPosition(double position);
    QRect labelRect(int index) const override;
    QSize sizeHint() const override;
    // The colour of label index at tab position value (v of the tab animation).
    static QColor labelColor(int index, double value);

protected:
    void selectionMoved(int index) override;
    void paintEvent(QPaintEvent *event) override;

private:
    double m_position = 0;
    class QVariantAnimation *m_motion;
};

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

// The entry page of the cloud-music corner. It asks the player whether its cloud-music app is
// signed in and hands the token to the service, then shows the music view; otherwise a page
// that asks the user to authorise on the player, with a reload.
class NetEaseMusicPage : public QWidget {
    Q_OBJECT
public:
    using Json = nlohmann::ordered_json;

    // Pushed by Home's quick app and Discover's entry (the bottom bar hides on scroll), and by
    // the favourites hub (the bottom bar hidden).
    static void open(QWidget *context, BottomBarBehavior behavior = BottomBarBehavior::hideOnScroll);

    enum class View { loading, needLogin, music };

    explicit NetEaseMusicPage(QWidget *parent = nullptr);
    ~NetEaseMusicPage() override;

    // The gate's views, in its order.
    View view() const { return View(m_gate->view()); }
    bool isChecking() const { return m_gate->isChecking(); }
    bool loginTimedOut() const { return m_gate->loginTimedOut(); }
    QString needLoginText() const { return m_gate->needLoginText(); }
    NetEaseMusicView *musicView() const { return static_cast<NetEaseMusicView *>(m_gate->signedIn()); }
    int checksStarted() const { return m_gate->checksStarted(); }

    static bool _isDeviceLoginSuccess(const std::optional<Json> &answer);
    static bool _isLoginTimeoutResponse(const std::optional<Json> &answer);
    static bool _isNeteaseTokenExpiredError(const std::optional<QString> &text);

    QCoro::Task<> _checkAccess();
    void _refreshLoginState();
    void _showNeedLoginWhenTokenExpired();

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void openSearch();

    QMetaObject::Connection m_authExpiredListener;
    StreamingAccessGate *m_gate;
};
