/*
 * Reads the genre table from a bundled JSON file and shows it as a grid of cards; a tap opens a
 * page with that genre's songs. The row's position in the table ties everything together: it picks
 * the card's name and key on a tap, and the colours and shapes of the painted picture. The key,
 * not the localized name, goes into the page's Params and from there into each page request. The
 * songs page starts its first load from its constructor, and the base class asks back through the
 * overrides for pages, end of list and texts. Its header paints from live state, so a list change
 * only has to repaint it.
 */
#include "screens/library/genre_list_screen.h"

#include "core/localization/hardcoded_ui_text.h"
#include "core/utils/error_text.h"
#include "core/utils/json_utils.h"
#include "core/utils/log_utils.h"
#include "core/utils/preferences_utils.h"
#include "data/services/library_client.h"
#include "generated/l10n/app_localizations.h"
#include "kit/navigation/app_navigator.h"
#include "kit/navigation/device_scope.h"
#include "screens/library/album_card_widget.h"
#include "screens/search/search_results_screen.h"
#include "screens/shell/bottom_chrome_scope.h"
#include "kit/theme/theme_palette.h"
#include "kit/widgets/music/music_detail_bottom_sheet.h"
#include "kit/widgets/music/music_icons.h"
#include "kit/widgets/music/music_options_bottom_sheet.h"
#include "kit/widgets/music/smooth_list_view.h"
#include "providers/mdns_device_provider.h"

#include <QtCore/QFile>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QStandardItemModel>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QVBoxLayout>

#include <nlohmann/json.hpp>

#include <cmath>

namespace {

// The picture's 132 px plus a 16 px margin above it leave 24 px below, enough for the shadow to
// end inside the header.
constexpr int kHeaderHeight = 172;
constexpr int kDetailImage = 132;

QList<GenreCategoryDefinition> readGenreTable()
{
    // A file that can't be opened or isn't a JSON array gives an empty table, and the grid then
    // has no cards.
    QList<GenreCategoryDefinition> rows;
    QFile file(QStringLiteral(":/assets/data/libraryGenres.json"));
    if (!file.open(QIODevice::ReadOnly)) {
        LogUtils::e(QStringLiteral("GenreListScreen: 流派表缺失"));
        return rows;
    }
    const nlohmann::ordered_json table = parseJsonOrDiscarded(file.readAll().toStdString());
    if (!table.is_array())
        return rows;
    // A missing or non-string field becomes an empty string, so one bad field does not drop the
    // row.
    auto text = [](const nlohmann::ordered_json &row, const char *key) {
        const auto it = row.find(key);
        return it != row.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
    };
    // Entries that aren't objects are skipped, which moves the later rows up by one and so changes
    // their colours, as these go by position. The values are listed in the member order of
    // GenreCategoryDefinition.
    for (const auto &row : table)
        if (row.is_object())
            rows.append({text(row, "name"), text(row, "key"), text(row, "cardImage"), text(row, "detailImage"), text(row, "message")});
    return rows;
}

// One hue per genre; every picture is the same family of soft bands and circles.
QColor genreHue(int index)
{
    // The clamp keeps the lookup inside the 14 hues: 40 reads the last entry and -3 the first.
    // Position 13 gets a grey without any hue, while position 2, for example, gets hue 36.
    static const int hues[] = {330, 8, 36, 280, 190, 44, 220, 210, 24, 100, 350, 160, 130, 0};
    const int hue = hues[std::clamp(index, 0, 13)];
    return index == 13 ? QColor::fromHsl(0, 0, 96) : QColor::fromHsl(hue, 150, 110);
}

} // namespace

const QList<GenreCategoryDefinition> &genreCategories()
{
    // Filled on the first call and kept until the program ends, so the reference stays valid; an
    // empty result is kept as well and not read again.
    static const QList<GenreCategoryDefinition> table = readGenreTable();
    return table;
}

