#pragma once

#include "kit/widgets/music/streaming_access_gate.h"
#include "kit/widgets/music/streaming_service_page.h"
#include "applemusic/data/services/apple_music_device_control_service.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

class AppleMusicGenresProvider;
class AppleMusicHomeProvider;
class AppleMusicHomeTab;
class AppleMusicPlaybackScope;
class AppleMusicRankingProvider;
class SwipePageView;

// The bar over every Apple Music page state: back, the service's tile and name, and either the
// search or the refresh button (or a blank that keeps the title centred).
class AppleMusicTopBar : public StreamingTopBar {
    Q_OBJECT
public:
    enum class Action { none, search, refresh };
    AppleMusicTopBar(Action action, QWidget *parent = nullptr);

Q_SIGNALS:
    void searchRequested();
    void refreshRequested();
};

// The centred strip of the four tab names; Left and Right switch tabs while it has the focus.
class AppleMusicTabStrip : public StreamingTabStrip {
    Q_OBJECT
public:
    explicit AppleMusicTabStrip(const QStringList &labels, QWidget *parent = nullptr);
    QSize sizeHint() const override;
    QRect labelRect(int index) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The signed-in Apple Music view: the top bar with search, the tab strip, the four tab pages and
// the app's floating mini player over the bottom. The player's playback reports are followed
// from the first card that asks until this view goes.
class AppleMusicSignedInView : public StreamingTabHost {
    Q_OBJECT
public:
    AppleMusicSignedInView(AppleMusicHomeProvider *home, AppleMusicRankingProvider *ranking, AppleMusicGenresProvider *genres,
                           QWidget *parent = nullptr);
    ~AppleMusicSignedInView() override;
    AppleMusicTabStrip *tabs() const { return m_tabs; }
    // Whether this view asked for the player's live connection (and gives it back when it goes).
    bool holdsRealtimeSession() const { return m_holdsRealtimeSession; }
    AppleMusicHomeTab *homeTab() const { return m_home; }
    class AppleMusicRankingTab *rankingTab() const { return m_ranking; }
    class AppleMusicGenresTab *genresTab() const { return m_genres; }
    class AppleMusicLibraryTab *libraryTab() const { return m_library; }
    // F5: the shown tab's pull-to-refresh.
    void refreshCurrentTab();
    AppleMusicPlaybackScope *playbackScope() const { return m_scope; }

Q_SIGNALS:
    void searchRequested();

private:
    QCoro::Task<> _openRealtimeSession();

    AppleMusicPlaybackScope *m_scope;
    QPointer<class MdnsDeviceProvider> m_devices;
    bool m_holdsRealtimeSession = false;
    AppleMusicTabStrip *m_tabs;
    AppleMusicHomeTab *m_home;
    AppleMusicRankingTab *m_ranking;
    AppleMusicGenresTab *m_genres;
    AppleMusicLibraryTab *m_library;
};

// The entry page of Apple Music. It first asks the player for its sign-in (a loading page until
// the player answers), then shows the tabs, or a page that asks the user to authorise on the
// player with a refresh. It owns the state of its first three tabs while it is open.
class AppleMusicPage : public QWidget {
    Q_OBJECT
public:
    // Pushed by Home's quick app and Discover's card.
    static void open(QWidget *context);

    using View = StreamingAccessGate::View;

    explicit AppleMusicPage(QWidget *parent = nullptr);
    ~AppleMusicPage() override;

    View view() const { return m_gate->view(); }
    bool isChecking() const { return m_gate->isChecking(); }
    bool hasAccess() const { return m_gate->hasAccess(); }
    bool loginTimedOut() const { return m_gate->loginTimedOut(); }
    AppleMusicHomeProvider *homeProvider() const { return m_homeProvider; }
    AppleMusicRankingProvider *rankingProvider() const { return m_rankingProvider; }
    AppleMusicGenresProvider *genresProvider() const { return m_genresProvider; }
    AppleMusicSignedInView *signedInView() const { return static_cast<AppleMusicSignedInView *>(m_gate->signedIn()); }
    QString needLoginText() const { return m_gate->needLoginText(); }
    // How many sign-in checks were started (each one asks the player).
    int checksStarted() const { return m_gate->checksStarted(); }

    QCoro::Task<> _checkAccessAndPreload();
    QCoro::Task<> _preloadTabData();
    QCoro::Task<> _preloadTabDataInBackground();
    void _refreshLoginState();
    void _openSearch();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    AppleMusicHomeProvider *m_homeProvider;
    AppleMusicRankingProvider *m_rankingProvider;
    AppleMusicGenresProvider *m_genresProvider;
    AppleMusicDeviceControlService &m_deviceControlService;
    StreamingAccessGate *m_gate;
};
