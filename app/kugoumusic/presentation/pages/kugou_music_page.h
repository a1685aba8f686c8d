#pragma once

#include "kugoumusic/data/constants/kugou_bi_constants.h"
#include "kit/widgets/music/streaming_service_page.h"

#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class KugouMusicBannerCarousel;
class KugouMusicHomeProvider;
class KugouRecommendTab;
class LifecycleSource;
class MusicProvider;
class PullToRefresh;
class QVBoxLayout;
class SwipePageView;

// The strip of the four Kugou tabs: the selected label gold, bold and underlined. Left and Right
// switch tabs while it has the focus.
class KugouTabStrip : public StreamingTabStrip {
    Q_OBJECT
public:
    explicit KugouTabStrip(const QStringList &labels, QWidget *parent = nullptr);
    QRect labelRect(int index) const override;
    int fontPixels() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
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
    QWidget *miniPlayer() const { return m_miniPlayer.bar(); }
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
    FloatingMiniPlayerPlace m_miniPlayer{this};
    std::optional<int> m_lastTabIndex;
    bool m_exposed = false;
    Reporter m_reporter;
    QPointer<LifecycleSource> m_lifecycle;
};