QString _localizedGenreName(const S &s, const GenreCategoryDefinition &row)
{
    // The map holds member functions rather than texts. It can therefore be built once and still
    // answer in the language of whichever S is passed in.
    static const QHash<QString, QString (S::*)() const> messages{
        {QStringLiteral("Pop"), &S::libraryGenrePop},          {QStringLiteral("Rock"), &S::libraryGenreRock},
        {QStringLiteral("Hip-Hop/Rap"), &S::libraryGenreRap},  {QStringLiteral("R&B/Soul"), &S::libraryGenreRB},
        {QStringLiteral("Dance/Electronic"), &S::libraryGenreElectronic},
        {QStringLiteral("Classical"), &S::libraryGenreClassical}, {QStringLiteral("Jazz"), &S::libraryGenreJazz},
        {QStringLiteral("Blues"), &S::libraryGenreBlues},      {QStringLiteral("Country"), &S::libraryGenreCountry},
        {QStringLiteral("Folk"), &S::libraryGenreFolk},        {QStringLiteral("Latin"), &S::libraryGenreLatin},
        {QStringLiteral("World"), &S::libraryGenreWorld},      {QStringLiteral("Reggae"), &S::libraryGenreReggae},
        {QStringLiteral("Unknown"), &S::libraryGenreUnknown},
    };
    // The match is exact, case included: "Jazz" finds its message, "jazz" falls through to the
    // row's own name.
    if (const auto it = messages.constFind(row.key); it != messages.cend())
        return (s.*(it.value()))();
    return localizeHardcodedUiText(row.name);
}

QString _getGenreDetailImagePath(const QString &key)
{
    // The first row with exactly this key wins, and its path is returned even when it is empty;
    // the fallback is only for keys without a row.
    for (const GenreCategoryDefinition &row : genreCategories())
        if (row.key == key)
            return row.detailImage;
    return QStringLiteral("assets/images/icon_unknown_detail.png");
}

void paintGenreArtwork(QPainter &painter, const QRectF &rect, int index, qreal radius)
{
    // The clip, brush and pen set below would otherwise leak into the caller's later drawing; the
    // header goes on to draw its texts with the same painter.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(rect, radius, radius);
    // The circles and the band reach past the rectangle, so the clip is what gives the picture its
    // rounded edge.
    painter.setClipPath(clip);
    const QColor base = genreHue(index);
    // Positions outside the first 13 get a fixed grey ground in place of one made from the hue.
    const bool unknown = index < 0 || index >= 13;
    const QColor deep = unknown ? QColor(70, 76, 86) : base.darker(190);
    QLinearGradient ground(rect.topLeft(), rect.bottomRight());
    ground.setColorAt(0, unknown ? QColor(96, 104, 116) : base);
    ground.setColorAt(1, deep);
    painter.fillRect(rect, ground);
    // Soft circles and one band, placed by the genre's index so no two cards look alike.
    const qreal w = rect.width();
    const qreal h = rect.height();
    painter.setPen(Qt::NoPen);
    // The same index gives the same picture at every repaint, since nothing here is random. Index
    // 0 gives seed 11, index 1 gives 48; negative ones count as 0.
    const int seed = std::max(0, index) * 37 + 11;
    // fmod keeps the fraction of a product, which spreads the centres over 0.35 to 0.85 of the
    // width and 0.2 to 1.0 of the height. For seed 11 and i = 0, 33 * 0.0137 = 0.452 puts cx at
    // 0.576 of the width, and 55 * 0.0211 = 1.1605 leaves 0.1605, so cy is at 0.328 of the height.
    // The radii grow from 0.45 to 0.95 of the height.
    for (int i = 0; i < 3; ++i) {
        const qreal cx = rect.left() + w * (0.35 + 0.5 * std::fmod((seed * (i + 3)) * 0.0137, 1.0));
        const qreal cy = rect.top() + h * (0.2 + 0.8 * std::fmod((seed * (i + 5)) * 0.0211, 1.0));
        const qreal cr = h * (0.45 + 0.25 * i);
        QRadialGradient glow(QPointF(cx, cy), cr);
        // The middle circle is a faint white, the outer two a lighter shade of the genre's colour.
        // Each fades to the same colour at alpha 0, so no rim shows.
        QColor c = i == 1 ? QColor(255, 255, 255) : base.lighter(150);
        c.setAlpha(i == 1 ? 46 : 80);
        glow.setColorAt(0, c);
        c.setAlpha(0);
        glow.setColorAt(1, c);
        painter.setBrush(glow);
        painter.drawEllipse(QPointF(cx, cy), cr, cr);
    }
    QPainterPath band;
    // The band starts 0.25 to 0.45 of the height above the bottom, in five steps by seed; seed 11
    // gives 0.30. It ends 0.3 higher on the right, and the two control points bend it into a wave.
    const qreal tilt = 0.25 + 0.05 * (seed % 5);
    band.moveTo(rect.left(), rect.bottom() - h * tilt);
    band.cubicTo(rect.left() + w * 0.4, rect.bottom() - h * (tilt + 0.45), rect.left() + w * 0.6, rect.bottom() + h * 0.1, rect.right(),
                 rect.bottom() - h * (tilt + 0.3));
    band.lineTo(rect.right(), rect.bottom());
    band.lineTo(rect.left(), rect.bottom());
    band.closeSubpath();
    QColor bandColor = deep;
    bandColor.setAlpha(120);
    painter.setBrush(bandColor);
    painter.drawPath(band);
    painter.restore();
}

