#pragma once

#include "kugoumusic/data/models/kugou_device_track.h"
#include "kugoumusic/presentation/state/kugou_music_home_provider.h"

#include <QtCore/QPointer>
#include <QtWidgets/QScrollArea>

#include <functional>
#include <optional>

class KugouMusicBannerCarousel;
class MusicProvider;
class PullToRefresh;
class QVBoxLayout;

// The recommend tab: banners, hot new albums, editors' picks, curated albums and playlists, read
// from the page's home state. Its cards open pages or send their content to the player.
class KugouRecommendTab : public QScrollArea {
    Q_OBJECT
public:
    KugouRecommendTab(KugouMusicHomeProvider *home, QWidget *parent = nullptr);

    // What the tab shows above or instead of its sections.
    enum class State { loading, empty, content };
    State state() const;
    QString noticeText() const { return m_notice; }
    // The hot album card width for a column: (column − 52) / 2, held to 136..188.
    static int hotAlbumCardWidth(int columnWidth);
    // The last hint shown (tests read it).
    QString lastHint() const { return m_lastHint; }
    void refresh();

    // Card actions.
    void _openBanner(const KugouBannerItem &banner);
    void _playBannerSong(const KugouBannerItem &banner, const QString &songId);
    void _openAlbumDetail(const KugouCollectionItem &item);
    void _openEditorsPick(const KugouCollectionItem &item);
    void _playEditorsPickSong(const KugouCollectionItem &item, const QString &songId);
    void _playFeatureCard(const KugouCollectionItem &item);
    void _openPlaylistHighlight(const KugouCollectionItem &item);
    void _openPlaylistShowcase(const KugouPlaylistShowcase &showcase);

    // The detail pages until they are built: a page with the opener's title. Tests see the call.
    using PageOpener = std::function<void(const QString &kind, const QString &id, const QString &title)>;
    void setPageOpener(PageOpener opener) { m_opener = std::move(opener); }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    void hint(const QString &text);
    void openPage(const QString &kind, const QString &id, const QString &title);
    void sendTrack(const KugouDeviceTrack &track, const KugouDeviceSource &source);
    void sendCollection(const KugouDeviceCard &card, const QString &title, const QString &cover, const KugouDeviceSource &source);
    QCoro::Task<> awaitReply(QCoro::Task<std::optional<nlohmann::ordered_json>> command);
    QWidget *row(const QList<QWidget *> &cards, int height);
    MusicProvider *music() const;

    QPointer<KugouMusicHomeProvider> m_home;
    QWidget *m_body;
    QVBoxLayout *m_column;
    KugouMusicBannerCarousel *m_carousel;
    QWidget *m_sections = nullptr;
    PullToRefresh *m_pull = nullptr;
    QString m_notice;
    QString m_lastHint;
    int m_builtForWidth = -1;
    PageOpener m_opener;
};

