#pragma once

#include "applemusic/presentation/pages/apple_music_tab_strip.h"
#include "kit/widgets/music/streaming_service_page.h"

#include <QtCore/QPointer>

#include <QCoro/QCoroTask>

class AppleMusicGenresProvider;
class AppleMusicHomeProvider;
class AppleMusicHomeTab;
class AppleMusicPlaybackScope;
class AppleMusicRankingProvider;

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