// ---- The genres tab.

GenreListScreen::GenreListScreen(std::optional<QString> deviceSn, QWidget *parent)
    : QWidget(parent)
    , m_deviceSn(std::move(deviceSn))
    , m_grid(new SmoothListView(this))
    , m_model(new QStandardItemModel(int(genreCategories().size()), 1, this))
{
    // The model already has one row per genre here, because the initializer list read the table to
    // size it.
    setObjectName(QStringLiteral("genreListScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_grid->setObjectName(QStringLiteral("genreGrid"));
    m_grid->setModel(m_model);
    CardDelegate *cards = LibraryCards::makeGenreDelegate(m_grid);
    m_grid->setItemDelegate(cards);
    m_grid->setMouseTracking(true);
    m_grid->viewport()->setAttribute(Qt::WA_Hover);
    // The second argument is width over height, here 160 by 85; the handler further down corrects
    // it when the real cells are wider or narrower.
    m_grid->setGridLayout(2, 160.0 / kCellHeight, kSpacing, kSpacing, kSide);
    // A wide window adds columns of cards.
    m_grid->setMaximumCellWidth(kMaxCellWidth);
    layout->addWidget(m_grid);
    // The rows carry just the key, as accessible text; taps find the genre by row number.
    for (int i = 0; i < m_model->rowCount(); ++i)
        m_model->setData(m_model->index(i, 0), genreCategories().at(i).key, Qt::AccessibleTextRole);
    // The name is looked up at the tap, not stored, so it follows the current language. The range
    // check guards the at() calls, which must not get a row outside the table.
    connect(m_grid, &SmoothListView::activatedRow, this, [this](int row) {
        if (row >= 0 && row < genreCategories().size())
            _navigateToGenreDetail(_localizedGenreName(S::of(this), genreCategories().at(row)), genreCategories().at(row).key);
    });
    connect(m_grid, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) {
        if (index.row() >= 0 && index.row() < genreCategories().size())
            _navigateToGenreDetail(_localizedGenreName(S::of(this), genreCategories().at(index.row())), genreCategories().at(index.row()).key);
    });
    // The grid's cells keep their fixed height whatever the width.
    // A card fills its grid cell, so the columns span the page.
    const auto cellOf = [](const QSize &size) { return QSize(size.width() > 0 ? size.width() : 160, kCellHeight); };
    // Set once by hand, as the connection below hears only of later changes. While the grid has no
    // width yet, 160 stands in.
    cards->setCellSize(cellOf(m_grid->cellSize()));
    // A new width changes the height too, as the grid works with a ratio. For 200 px the ratio
    // becomes 200 / 85, which brings the height back to 85; the 1e-6 puts the quotient just above
    // 85, so rounding down can't give 84. The height test ends the cycle, since setting the layout
    // can lead back here.
    connect(m_grid, &SmoothListView::cellSizeChanged, this, [this, cards, cellOf](const QSize &size) {
        cards->setCellSize(cellOf(size));
        if (size.height() != kCellHeight && size.width() > 0)
            m_grid->setGridLayout(2, size.width() / double(kCellHeight) - 1e-6, kSpacing, kSpacing, kSide);
        m_grid->doItemsLayout();
    });
    // Only a missing value is read from the preferences. A failure is logged and leaves it unset,
    // so the tab still opens, and the songs page tries the same read again.
    if (!m_deviceSn) {
        try {
            PreferencesUtils::instance().init();
            m_deviceSn = PreferencesUtils::instance().getDeviceSn();
        } catch (const std::exception &error) {
            LogUtils::w(QStringLiteral("GenreListScreen: 读取设备信息失败 - ") + errorText(error));
        }
    }
}

void GenreListScreen::setDeviceSn(const std::optional<QString> &deviceSn)
{
    // An empty optional is ignored: a known device is replaced by another one but never cleared
    // from here.
    if (deviceSn && deviceSn != m_deviceSn)
        m_deviceSn = deviceSn;
}

QRect GenreListScreen::cardRect(int index) const
{
    // The rectangle is in the coordinates of the grid's viewport, so it moves as the grid scrolls.
    return m_grid->visualRect(m_model->index(index, 0));
}

int GenreListScreen::_genreGridBottomPadding() const
{
    // With an inset of 80, for example, the last cards end 96 px above the bottom; without the
    // suppressing chrome the plain 16 px remain.
    if (BottomChromeScope::suppressesInlineMiniPlayersOf(this))
        return BottomChromeScope::contentBottomInsetOf(this) + 16;
    return 16;
}

void GenreListScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Worked out at each show rather than in the constructor, so a tab that comes back uses the
    // chrome of that moment.
    m_grid->setBottomInset(_genreGridBottomPadding());
}

