#pragma once

#include "data/repositories/paged_loader.h"
#include "data/services/service_result.h"
#include "neteasemusic/data/models/netease_card.h"
#include "neteasemusic/presentation/pages/netease_full_page.h"
#include "neteasemusic/presentation/pages/netease_page_title_bar.h"
#include "neteasemusic/presentation/pages/netease_song_row_list.h"
#include "kit/widgets/common/state_view.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class NetEaseMusicHomeService;
class NetEasePageTitleBar;
class QLabel;
class QStackedLayout;
class QVBoxLayout;

enum class NetEaseMineSongListType { liked, recent };
// "NetEaseMineSongListType." and the value's name.
QString toString(NetEaseMineSongListType type);

// The user's liked songs or recent plays as one list; a tap plays the list on the player from
// that song on, as one source queue named after the list.
class NetEaseMineRecentPlayPage : public NetEaseFullPage {
    Q_OBJECT
public:
    using Cards = QList<NetEaseCard>;
    NetEaseMineRecentPlayPage(int count, NetEaseMineSongListType kind, QWidget *parent = nullptr);
    ~NetEaseMineRecentPlayPage() override;

    QCoro::Task<> _loadSongs();
    QCoro::Task<> _playSong(NetEaseCard song, int index);
    static NetEaseCard _mapSongToSourceCard(const NetEaseCard &song, const QString &category);
    // The queue a tap on index sends: from that song to the end, then from the start, with the
    // songs that have no id left out.
    static Cards rotatedQueue(const Cards &songs, int index, const QString &category);
    // "favorite_music" or "recently_played".
    QString _sourceCategory() const;
    QString listName() const;
    QString title() const;
    // The artist line of a row: the artist, else the subtitle, trimmed.
    static QString artistText(const NetEaseCard &song);

    const Cards &songs() const { return m_songs; }
    bool isLoading() const { return m_load.isLoading(); }
    const std::optional<QString> &error() const { return m_load.error(); }
    // "loading", "error", "empty" or "list".
    QString shownState() const { return m_shown; }
    QWidget *listBox() const { return m_list; }

private:
    void redraw();
    void openSheet(const NetEaseCard &song);
    // What a failed load shows: the list's failure text and the service's message.
    QString failureText(const ServiceFailure &failure) const;
    NetEaseMineSongListType m_kind;
    int m_count;
    std::shared_ptr<NetEaseMusicHomeService> m_service;
    // One read of the whole list; a newer one outdates it.
    PagedLoader m_load;
    bool m_listDirty = false;
    std::optional<ServiceFailure> m_failure;
    Cards m_songs;
    QString m_shown;
    NetEasePageTitleBar *m_bar;
    StateView *m_state;
    QWidget *m_list;
    NetEaseSongRowList *m_songRows;
    QList<NetEaseCard> m_rowSongs;
    QVBoxLayout *m_rows;
};
