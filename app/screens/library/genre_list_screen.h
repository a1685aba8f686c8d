#pragma once

#include "screens/library/library_song_page.h"

#include <QtWidgets/QWidget>

#include <optional>

class S;
class SmoothListView;
class QStandardItemModel;

// One genre of the fixed table: its Chinese name, the key the device files songs under and its pictures.
struct GenreCategoryDefinition {
    QString name;
    QString key;
    QString cardImage;
    QString detailImage;
    QString message; // the catalogue message of its display name
};

// The genre table, read once from the app's data file; its keys go to the device unchanged.
const QList<GenreCategoryDefinition> &genreCategories();
// The display name by key; a key outside the table gives the row's Chinese name.
QString _localizedGenreName(const S &messages, const GenreCategoryDefinition &row);
// The detail picture of a key; any other key gives the unknown genre's.
QString _getGenreDetailImagePath(const QString &key);
// Our own abstract picture of a genre (by table position), filling the rectangle.
void paintGenreArtwork(QPainter &painter, const QRectF &rect, int genreIndex, qreal radius);

// The genres tab: a two-column grid of the 14 genres; a card opens the genre's songs.
class GenreListScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCellHeight = 85;
    static constexpr int kSpacing = 16;
    static constexpr int kSide = 20;
    // The widest a card grows before a wide window adds a column.
    static constexpr int kMaxCellWidth = 300;

    explicit GenreListScreen(std::optional<QString> deviceSn, QWidget *parent = nullptr);
    void setDeviceSn(const std::optional<QString> &deviceSn);
    std::optional<QString> deviceSn() const { return m_deviceSn; }
    SmoothListView *grid() const { return m_grid; }
    QRect cardRect(int index) const;
    void _navigateToGenreDetail(const QString &displayName, const QString &key);
    int _genreGridBottomPadding() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    std::optional<QString> m_deviceSn;
    SmoothListView *m_grid;
    QStandardItemModel *m_model;
};

// The songs of one genre, paged 200 at a time with pages 1 to 4 fetched ahead.
class GenreSongsScreen : public LibrarySongPage {
    Q_OBJECT
public:
    struct Params {
        QString displayName;
        QString jsonKey;
        std::optional<QString> deviceSn;
    };
    explicit GenreSongsScreen(const Params &params, QWidget *parent = nullptr);
    ~GenreSongsScreen() override;
    static void open(QWidget *context, const Params &params);

    const Params &params() const { return m_params; }
    bool isUnknownGenre() const;
    QAbstractButton *searchButton() const { return m_search; }

protected:
    QCoro::Task<CollectListResponse> fetchPage(int page) override;
    bool moreAfter(const CollectListResponse &reply, int loaded, int pageSongs) const override;
    QString firstPageError(const CollectListResponse &reply) const override;
    bool firstPageFailureIsEmpty() const override { return true; }
    QString logName() const override { return QStringLiteral("GenreSongsScreen"); }
    QString completeFooterText() const override;
    void listChanged() override;
    QCoro::Task<> pullRefresh() override;

private:
    QCoro::Task<> _initializeAndLoadData();
    SongListActions::Config _actionsConfig();
    Params m_params;
    class Header;
    Header *m_header;
    QAbstractButton *m_search = nullptr;
};