void GenreListScreen::_navigateToGenreDetail(const QString &displayName, const QString &key)
{
    // Saved before the visibility check, so the play type is stored even when no page opens.
    PreferencesUtils::instance().savePlayType(QStringLiteral("style"));
    if (!isVisible())
        return;
    GenreSongsScreen::open(this, {displayName, key, m_deviceSn});
}

// ---- The genre's songs.

// The header: the genre's picture, its name and the count of songs loaded so far.
class GenreSongsScreen::Header : public QWidget {
public:
    // Keeps a plain pointer and reads nothing from it yet, because it is built in the screen's
    // initializer list, before the screen is set up. It has no parent at this point; the screen's
    // constructor hands it to setUp().
    explicit Header(GenreSongsScreen *screen)
        : m_screen(screen)
    {
        setObjectName(QStringLiteral("genreHeader"));
        setFixedHeight(kHeaderHeight);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const ThemePalette p = ThemePalette::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const QRectF image(rtl ? width() - 16 - kDetailImage : 16, 16, kDetailImage, kDetailImage);
        // A soft shadow under the picture.
        painter.setPen(Qt::NoPen);
        // Four translucent shapes, each 1 px larger than the one before and all moved down 3 px.
        // They overlap, so the shadow is darkest next to the picture and thins outwards.
        for (int i = 1; i <= 4; ++i) {
            painter.setBrush(QColor(0, 0, 0, 14));
            painter.drawRoundedRect(image.adjusted(-i, -i + 3, i, i + 3), 12 + i, 12 + i);
        }
        const QString detail = _getGenreDetailImagePath(m_screen->params().jsonKey);
        // The table position is found through the detail picture's path, so an unknown key takes
        // the position of the row that owns the fallback picture. Without such a row it stays 13,
        // the grey one; if rows share a path, the last counts.
        int index = 13;
        for (int i = 0; i < genreCategories().size(); ++i)
            if (genreCategories().at(i).detailImage == detail)
                index = i;
        paintGenreArtwork(painter, image, index, 12);
        // The 48 px are the two outer margins and the gap. In a 400 px header the text is 220 px
        // wide and starts at x = 164, or at 16 when the picture is on the right.
        const QRect text = rtl ? QRect(16, 30, width() - 48 - kDetailImage, kDetailImage)
                               : QRect(16 + kDetailImage + 16, 30, width() - 48 - kDetailImage, kDetailImage);
        // AlignAbsolute stops Qt from swapping left and right a second time in a right-to-left
        // layout.
        const Qt::Alignment lead = Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft);
        QFont title = p.headlineFont();
        title.setBold(true);
        painter.setFont(title);
        painter.setPen(p.primaryText);
        const QFontMetrics tm(title);
        painter.drawText(QRect(text.left(), text.top(), text.width(), tm.height() * 2 + 4), lead | Qt::AlignTop | Qt::TextWordWrap,
                         m_screen->params().displayName);
        painter.setFont(p.bodyFont());
        painter.setPen(p.secondaryText);
        // Placed below room for two title lines even when the title needs one, so the count stays
        // at the same height for every genre.
        painter.drawText(QRect(text.left(), text.top() + tm.height() * 2 + 12, text.width(), 20), lead | Qt::AlignVCenter,
                         S::of(this).songsCount(m_screen->songs()->rowCount()));
    }

