#pragma once

#include "applemusic/data/models/apple_music_item.h"
#include "applemusic/presentation/providers/apple_music_playback_state_provider.h"
#include "applemusic/presentation/widgets/apple_music_collection_grid.h"
#include "applemusic/presentation/widgets/apple_music_style.h"

#include <QtCore/QAbstractListModel>
#include <QtCore/QElapsedTimer>
#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QImage>
#include <QtWidgets/QListView>
#include "presentation/widgets/common/card_delegate.h"
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class StateView;
struct StateViewLook;

// Where the cards below the signed-in Apple Music view find the player's playback reports: the
// provider is made the first time a card asks and lives as long as this holder.
class AppleMusicPlaybackScope : public QObject {
    Q_OBJECT
public:
    explicit AppleMusicPlaybackScope(QObject *parent = nullptr);
    AppleMusicPlaybackStateProvider *provider();
    bool hasProvider() const { return m_provider != nullptr; }

    // The nearest scope above the widget, or none.
    static AppleMusicPlaybackScope *of(const QWidget *context);

private:
    AppleMusicPlaybackStateProvider *m_provider = nullptr;
};

// Cards of one row. Each card's look follows the item and, with a provider, the player's reports:
// a report repaints only the cards of the songs it names.
class AppleMusicCardModel : public AppleMusicItemModel {
    Q_OBJECT
public:
    explicit AppleMusicCardModel(QObject *parent = nullptr);

    void setItems(const QList<AppleMusicItem> &items);
    void setPlaybackProvider(AppleMusicPlaybackStateProvider *provider);
    AppleMusicPlaybackStateProvider *playbackProvider() const { return m_provider; }

    AppleMusicVisualPlaybackState visualState(int row) const;

    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // A record the player cannot play by its own fields.
    static bool isKnownUnplayable(const AppleMusicItem &item);
    // The card's visual state from the provider, or from the record alone without one.
    static AppleMusicVisualPlaybackState stateFor(const AppleMusicItem &item, const AppleMusicPlaybackStateProvider *provider);

private:
    void onPlaybackChanged(const QSet<QString> &songIds);
    void updateSpinnerTimer();

    QPointer<AppleMusicPlaybackStateProvider> m_provider;
    QMetaObject::Connection m_providerConnection;
    QTimer m_spinnerTimer;
};

// The cards of the module rows: artwork (or the seed gradient), badge, veil, title and subtitle.
struct AppleMusicCards {
    // "单曲", "专辑", "歌单", "艺人" by type when the item has no label of its own.
    static QString resolveBadgeText(const AppleMusicItem &item);
    // The fallback gradient of a card without artwork: the same seed always gives the same pair.
    static std::pair<QColor, QColor> gradientColorsBySeed(const QString &seed, const AppleMusicStyle &style);
    static QString seedOf(const AppleMusicItem &item);
    // The delegate of a row of cards of this size, painting an AppleMusicCardModel's rows.
    static CardDelegate *makeDelegate(int cardWidth, int cardHeight, bool circular, QObject *parent = nullptr);

    static constexpr int kGap = 12;
    static constexpr int kTextBlock = 64;
};

// The row of cards: the wheel scrolls the page, Shift+wheel or a sideways scroll moves the row a card,
// arrows show on the ends while the pointer is over a row that can scroll; Enter plays or opens.
class AppleMusicCardRow : public QListView {
    Q_OBJECT
public:
    explicit AppleMusicCardRow(QWidget *parent = nullptr);
    bool arrowsShown() const;
    // The round scroll arrows over a row's ends, hidden until the pointer is over it.
    static void styleArrows(QToolButton *back, QToolButton *forward, qreal dpr);

Q_SIGNALS:
    void cardActivated(int row);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void updateArrows();
    void step(int direction);
    QToolButton *m_back;
    QToolButton *m_forward;
    bool m_hovered = false;
};

