#pragma once

#include "screens/library/library_index_tab.h"

#include <QtCore/QHash>
#include <QtCore/QPair>
#include <QtGui/QImage>

#include <QCoro/QCoroTask>

#include <memory>

class CoalescingRefreshRunner;
struct ArtistItem;

// Every artist of the player's library with their photos; a tap opens the artist, the heart follows.
class ArtistsTab : public LibraryIndexTab {
    Q_OBJECT
public:
    struct Params {
        int refreshCounter = 0;
        bool isGridMode = false;
    };
    // Device photo data longer than this is refused before decoding.
    static constexpr int kMaxPhotoChars = 4 * 1024 * 1024;
    // Photos are decoded at most this many pixels on a side.
    static constexpr int kPhotoDecodePx = 128;

    explicit ArtistsTab(const Params &params, QWidget *parent = nullptr);
    ~ArtistsTab() override;
    void update(const Params &params);

    QCoro::Task<> _loadArtistList(bool force);
    QCoro::Task<> _refreshArtistList() { return refresh(); }
    QCoro::Task<> _toggleArtistFollow(int row);
    void _navigateToArtistDetail(int row);
    static LibraryEntry _artistToMap(const ArtistItem &item);
    // Decodes device photo texts (Base64, maybe behind a data-URL prefix) into pictures of at most
    // size pixels on a side; undecodable or oversized entries are left out.
    static QHash<QString, QImage> decodePhotos(const QList<QPair<QString, QString>> &items, int size, int maxChars);
    int photoLoads() const { return m_photoLoads; }

protected:
    QString loadingMessage() const override;
    QWidget *buildEmptyState() override;
    QCoro::Task<> load(bool force) override { return _loadArtistList(force); }

private:
    QCoro::Task<> _performArtistListLoad(bool force);
    QCoro::Task<> _loadSingerPhotos(QList<LibraryEntry> items);
    CardDelegate *m_card;
    CardDelegate *m_gridCard;
    std::unique_ptr<CoalescingRefreshRunner> m_runner;
    int m_photoLoads = 0;
};