private:
    GenreSongsScreen *m_screen;
};

GenreSongsScreen::GenreSongsScreen(const Params &params, QWidget *parent)
    : LibrarySongPage(S::of(parent).genreDetail(), parent)
    , m_params(params)
    , m_header(new Header(this))
{
    // Must come before the load below: a QCoro task starts at once, so it runs up to its first
    // wait while still inside this constructor.
    setUp(_actionsConfig(), QStringLiteral("genreSongsScreen"), m_header, kHeaderHeight);
    setEmptyView(S::of(this).noMusic(), S::of(this).noMusicFilesFound(), QString(), {});
    m_search = addAppBarAction(int(MusicIcons::Icon::search), QStringLiteral("genreSearch"));
    connect(m_search, &QAbstractButton::clicked, this, [this] { SearchHistoryScreen::open(this); });
    QCoro::connect(_initializeAndLoadData(), this, [] {});
    // Library changes and pulls pass false to _loadFirstPage(); the first load and the error
    // view's retry pass true.
    reloadOnLibraryChange([this] { QCoro::connect(_loadFirstPage(false), this, [] {}); });
}

GenreSongsScreen::~GenreSongsScreen()
{
    // The QCoro::connect() calls don't stop a running task when the page goes, so the load is
    // cancelled here, while the base class and its m_load still exist.
    m_load.cancel(QStringLiteral("page closed"));
}

void GenreSongsScreen::open(QWidget *context, const Params &params)
{
    // The factory holds its own copy of the params, so it doesn't depend on how long the caller's
    // reference lives.
    AppNavigator::push(context, [params] { return new GenreSongsScreen(params); },
                       AppPushOptions().withBottomBarBehavior(BottomBarBehavior::hideOnScroll)
                           .withSettings(RouteSettings{QStringLiteral("/genre_songs"), {}}));
}

bool GenreSongsScreen::isUnknownGenre() const
{
    // Spaces and case don't matter here: " Unknown " counts too.
    return m_params.jsonKey.trimmed().toLower() == QLatin1String("unknown");
}

