#pragma once

#include "kugoumusic/data/constants/kugou_bi_constants.h"
#include "kugoumusic/data/models/kugou_device_track.h"
#include "kugoumusic/presentation/providers/kugou_music_home_provider.h"

#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class KugouMusicBannerCarousel;
class LifecycleSource;
class MusicProvider;
class PullToRefresh;
class QVBoxLayout;
class SwipePageView;

// The strip of the four Kugou tabs: the selected label gold, bold and underlined. Left and Right
// switch tabs while it has the focus.
class KugouTabStrip : public QWidget {
    Q_OBJECT
public:
    explicit KugouTabStrip(const QStringList &labels, QWidget *parent = nullptr);
    int currentIndex() const { return m_current; }
    void setCurrentIndex(int index);
    QRect labelRect(int index) const;
    QSize sizeHint() const override;

Q_SIGNALS:
    void currentChanged(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QStringList m_labels;
    int m_current = 0;
};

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
    KugouMusicBannerCarousel *carousel() const { return m_carousel; }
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
    void wheelEvent(QWheelEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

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

// The Kugou music page: the top bar (back, word mark, search), the strip of the four tabs over
// a background that follows the selected tab, and the app's mini player over its bottom. It
// owns the page's home state and reports tab exposures and clicks to Kugou analytics.
class KugouMusicPage : public QWidget {
    Q_OBJECT
public:
    // Pushed by Home's quick app and Discover's tile.
    static void open(QWidget *context);

    static const QStringList &tabIds();

    // With no state given the page makes its own and starts the first loads.
    explicit KugouMusicPage(KugouMusicHomeProvider *home = nullptr, QWidget *parent = nullptr);
    ~KugouMusicPage() override;

    KugouMusicHomeProvider *homeProvider() const { return m_home; }
    KugouTabStrip *tabs() const { return m_tabs; }
    SwipePageView *pages() const { return m_pages; }
    KugouRecommendTab *recommendTab() const { return m_recommend; }
    QWidget *miniPlayer() const { return m_miniPlayer; }
    int currentTab() const;
    void selectTab(int index);

    // Analytics: the page and, for a click, the element. Tests put their own here.
    using Reporter = std::function<void(KugouBiPage page, std::optional<KugouBiElement> element)>;
    void setReporter(Reporter reporter) { m_reporter = std::move(reporter); }

    KugouBiPage _biPageForTabIndex(int index) const;
    KugouBiElement _biElementForTabIndex(int index) const;
    int _mineTabIndex() const;
    void _handleTabSelectionChanged();
    void _openSearch();
    // The application came back to the foreground.
    void _handleResumed();
    // Watches the given lifecycle (the window's, found above the page, by default).
    void setLifecycleSource(LifecycleSource *source);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void report(KugouBiPage page, std::optional<KugouBiElement> element = std::nullopt);

    KugouMusicHomeProvider *m_home;
    QWidget *m_column;
    KugouTabStrip *m_tabs;
    SwipePageView *m_pages;
    KugouRecommendTab *m_recommend;
    QWidget *m_miniPlayer = nullptr;
    std::optional<int> m_lastTabIndex;
    bool m_exposed = false;
    Reporter m_reporter;
    QPointer<LifecycleSource> m_lifecycle;
};