// A small turning arc: the loading mark of rows and pages.
class AppleMusicSpinner : public QWidget {
    Q_OBJECT
public:
    explicit AppleMusicSpinner(int size = 28, QWidget *parent = nullptr);
    QSize sizeHint() const override { return QSize(m_size, m_size); }
    bool isSpinning() const { return m_timer.isActive(); }
    // The arc's colour (white unless set).
    void setColor(const QColor &color)
    {
        m_color = color;
        update();
    }
    // Paints the arc at an angle (degrees) into a square.
    static void paintArc(QPainter &painter, const QRectF &rect, double angle, const QColor &color, double width);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    int m_size;
    std::optional<QColor> m_color;
    QTimer m_timer;
    QElapsedTimer m_clock;
};

// A titled block of the catalogue pages over a list with the rows' states: the list once it has
// items, else the spinner while it loads, then the failure with "重试" or "暂无内容". The title
// (bold, a chevron after it) opens the block's full list when it has a tap; the title and the
// retry follow a change of language; the list takes the page's playback reports once it shows.
class AppleMusicTitledSection : public QWidget {
    Q_OBJECT
public:
    enum class Content { spinner, error, empty, cards, songs = cards };

    // Which state a section shows for its inputs.
    static Content contentFor(bool hasItems, bool isLoading, bool hasError);
    // The failure as a row shows it: without the error's class name, request path and raw answer.
    static QString userErrorText(const QString &message);

    void setTitle(const QString &title);
    QString title() const { return m_title; }
    void setOnRetry(std::function<void()> onRetry);
    Content content() const { return m_content; }
    QWidget *titleRow() const;
    QString errorText() const;
    QPushButton *retryButton() const;

    void _tapTitle();

protected:
    // An always-tappable title is a focus stop from the start; the others once they have a tap.
    AppleMusicTitledSection(const QString &title, int titlePixels, bool alwaysTappable, QWidget *parent);
    // The list under the title, the gap between them, in the look of its states; shown empty.
    void setList(QWidget *list, StateViewLook look, int gap);
    void setOnTitleTap(std::function<void()> onTap);
    // The state for the list's items, shown.
    void showItems(bool hasItems, bool isLoading, const std::optional<QString> &errorMessage);
    // The page's playback provider, once one of its cards or songs asks.
    AppleMusicPlaybackStateProvider *scopeProvider() const;
    virtual void attachProvider() = 0;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    class TitleRow;
    void retranslate();
    void showState();

    QString m_title;
    bool m_alwaysTappable;
    Content m_content = Content::empty;
    std::optional<QString> m_error;
    std::function<void()> m_onTitleTap;
    TitleRow *m_titleRow;
    QVBoxLayout *m_column;
    StateView *m_states = nullptr;
};

// A titled row of cards with its loading, error and empty states; every state is as high as the
// cards (cardHeight + 64 px), so a row keeps its size while it loads or fails. Its retry is
// disabled until it has an action.
class AppleMusicModuleSection : public AppleMusicTitledSection {
    Q_OBJECT
public:
    struct Options {
        int cardWidth = 120;
        int cardHeight = 120;
        bool circularArtwork = false;
        int titlePixelSize = 20;
    };

    AppleMusicModuleSection(const QString &title, Options options, QWidget *parent = nullptr);

    void setState(const QList<AppleMusicItem> &items, bool isLoading, const std::optional<QString> &errorMessage);
    void setOnItemTap(std::function<void(const AppleMusicItem &)> onItemTap);
    void setOnMoreTap(std::function<void()> onMoreTap) { setOnTitleTap(std::move(onMoreTap)); }

    AppleMusicCardModel *model() const { return m_model; }
    AppleMusicCardRow *row() const { return m_row; }
    int contentHeight() const { return m_options.cardHeight + AppleMusicCards::kTextBlock; }

    void _tapCard(int row);

private:
    void attachProvider() override;

    Options m_options;
    std::function<void(const AppleMusicItem &)> m_onItemTap;
    AppleMusicCardRow *m_row;
    AppleMusicCardModel *m_model;
};
