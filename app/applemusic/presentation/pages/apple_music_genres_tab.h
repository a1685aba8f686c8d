#pragma once

#include "data/repositories/paged_loader.h"
#include "applemusic/data/models/apple_music_item.h"
#include "applemusic/presentation/pages/apple_music_catalog_tab.h"
#include "applemusic/presentation/pages/apple_music_collection_frame.h"
#include "applemusic/presentation/pages/apple_music_pull_refresh.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class AppleMusicGenresProvider;
class AppleMusicGridView;
class AppleMusicService;
class PullToRefresh;

// The Genres tab: the catalogue's genres as a two-column grid of their artwork (or a colour
// pair), pulled down to refresh; a genre opens its page.
class AppleMusicGenresTab : public AppleMusicCatalogTab {
    Q_OBJECT
public:
    explicit AppleMusicGenresTab(AppleMusicGenresProvider *provider, QWidget *parent = nullptr);

    AppleMusicGridView *grid() const { return m_grid; }
    StateView *states() const { return m_states; }

    // A genre with a blank id does not open.
    static void _openGenreDetail(QWidget *context, const AppleMusicItem &item);

private:
    void rebuild() override;

    QPointer<AppleMusicGenresProvider> m_provider;
    AppleMusicGridView *m_grid;
    StateView *m_states;
};

// Up to 80 playlists, albums, songs and artists of one genre as a grid.
class AppleMusicGenreCollectionPage : public AppleMusicGridCollectionPage {
    Q_OBJECT
public:
    static constexpr int kLimit = 80;

    AppleMusicGenreCollectionPage(const QString &genreId, const QString &genreName, QWidget *parent = nullptr);
    ~AppleMusicGenreCollectionPage() override;

    // The name, else "音乐类型".
    static QString titleFor(const QString &genreName);

    QString genreId() const { return m_genreId; }
    PullToRefresh *pullToRefresh() const;

    // One load at a time: a second call while one runs returns at once.
    QCoro::Task<> _loadData();
    void refresh();

private:
    void render();

    QString m_genreId;
    QString m_genreName;
    AppleMusicPullRefresh *m_pull;
};
