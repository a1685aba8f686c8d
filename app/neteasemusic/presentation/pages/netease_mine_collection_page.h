#pragma once

#include "data/repositories/paged_loader.h"
#include "data/services/service_result.h"
#include "neteasemusic/data/models/netease_card.h"
#include "neteasemusic/presentation/pages/netease_full_page.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class NetEaseGridBox;
class NetEaseMusicHomeService;
class NetEasePageTitleBar;
class QLabel;
class QStackedLayout;
class S;
class StateView;

// The user's albums, followed artists or playlists of one kind as a two-column grid; a card
// opens its detail page. One load at set-up, on retry and (albums, artists) on pull to refresh;
// the newest load wins.
class NetEaseMineCollectionPage : public NetEaseFullPage {
    Q_OBJECT
public:
    using Cards = QList<NetEaseCard>;
    enum class Kind { albums, artists, playlists };

    ~NetEaseMineCollectionPage() override;

    QCoro::Task<> load();
    QString title() const;
    const Cards &items() const { return m_items; }
    bool isLoading() const { return m_load.isLoading(); }
    const std::optional<QString> &error() const { return m_load.error(); }
    // What the body shows: "loading", "error", "empty" or "grid".
    QString shownState() const { return m_shown; }
    NetEaseGridBox *grid() const { return m_grid; }

protected:
    // What a kind of collection reads and says: the call, its error text, the page's name and
    // empty text, and the page a card opens.
    struct Source {
        std::function<QCoro::Task<ServiceResult<Cards>>(NetEaseMusicHomeService &service)> fetch;
        std::function<QString(const S &messages, const QString &error)> failureText;
        std::function<QString(const S &messages)> name;
        std::function<QString(const S &messages)> emptyText;
        std::function<QWidget *(const NetEaseCard &card)> page;
    };
    NetEaseMineCollectionPage(Kind kind, int count, Source source, QWidget *parent);
    // Draws the first state and starts the first load; the subclass calls it once built.
    void init();

private:
    void redraw();
    QWidget *makeCard(const NetEaseCard &card);
    QString failureText(const QString &error) const;
    Kind m_kind;
    Source m_source;
    int m_count;
    std::shared_ptr<NetEaseMusicHomeService> m_service;
    // One read of the whole list; a newer one outdates it.
    PagedLoader m_load;
    std::optional<ServiceFailure> m_failure;
    Cards m_items;
    bool m_gridDirty = false;
    QString m_shown;
    NetEasePageTitleBar *m_bar;
    StateView *m_state;
    NetEaseGridBox *m_grid;
};
