#pragma once

#include "applemusic/data/models/apple_music_item.h"
#include "applemusic/presentation/pages/apple_music_catalog_tab.h"
#include "applemusic/presentation/state/apple_music_playback_state_provider.h"
#include "applemusic/presentation/widgets/apple_music_module_section.h"
#include "applemusic/presentation/widgets/apple_music_row_covers.h"
#include "applemusic/presentation/widgets/apple_music_titled_section.h"
#include "kit/widgets/common/state_view.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class AppleMusicRankingProvider;
class QLabel;
class QPushButton;
class QToolButton;
class QVariantAnimation;

// The hot songs in columns of four that page sideways, each page 0.82 of the width so the next
// column peeks in. The mouse drags it and it snaps to a column; Shift+wheel or a sideways scroll
// moves it; arrows show at its ends under the pointer. The current page survives new songs.
class AppleMusicRankSongPager : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 256;
    static constexpr int kTileHeight = 58;
    static constexpr int kTileGap = 8;
    static constexpr int kPageGap = 10;
    static constexpr double kViewportFraction = 0.82;
    static constexpr int kSlots = 4;

    explicit AppleMusicRankSongPager(QWidget *parent = nullptr);

    void setSongs(const QList<AppleMusicItem> &songs);
    const QList<AppleMusicItem> &songs() const { return m_songs; }
    void setPlaybackProvider(AppleMusicPlaybackStateProvider *provider);
    AppleMusicPlaybackStateProvider *playbackProvider() const { return m_provider; }

    // The songs cut, in order, into pages of four (the last may be shorter).
    static QList<QList<AppleMusicItem>> chunks(const QList<AppleMusicItem> &songs);
    int pageCount() const { return int((m_songs.size() + kSlots - 1) / kSlots); }
    int currentPage() const { return m_page; }
    void setCurrentPage(int page, bool animated = true);
    double scrollOffset() const { return m_offset; }
    double pageWidth() const { return width() * kViewportFraction; }
    // Every page but the last keeps a gap on its trailing side.
    bool hasTrailingGap(int page) const { return page < pageCount() - 1; }
    // A page's tiles and empty slots, and a tile's more button, in the widget's coordinates.
    QRectF slotRect(int page, int slot) const;
    QRectF moreRect(const QRectF &tile) const;
    int songAt(const QPointF &point, bool *onMore = nullptr) const;

    // With the provider: its state for the song; without: unplayable only when known so.
    AppleMusicVisualPlaybackState visualState(int index) const;
    // The artwork's stand-in: the first two characters of the trimmed title, all of a shorter
    // one, or "M".
    static QString artworkLetters(const QString &title);
    // The second line: the subtitle, or "热门榜单".
    static QString subtitleFor(const AppleMusicItem &item);

    void _tapSong(int index);
    void _moreSong(int index);

Q_SIGNALS:
    void songTapped(const AppleMusicItem &song);
    void songMoreTapped(const AppleMusicItem &song);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void paintTile(QPainter &painter, const QRectF &rect, int index) const;
    QImage artwork(int index, const QSize &devicePixels) const;
    QImage roundedArtwork(int index, const QSize &devicePixels, qreal radius) const;
    void setOffset(double offset);
    double maxOffset() const;
    void snap();
    void updateArrows();
    void updateSpinnerTimer();
    double visualX(double logicalX, double width) const;

    QList<AppleMusicItem> m_songs;
    QPointer<AppleMusicPlaybackStateProvider> m_provider;
    QMetaObject::Connection m_providerConnection;
    int m_page = 0;
    double m_offset = 0;
    QVariantAnimation *m_animation;
    QToolButton *m_back;
    QToolButton *m_forward;
    bool m_hovered = false;
    int m_hoverSong = -1;
    int m_focused = -1;
    std::optional<QPointF> m_pressAt;
    double m_pressOffset = 0;
    bool m_dragging = false;
    QTimer m_spinnerTimer;
    QElapsedTimer m_clock;
    AppleMusicRowCovers m_covers;
    mutable QHash<QString, QImage> m_rounded;
};

// The hot-song block: its header opens the song ranking, then the songs' pager, or a spinner,
// the error with "重试", or "暂无内容".
class AppleMusicRankSongSection : public AppleMusicTitledSection {
    Q_OBJECT
public:
    AppleMusicRankSongSection(QWidget *parent = nullptr);

    void setState(const QList<AppleMusicItem> &songs, bool isLoading, const std::optional<QString> &errorMessage);
    void setOnSongTap(std::function<void(const AppleMusicItem &)> onTap);
    void setOnSongMore(std::function<void(const AppleMusicItem &)> onMore);
    void setOnTitleTap(std::function<void()> onTitleTap) { AppleMusicTitledSection::setOnTitleTap(std::move(onTitleTap)); }

    AppleMusicRankSongPager *pager() const { return m_pager; }
    QWidget *header() const { return titleRow(); }

private:
    void attachProvider() override;

    std::function<void(const AppleMusicItem &)> m_onSongTap;
    std::function<void(const AppleMusicItem &)> m_onSongMore;
    AppleMusicRankSongPager *m_pager;
};

// The Ranking tab: the hot-song block and five rows of charts, pulled down to refresh.
class AppleMusicRankingTab : public AppleMusicCatalogTab {
    Q_OBJECT
public:
    explicit AppleMusicRankingTab(AppleMusicRankingProvider *provider, QWidget *parent = nullptr);

    AppleMusicRankSongSection *songSection() const { return m_songs; }
    // The five chart rows by their keys ("ranking_city", …).
    AppleMusicModuleSection *sectionByKey(const QString &key) const;
    QList<AppleMusicModuleSection *> sections() const { return m_sections; }

    void _handleItemTap(const AppleMusicItem &item);
    void _openCollection(const QString &key, const QString &title);
    void _openSongRanking();
    void _showSongActionSheet(const AppleMusicItem &song);

private:
    void rebuild() override;

    QPointer<AppleMusicRankingProvider> m_provider;
    AppleMusicRankSongSection *m_songs;
    QList<AppleMusicModuleSection *> m_sections;
    QStringList m_keys;
};
