#pragma once

#include "applemusic/presentation/pages/apple_music_signed_in_view.h"
#include "kit/widgets/music/streaming_access_gate.h"
#include "applemusic/data/services/apple_music_device_control_service.h"

#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

class AppleMusicGenresProvider;
class AppleMusicHomeProvider;
class AppleMusicRankingProvider;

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