QCoro::Task<> GenreSongsScreen::_initializeAndLoadData()
{
    // The page can be closed during the wait below. The pointer then turns null, and the handler
    // has to check it before it touches a member.
    QPointer<GenreSongsScreen> self(this);
    try {
        PreferencesUtils::instance().init();
        if (!m_params.deviceSn)
            m_params.deviceSn = PreferencesUtils::instance().getDeviceSn();
        co_await _loadFirstPage(true);
    } catch (const std::exception &error) {
        if (!self)
            co_return;
        // The retry repeats the page load alone, without reading the preferences again.
        setErrorView(QStringLiteral("初始化失败: ") + errorText(error), S::of(this).retry(), [this] {
            QCoro::connect(_loadFirstPage(true), this, [] {});
        });
        setView(View::error);
    }
}

QCoro::Task<CollectListResponse> GenreSongsScreen::fetchPage(int page)
{
    // The library is looked up for each page through the widget's scope.
    co_return co_await DeviceScope::of(this).library().getGenreCategoryMusicList(m_params.jsonKey, page);
}

bool GenreSongsScreen::moreAfter(const CollectListResponse &reply, int loaded, int pageSongs) const
{
    // A given total decides: with 450 songs, 400 loaded means more and 450 means done. Without
    // one, a full page suggests another, so a list that ends exactly on a full page costs one more
    // request.
    if (reply.total > 0)
        return loaded < reply.total;
    return pageSongs >= kPageSize;
}

QString GenreSongsScreen::firstPageError(const CollectListResponse &reply) const
{
    return reply.message;
}

QString GenreSongsScreen::completeFooterText() const
{
    return S::of(this).noMoreData();
}

void GenreSongsScreen::listChanged()
{
    // The count is read while painting, so a repaint is all the header needs.
    m_header->update();
}

QCoro::Task<> GenreSongsScreen::pullRefresh()
{
    // The exception ends here, so whoever awaits the pull sees it finish normally. After the wait
    // no member is used, so this holds for a closed page too.
    try {
        co_await _loadFirstPage(false);
    } catch (const std::exception &error) {
        LogUtils::w(QStringLiteral("GenreSongsScreen: 刷新失败: ") + errorText(error));
    }
}

SongListActions::Config GenreSongsScreen::_actionsConfig()
{
    // The callbacks below may run after the page is gone; each tests this pointer and has an
    // answer without the page.
    QPointer<GenreSongsScreen> self(this);
    SongListActions::Config config = libraryActions(MusicDetailBottomSheet::Variant::library, [] { return true; });
    config.texts = [](SongListActions::Texts &texts, const S &) {
        texts.emptyList = QStringLiteral("该风格下没有歌曲");
        texts.addToQueueError = SongListActions::prefixed(QStringLiteral("WebSocket操作失败: "));
        texts.addToPlaylistError = SongListActions::prefixed(QStringLiteral("操作失败: "));
        texts.favoriteError = SongListActions::prefixed(QStringLiteral("WebSocket操作失败: "));
    };
    config.playAllType = QStringLiteral("genre");
    config.playAllSource = [self] { return self ? self->m_params.jsonKey : QString(); };
    // The songs of no known genre play as single songs.
    config.rowSource = [self](const MusicModel &song) {
        // This test and the one for the source type have to agree: a song's title goes with
        // "single", a key with "genre". A row under "Jazz" plays from source "Jazz"; under the
        // unknown genre it plays by its own title.
        return !self || self->isUnknownGenre() ? song.displayTitle() : self->m_params.jsonKey;
    };
    config.rowSourceType = [self](const MusicModel &) {
        return !self || self->isUnknownGenre() ? QStringLiteral("single") : QStringLiteral("genre");
    };
    // Nothing is awaited, so the body finishes during the call, while the lambda and its captured
    // pointer still exist; co_return is there to make it a coroutine.
    config.onRowQueueRefused = [self](MusicModel) -> QCoro::Task<> {
        if (self)
            LogUtils::w(QStringLiteral("GenreSongsScreen: 播放全部指令发送失败 key=") + self->m_params.jsonKey);
        co_return;
    };
    config.favoriteRows = SongListActions::FavoriteRows::untouched;
    return config;
}
