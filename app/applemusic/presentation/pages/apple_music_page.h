#pragma once

#include "presentation/widgets/music/streaming_detail_page.h"
#include "applemusic/data/services/apple_music_device_control_service.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

class AppleMusicGenresProvider;
class AppleMusicHomeProvider;
class AppleMusicHomeTab;
class AppleMusicPlaybackScope;
class AppleMusicRankingProvider;
class QStackedLayout;
class SwipePageView;

// The bar over every Apple Music page state: back, the service's tile and name, and either the
// search or the refresh button (or a blank that keeps the title centred).
class AppleMusicTopBar : public QWidget {
    Q_OBJECT
public:
    enum class Action { none, search, refresh };
    AppleMusicTopBar(Action action, QWidget *parent = nullptr);

Q_SIGNALS:
    void searchRequested();
    void refreshRequested();
};

// The centred strip of the four tab names; Left and Right switch tabs while it has the focus.
class AppleMusicTabStrip : public QWidget {
    Q_OBJECT
public:
    explicit AppleMusicTabStrip(const QStringList &labels, QWidget *parent = nullptr);
    int currentIndex() const { return m_current; }
    void setCurrentIndex(int index);
    QStringList labels() const { return m_labels; }
    QSize sizeHint() const override;
    QRect labelRect(int index) const;

Q_SIGNALS:
    void currentChanged(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QStringList m_labels;
    int m_current = 0;
};

// The signed-in Apple Music view: the top bar with search, the tab strip, the four tab pages and
// the app's floating mini player over the bottom. The player's playback reports are followed
// from the first card that asks until this view goes.
class AppleMusicSignedInView : public QWidget {
    Q_OBJECT
public:
    AppleMusicSignedInView(AppleMusicHomeProvider *home, AppleMusicRankingProvider *ranking, AppleMusicGenresProvider *genres,
                           QWidget *parent = nullptr);
    ~AppleMusicSignedInView() override;
    AppleMusicTabStrip *tabs() const { return m_tabs; }
    // Whether this view asked for the player's live connection (and gives it back when it goes).
    bool holdsRealtimeSession() const { return m_holdsRealtimeSession; }
    SwipePageView *pages() const { return m_pages; }
    AppleMusicHomeTab *homeTab() const { return m_home; }
    class AppleMusicRankingTab *rankingTab() const { return m_ranking; }
    class AppleMusicGenresTab *genresTab() const { return m_genres; }
    class AppleMusicLibraryTab *libraryTab() const { return m_library; }
    // F5: the shown tab's pull-to-refresh.
    void refreshCurrentTab();
    AppleMusicPlaybackScope *playbackScope() const { return m_scope; }
    QWidget *miniPlayer() const { return m_miniPlayer.bar(); }

Q_SIGNALS:
    void searchRequested();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QCoro::Task<> _openRealtimeSession();

    AppleMusicPlaybackScope *m_scope;
    QPointer<class MdnsDeviceProvider> m_devices;
    bool m_holdsRealtimeSession = false;
    AppleMusicTabStrip *m_tabs;
    SwipePageView *m_pages;
    AppleMusicHomeTab *m_home;
    AppleMusicRankingTab *m_ranking;
    AppleMusicGenresTab *m_genres;
    AppleMusicLibraryTab *m_library;
    FloatingMiniPlayerPlace m_miniPlayer{this};
};

// The entry page of Apple Music. It first asks the player for its sign-in (a loading page until
// the player answers), then shows the tabs, or a page that asks the user to authorise on the
// player with a refresh. It owns the state of its first three tabs while it is open.
class AppleMusicPage : public QWidget {
    Q_OBJECT
public:
    // Pushed by Home's quick app and Discover's card.
    static void open(QWidget *context);

    enum class View { loading, needLogin, signedIn };

    explicit AppleMusicPage(QWidget *parent = nullptr);
    ~AppleMusicPage() override;

    View view() const;
    bool isChecking() const { return m_isChecking; }
    bool hasAccess() const { return m_hasAccess; }
    bool loginTimedOut() const { return m_loginTimedOut; }
    AppleMusicHomeProvider *homeProvider() const { return m_homeProvider; }
    AppleMusicRankingProvider *rankingProvider() const { return m_rankingProvider; }
    AppleMusicGenresProvider *genresProvider() const { return m_genresProvider; }
    AppleMusicSignedInView *signedInView() const { return m_signedIn; }
    QString needLoginText() const;
    // How many sign-in checks were started (each one asks the player).
    int checksStarted() const { return m_checksStarted; }

    QCoro::Task<> _checkAccessAndPreload();
    QCoro::Task<> _preloadTabData();
    QCoro::Task<> _preloadTabDataInBackground();
    void _refreshLoginState();
    void _openSearch();

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void showView();
    QWidget *buildLoading();
    QWidget *buildNeedLogin();

    AppleMusicHomeProvider *m_homeProvider;
    AppleMusicRankingProvider *m_rankingProvider;
    AppleMusicGenresProvider *m_genresProvider;
    AppleMusicDeviceControlService &m_deviceControlService;
    bool m_isChecking = true;
    bool m_hasAccess = false;
    bool m_loginTimedOut = false;
    int m_checksStarted = 0;
    QWidget *m_column;
    QStackedLayout *m_stack;
    QWidget *m_loading;
    QWidget *m_needLogin;
    class QLabel *m_needLoginText = nullptr;
    AppleMusicSignedInView *m_signedIn = nullptr;
};
