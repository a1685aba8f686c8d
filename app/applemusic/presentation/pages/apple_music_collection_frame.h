#pragma once

#include "applemusic/data/models/apple_music_item.h"
#include "data/repositories/paged_loader.h"
#include "data/services/service_result.h"
#include "kit/widgets/music/streaming_detail_page.h"
#include "kit/widgets/common/content_column.h"
#include "kit/widgets/common/state_view.h"

#include <QtCore/QString>
#include <QtWidgets/QLabel>
#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class AppleMusicGridView;
class AppleMusicService;
struct AppleMusicGridLook;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

// The frame of the Apple Music full lists: a black page whatever the theme, a top bar with the
// back button, the title centred and a blank as wide as the back button, the list below that
// always scrolls and ends with an inset, and the app's mini player floating over the bottom.
class AppleMusicCollectionFrame : public QWidget {
    Q_OBJECT
public:
    static constexpr int kColumnWidth = ContentColumn::kMaxWidth;

    AppleMusicCollectionFrame(const QString &title, int bottomInset, QWidget *parent = nullptr);

    // The title as the bar shows it (already translated).
    QString shownTitle() const;
    // The round back button of a page's top bar, its arrow mirrored in a right-to-left page; it
    // leaves the page.
    static QToolButton *makeBackButton(QWidget *page, QWidget *bar, const QString &name, int side);
    QScrollArea *scrollArea() const { return m_scroll; }
    QWidget *miniPlayer() const { return m_miniPlayer.bar(); }
    // Near the end of the list (or on a list too short to scroll) asks for a further page.
    void loadMoreIfNearEnd();

protected:
    // The list's content, top to bottom, above the bottom inset.
    QVBoxLayout *body() const { return m_body; }
    // A small spinner below the list while a further page loads, hidden until then.
    QWidget *addMoreSpinner(const QString &name);
    // Asks for a further page whenever the list comes within extent of its end: on each scroll,
    // and on each wheel turn over a list too short to scroll.
    void loadMoreNearEnd(int extent, std::function<void()> more);
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    int m_moreExtent = 0;
    std::function<void()> m_more;
    QLabel *m_title;
    QScrollArea *m_scroll;
    QVBoxLayout *m_body;
    FloatingMiniPlayerPlace m_miniPlayer{this};
};

// A collection frame whose list is one grid of items under the state block: the items of the
// last load and its failure; a tapped item opens or plays. Nothing loads until the first read.
class AppleMusicGridCollectionPage : public AppleMusicCollectionFrame {
public:
    const QList<AppleMusicItem> &items() const { return m_items; }
    bool isLoading() const { return m_load.isLoading(); }
    // The failed load as the page shows it.
    std::optional<QString> errorMessage() const;
    AppleMusicGridView *grid() const { return m_grid; }
    StateView *states() const { return m_states; }
    void _handleItemTap(const AppleMusicItem &item);

protected:
    // The grid is named gridName; the state block tells a failure as failurePrefix and the
    // failure's message, and its retry runs retry.
    AppleMusicGridCollectionPage(const QString &title, const AppleMusicGridLook &look, const QString &gridName, int spinnerHeight,
                                 const QString &failurePrefix, std::function<void()> retry, QWidget *parent);
    ~AppleMusicGridCollectionPage() override;

    std::shared_ptr<AppleMusicService> m_service;
    // A reload supersedes the one running: its answer is dropped.
    PagedLoader m_load;
    std::optional<ServiceFailure> m_failure;
    QList<AppleMusicItem> m_items;
    AppleMusicGridView *m_grid;
    StateView *m_states;
};
