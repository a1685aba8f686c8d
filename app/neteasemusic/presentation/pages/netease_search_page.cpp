/*
 * Shows the cloud-music search page, which switches between a start view (recent keywords and the
 * hot chart) and a results view with five tabs. A submitted keyword goes through _submitSearch,
 * which records it and starts _loadTabData; a tab switch uses the same loader but accepts cached
 * answers. The loader fills the shared lists _songs, _artists, _albums and _playlists, and redraw
 * turns the current state into widgets. State changes come first and redraw after them, because
 * redraw reads only the members. Coroutines may outlive the page, so they check a QPointer and a
 * request number before they write to it.
 */
#include "neteasemusic/presentation/pages/netease_search_page.h"

#include "core/utils/log_utils.h"
#include "core/utils/preferences_utils.h"
#include "core/utils/task_utils.h"
#include "generated/l10n/app_localizations.h"
#include "kit/theme/pixel_font.h"
#include "neteasemusic/data/services/netease_music_device_control_service.h"
#include "neteasemusic/data/services/netease_music_home_service.h"
#include "neteasemusic/presentation/netease_native_image.h"
#include "neteasemusic/presentation/pages/netease_detail_pages.h"
#include "neteasemusic/presentation/pages/netease_elided_label.h"
#include "neteasemusic/presentation/pages/netease_detail_rules.h"
#include "neteasemusic/presentation/pages/netease_page_kit.h"
#include "neteasemusic/presentation/pages/netease_sideways_scroll.h"
#include "neteasemusic/presentation/pages/netease_song_row_list.h"
#include "neteasemusic/presentation/pages/netease_tab_support.h"
#include "neteasemusic/presentation/pages/netease_tap_tile.h"
#include "neteasemusic/presentation/pages/netease_underline_tab.h"
#include "neteasemusic/presentation/widgets/netease_back_button.h"
#include "neteasemusic/presentation/pages/netease_song_routes.h"
#include "neteasemusic/presentation/widgets/netease_style.h"
#include "kit/navigation/app_navigator.h"
#include "kit/widgets/common/app_assets.h"
#include "kit/widgets/common/toast_utils.h"
#include "kit/widgets/common/ui_text.h"
#include "kit/widgets/music/streaming_service_page.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QShortcut>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStackedLayout>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

using Tab = NetEaseSearchPage::Tab;

namespace {

// Limits the recent list in both directions: withRecent cuts it when a keyword is added, and
// _loadRecentSearchHistory cuts a longer stored list when it is read.
constexpr int kRecentLimit = 12;

QLabel *plain(const QString &text, int pixels, QFont::Weight weight, const QColor &colour, QWidget *parent)
{
    return StreamingServicePage::label(text, pixels, weight, colour, parent);
}

// The result area's spinner, error and "no results" text, each centred in the whole area.
StateViewLook resultStateLook()
{
    // Makes a builder for a message label. The inner lambda keeps only the pointer to the name, so
    // callers must pass a string that lives as long as the look does; the string literals below
    // do.
    const auto message = [](const char *name) {
        return [name](QWidget *parent) {
            QLabel *label = plain(QString(), 14, QFont::Normal, NetEaseStyle::current().grey, parent);
            label->setObjectName(QLatin1String(name));
            return label;
        };
    };
    StateViewLook look;
    look.loading.margins = look.error.margins = look.empty.margins = QMargins();
    look.loading.picture = [](QWidget *parent) { return NetEasePageKit::spinner(30, parent); };
    look.loading.pictureAlignment = Qt::AlignCenter;
    look.error.text = message("netease-search-error");
    look.empty.text = message("netease-search-empty");
    look.error.textAlignment = look.empty.textAlignment = Qt::AlignCenter;
    // The text takes all the spare height, which together with the centred alignment puts it in
    // the middle of the area and not at the top.
    look.error.textStretch = look.empty.textStretch = 1;
    // Shows the message exactly as it was given to showError or showEmpty, without rewording it.
    look.error.words = look.empty.words = [](const QWidget *, const QString &text) { return text; };
    return look;
}

// Children placed left to right, wrapping onto further lines; the box takes the height it needs.
class FlowBox : public QWidget {
public:
    FlowBox(int gap, QWidget *parent)
        : QWidget(parent)
        , m_gap(gap)
    {
        // The height is fixed because place() sets it from the wrapped lines; a surrounding layout
        // may change only the width, and each resize places the children again.
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    // Takes over the child as a Qt parent and places all children again, so the height is right
    // after every call. The order of the calls is the order on screen.
    void add(QWidget *child)
    {
        child->setParent(this);
        m_children.append(child);
        place();
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        place();
    }

private:
    // Walks the children once, keeping the next free x, the top y of the line and the tallest
    // child in it. With width 100, gap 10 and three children of 40 by 30, the first two stand at x
    // 0 and 50; the third would need 100 + 40, so it wraps to y 40 and the box becomes 70 high.
    void place()
    {
        int x = 0;
        int y = 0;
        int line = 0;
        // A box without a width yet still gets a usable limit of 1, so the size bound and the wrap
        // test below keep working.
        const int w = std::max(1, width());
        const bool rtl = isRightToLeft();
        for (QWidget *child : m_children) {
            // A child wider than the box is squeezed to the box's width, so a long one fills a
            // line of its own and does not run past the edge.
            const QSize size = child->sizeHint().boundedTo(QSize(w, 1000));
            // The test on x keeps the first child of a line where it is, even when it fills the
            // line; without it a full-width child would leave an empty line above itself.
            if (x > 0 && x + size.width() > w) {
                x = 0;
                y += line + m_gap;
                line = 0;
            }
            // Right to left mirrors only the x position: in a box of 100 the first child of width
            // 40 stands at 60. The wrapping is the same in both directions.
            child->setGeometry(rtl ? w - x - size.width() : x, y, size.width(), size.height());
            x += size.width() + m_gap;
            line = std::max(line, size.height());
        }
        // An empty box closes to height 0. Setting the height sends a resize event that calls
        // place() again; the comparison ends that loop, since the second pass works out the same
        // height.
        const int h = m_children.isEmpty() ? 0 : y + line;
        if (height() != h)
            setFixedHeight(h);
    }
    int m_gap;
    QList<QWidget *> m_children;
};

// A recent keyword.
class KeywordChip : public QPushButton {
public:
    KeywordChip(const QString &keyword, QWidget *parent)
        : QPushButton(parent)
    {
        setObjectName(QStringLiteral("netease-recent-chip"));
        // Only the shown text is cut at 240 pixels. The full keyword goes into the tooltip when
        // something was cut, and the click handler in rebuildStart holds its own full copy, so a
        // search never runs on the shortened text.
        setText(QFontMetrics(font()).elidedText(keyword, Qt::ElideRight, 240));
        if (text() != keyword)
            setToolTip(keyword);
        setCursor(Qt::PointingHandCursor);
        setStyleSheet(QStringLiteral("QPushButton { color: #DFEAF0; background: rgba(255,255,255,20); border: none; border-radius: 15px;"
                                     " padding: 6px 14px; font-size: 13px; }"
                                     "QPushButton:hover, QPushButton[keyboardFocus=\"true\"] { background: rgba(255,255,255,38); }"));
    }
};

// The "HOT" mark of the first three keywords.
class HotBadge : public QWidget {
public:
    explicit HotBadge(QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("netease-hot-badge"));
        // The font has to be set before the size is taken, because the width is measured from it:
        // the text's advance plus 10, which leaves about 5 pixels on each side.
        setPixelFont(this, 10, QFont::Bold);
        setFixedSize(fontMetrics().horizontalAdvance(QStringLiteral("HOT")) + 10, 16);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath box;
        box.addRoundedRect(QRectF(rect()), 4, 4);
        p.fillPath(box, QColor(0xFF, 0x3A, 0x3A, 40));
        p.setPen(NetEasePageKit::chipBar());
        p.drawText(rect(), Qt::AlignCenter, QStringLiteral("HOT"));
    }
};

// Serves both the tab row and the section headings of the "all" tab, so the two carry the same
// words before localizedUiText treats the heading.
QString tabLabel(Tab tab, const S &s)
{
    switch (tab) {
    case Tab::all: return s.neteaseSearchTabAll();
    case Tab::song: return s.neteaseSearchTabSongs();
    case Tab::artist: return s.neteaseSearchTabArtists();
    case Tab::album: return s.neteaseSearchTabAlbums();
    case Tab::playlist: return s.neteaseSearchTabPlaylists();
    }
    return QString();
}

// Sets the order of the tabs on screen. The number of a Tab value is used as well: as the tab
// label's name, inside the cache key and as the index into m_tabViews, so a new value needs a
// place in each of these.
constexpr Tab kTabs[] = {Tab::all, Tab::song, Tab::artist, Tab::album, Tab::playlist};

} // namespace

// Builds both views up front and keeps them in one stacked layout. The history is loaded and the
// keyword request started before the final redraw, so the first picture already has the recent
// chips and the spinner of the hot chart.
NetEaseSearchPage::NetEaseSearchPage(QWidget *parent)
    : NetEaseFullPage(parent)
    , _service(std::make_shared<NetEaseMusicHomeService>())
{
    setObjectName(QStringLiteral("netEaseSearchPage"));
    const NetEaseStyle &style = NetEaseStyle::current();
    const S &s = S::of(this);
    auto *outer = new QVBoxLayout(column());
    outer->setContentsMargins(14, 8, 14, 0);
    outer->setSpacing(12);

    // Header
    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    auto *back = new NetEaseBackButton(column());
    back->setObjectName(QStringLiteral("netease-search-back"));
    connect(back, &NetEaseBackButton::tapped, this, [this] { _handleBack(); });
    header->addWidget(back);
    auto *box = new QWidget(column());
    box->setObjectName(QStringLiteral("netease-search-box"));
    box->setFixedHeight(34);
    box->setStyleSheet(QStringLiteral("#netease-search-box { background: rgba(255,255,255,26); border-radius: 17px; }"));
    auto *boxLine = new QHBoxLayout(box);
    boxLine->setContentsMargins(14, 0, 6, 0);
    boxLine->setSpacing(4);
    m_field = new QLineEdit(box);
    m_field->setObjectName(QStringLiteral("netease-search-field"));
    m_field->setPlaceholderText(s.neteaseSearchHintArtistsSongsLyrics());
    m_field->setFrame(false);
    // The Tab key passes the field by; it gets the focus from a click or from the Find shortcut
    // set up below.
    m_field->setFocusPolicy(Qt::ClickFocus);
    m_field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; color: #F4F6F8; border: none; font-size: 14px;"
                                          " selection-background-color: #E5484D; }"));
    QPalette fieldPalette = m_field->palette();
    fieldPalette.setColor(QPalette::PlaceholderText, style.grey);
    m_field->setPalette(fieldPalette);
    boxLine->addWidget(m_field, 1);
    m_fieldIcon = new QToolButton(box);
    m_fieldIcon->setObjectName(QStringLiteral("netease-search-icon"));
    m_fieldIcon->setAutoRaise(true);
    m_fieldIcon->setCursor(Qt::PointingHandCursor);
    m_fieldIcon->setIconSize(QSize(18, 18));
    m_fieldIcon->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; padding: 2px; }"
                                              "QToolButton:hover { background: rgba(255,255,255,26); border-radius: 11px; }"));
    connect(m_fieldIcon, &QToolButton::clicked, this, [this] {
        // Uses the same trimmed test as updateFieldIcon, so the click does what the mark shows: a
        // field holding only spaces counts as empty.
        if (m_field->text().trimmed().isEmpty())
            _submitSearch();
        else
            m_field->clear();
    });
    boxLine->addWidget(m_fieldIcon);
    header->addWidget(box, 1);
    auto *go = new QPushButton(s.searchActionLabel(), column());
    go->setObjectName(QStringLiteral("netease-search-button"));
    go->setCursor(Qt::PointingHandCursor);
    go->setStyleSheet(QStringLiteral("QPushButton { color: #F4F6F8; background: transparent; border: none; font-size: 15px; padding: 6px 8px; }"
                                     "QPushButton:hover, QPushButton[keyboardFocus=\"true\"] { background: rgba(255,255,255,20); border-radius: 8px; }"));
    connect(go, &QPushButton::clicked, this, [this] { _submitSearch(); });
    header->addWidget(go);
    outer->addLayout(header);
    connect(m_field, &QLineEdit::returnPressed, this, [this] { _submitSearch(); });
    // Connected after m_fieldIcon exists, because updateFieldIcon uses the button without a check.
    connect(m_field, &QLineEdit::textChanged, this, [this] { updateFieldIcon(); });
    auto *find = new QShortcut(QKeySequence::Find, this);
    connect(find, &QShortcut::activated, this, [this] { m_field->setFocus(Qt::ShortcutFocusReason); });

    auto *stackHolder = new QWidget(column());
    m_stack = new QStackedLayout(stackHolder);
    m_start = NetEaseTabSupport::verticalScroll(stackHolder);
    m_start->setObjectName(QStringLiteral("netease-search-start"));
    m_stack->addWidget(m_start);
    m_results = new QWidget(stackHolder);
    auto *resultColumn = new QVBoxLayout(m_results);
    resultColumn->setContentsMargins(0, 0, 0, 0);
    resultColumn->setSpacing(12);
    auto *tabScroll = new NetEaseSidewaysScroll(m_results);
    tabScroll->setFixedHeight(36);
    m_tabRow = new QWidget(tabScroll);
    m_tabRow->setObjectName(QStringLiteral("netease-result-tabs"));
    auto *tabLine = new QHBoxLayout(m_tabRow);
    tabLine->setContentsMargins(0, 0, 0, 0);
    tabLine->setSpacing(38);
    for (Tab tab : kTabs) {
        // The name is the tab's number as text; rebuildTabs compares it with _currentTab to find
        // the selected label.
        auto *label = new NetEaseUnderlineTab(QString::number(int(tab)), tabLabel(tab, s), tab == _currentTab, m_tabRow);
        label->setObjectName(QStringLiteral("netease-result-tab"));
        connect(label, &NetEaseUnderlineTab::tapped, this, [this, tab] { _onTabChanged(tab); });
        tabLine->addWidget(label);
    }
    m_tabRow->adjustSize();
    tabScroll->setWidget(m_tabRow);
    // Has to follow setWidget: a QScrollArea turns auto fill on for the widget it is given, and
    // the row would then paint its own background over the page.
    m_tabRow->setAutoFillBackground(false);
    resultColumn->addWidget(tabScroll);
    m_resultBody = new QWidget(m_results);
    m_resultBody->setObjectName(QStringLiteral("netease-search-results"));
    m_resultLayout = new QVBoxLayout(m_resultBody);
    m_resultLayout->setContentsMargins(0, 0, 0, 0);
    // Lives in the same layout as the scroll areas that buildTabView adds later. It starts hidden,
    // and showResultView sees to it that just one of them is visible.
    m_resultState = new StateView(resultStateLook(), nullptr, StateView::Shown::spinner, m_resultBody);
    m_resultState->hide();
    m_resultLayout->addWidget(m_resultState, 1);
    resultColumn->addWidget(m_resultBody, 1);
    m_stack->addWidget(m_results);
    outer->addWidget(stackHolder, 1);

    updateFieldIcon();
    _loadRecentSearchHistory();
    // The coroutine runs up to its first wait within this call, so _loadingHotKeywords is already
    // set when redraw builds the start view.
    runDetached(_loadHotKeywords(), QStringLiteral("[NetEaseSearchPage] hot keywords"));
    redraw();
}

NetEaseSearchPage::~NetEaseSearchPage() = default;

// Ignores outer spaces and letter case, so " Jay " and "jay" share one entry per tab. The tab is
// part of the key because the "all" search asks for 5 of each kind and a single tab for 20.
QString NetEaseSearchPage::cacheKey(const QString &query, Tab tab) { return query.trimmed().toLower() + QStringLiteral("|") + QString::number(int(tab)); }

// Keeps the order of the cards. An empty artist is replaced by the localized "unknown singer"
// text, and that text stays in the item, so playback and the song sheet receive it too.
QList<NetEaseSearchPage::SongItem> NetEaseSearchPage::_mapSongCards(const QList<NetEaseCard> &cards) const
{
    QList<SongItem> out;
    for (const NetEaseCard &card : cards) {
        const QString artist = NetEaseMusicDeviceControlService::_artistOf(card);
        out.append(SongItem{card.id, card.title, artist.isEmpty() ? S::of(this).unknownSinger() : artist, card.coverUrl});
    }
    return out;
}

// A missing or blank subtitle becomes the given label, such as the word for an album. The whole
// card is kept in the item, because the detail pages are opened with it and not with the shown
// texts.
QList<NetEaseSearchPage::TextItem> NetEaseSearchPage::_mapTextCards(const QList<NetEaseCard> &cards, const QString &fallbackSubtitle)
{
    QList<TextItem> out;
    for (const NetEaseCard &card : cards) {
        QString subtitle = card.subtitle.value_or(QString()).trimmed();
        if (subtitle.isEmpty())
            subtitle = fallbackSubtitle;
        out.append(TextItem{card.title, subtitle, card.coverUrl, card});
    }
    return out;
}

// Ranks count from 1 in the order received, and the first three are marked hot: of four keywords,
// the fourth has rank 4 and no mark.
QList<NetEaseSearchPage::HotEntry> NetEaseSearchPage::hotEntriesOf(const QStringList &keywords)
{
    QList<HotEntry> out;
    for (int i = 0; i < keywords.size(); ++i)
        out.append(HotEntry{i + 1, keywords.at(i), i < 3});
    return out;
}

// Puts the keyword first without doubling it: "b" added to a, b, c gives b, a, c. When a
// thirteenth keyword comes in, the oldest one at the end is dropped. The comparison is
// case-sensitive, so "Jay" and "jay" are two entries here although they share a cached result.
QStringList NetEaseSearchPage::withRecent(QStringList recent, const QString &keyword)
{
    recent.removeAll(keyword);
    recent.prepend(keyword);
    while (recent.size() > kRecentLimit)
        recent.removeLast();
    return recent;
}

void NetEaseSearchPage::keyPressEvent(QKeyEvent *event) { NetEaseFullPage::keyPressEvent(event); }

void NetEaseSearchPage::updateFieldIcon()
{
    // Blank text counts as none, which keeps the mark, the tooltip and the click handler in
    // agreement.
    const bool hasText = !m_field->text().trimmed().isEmpty();
    const QString tip = hasText ? S::of(this).clear() : S::of(this).searchActionLabel();
    // The tooltip and the property are set ahead of the early return, so they are brought up to
    // date even when the picture stays the same.
    m_fieldIcon->setToolTip(tip);
    m_fieldIcon->setProperty("cancel", hasText);
    // Drawn again only when the mark, the pixel ratio or the colour changes: every result shown
    // comes through here.
    const IconLook look{hasText, devicePixelRatioF(), NetEaseStyle::current().grey.rgba()};
    if (m_fieldIconLook && *m_fieldIconLook == look)
        return;
    // Remembered before drawing; the next call with the same mark, ratio and colour then stops at
    // the comparison above.
    m_fieldIconLook = look;
    const QString asset = hasText ? QStringLiteral("assets/images/svg/icon_neatese_dot.svg") : QStringLiteral("assets/images/svg/icon_neatese_search.svg");
    if (hasText) {
        // A cross drawn here: the cancel mark.
        QPixmap cross(QSize(36, 36));
        // With a ratio of 2 the 36 by 36 pixels are drawn on as 18 by 18 units, the icon size of
        // the button. The lines run from 4.5 to 13.5, which leaves the same margin of 4.5 on all
        // sides.
        cross.setDevicePixelRatio(2);
        cross.fill(Qt::transparent);
        QPainter p(&cross);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(NetEaseStyle::current().grey, 1.8, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(4.5, 4.5), QPointF(13.5, 13.5));
        p.drawLine(QPointF(13.5, 4.5), QPointF(4.5, 13.5));
        // The painter must let go of the pixmap before the icon is made from it.
        p.end();
        m_fieldIcon->setIcon(QIcon(cross));
    } else {
        m_fieldIcon->setIcon(QIcon(AppAssets::pixmap(asset, QSize(18, 18), devicePixelRatioF(), NetEaseStyle::current().grey)));
    }
}

// Searches for the given keyword, or for the field's text when none is given (the button, the
// Return key and the field icon). Blank input changes nothing: no history entry and no switch of
// view.
void NetEaseSearchPage::_submitSearch(std::optional<QString> keyword)
{
    const QString q = (keyword ? *keyword : m_field->text()).trimmed();
    if (q.isEmpty())
        return;
    // A chip or hot row puts its keyword into the field, since later tab switches read their query
    // from there. Text that differs only in outer spaces is left as typed.
    if (m_field->text().trimmed() != q) {
        m_field->setText(q);
        m_field->setCursorPosition(int(q.size()));
    }
    // Takes the cursor out of the field and gives the page the focus, so the following keys reach
    // the page's own key handling.
    m_field->clearFocus();
    setFocus(Qt::OtherFocusReason);
    _showingResults = true;
    // A new search begins on the "all" tab whatever tab was open before, matching the load started
    // below.
    _currentTab = Tab::all;
    _errorMessage.reset();
    // The keyword is stored before any answer arrives, so a search that fails or finds nothing is
    // still remembered.
    _recentKeywords = withRecent(_recentKeywords, q);
    _saveRecentSearchHistory();
    redraw();
    // Forced, so submitting the same word again asks the service anew; only tab switches are
    // answered from the cache.
    runDetached(_loadTabData(q, Tab::all, true), QStringLiteral("[NetEaseSearchPage] search"));
}

// Works in two steps: from the results it returns to the start view and keeps the field's text;
// from the start view it closes the page.
void NetEaseSearchPage::_handleBack()
{
    if (_showingResults) {
        _showingResults = false;
        _currentTab = Tab::all;
        _loading = false;
        _errorMessage.reset();
        redraw();
        return;
    }
    closePage();
}

// Also reached from the "view more" buttons of the "all" tab, which act as a tap on that tab.
// Choosing the open tab again does nothing, so it does not reload.
void NetEaseSearchPage::_onTabChanged(Tab tab)
{
    if (tab == _currentTab)
        return;
    _currentTab = tab;
    _errorMessage.reset();
    const QString text = m_field->text();
    // A tab change asks the service only while results are shown and the field has text; otherwise
    // the new tab is just drawn from the lists at hand.
    const bool load = _showingResults && !text.trimmed().isEmpty();
    // An answer of the cache is drawn by the load at once; drawing the tab first would build
    // its rows twice.
    if (!load || !_resultCache.contains(cacheKey(text.trimmed(), tab)))
        redraw();
    if (load)
        runDetached(_loadTabData(text, tab, false), QStringLiteral("[NetEaseSearchPage] tab"));
}

// Replaces only the lists that the load has filled in: a song load leaves the other three alone,
// and an "all" load replaces all four. A list that is present but empty does replace the old one,
// so a search without hits clears earlier rows.
void NetEaseSearchPage::_applySearchData(const ResultData &data)
{
    if (data.songs)
        _songs = *data.songs;
    if (data.artists)
        _artists = *data.artists;
    if (data.albums)
        _albums = *data.albums;
    if (data.playlists)
        _playlists = *data.playlists;
}

// Answers from the cache or asks the service, then stores and draws the result. The query is taken
// by value because the coroutine continues after the caller's string may be gone.
QCoro::Task<> NetEaseSearchPage::_loadTabData(QString query, Tab tab, bool forceRefresh)
{
    // Both are held by the coroutine itself: the pointer turns null when the page is destroyed,
    // and the shared service stays alive until the running requests are finished.
    QPointer<NetEaseSearchPage> self(this);
    std::shared_ptr<NetEaseMusicHomeService> service = _service;
    const QString q = query.trimmed();
    if (q.isEmpty())
        co_return;
    const QString key = cacheKey(q, tab);
    if (!forceRefresh) {
        if (auto hit = _resultCache.constFind(key); hit != _resultCache.constEnd()) {
            // The cached lists are put back into the members because another tab may have changed
            // them: after the song tab loaded 20 songs, going back to "all" restores its own 5.
            _applySearchData(*hit);
            _loading = false;
            _errorMessage.reset();
            redraw();
            co_return;
        }
    }
    // Numbers the request. If request 2 starts while 1 is waiting, the answer to 1 finds the
    // counter at 2 and is dropped, so a slow old answer cannot overwrite a newer one.
    const int requestId = ++_searchRequestId;
    _loading = true;
    _errorMessage.reset();
    redraw();
    // The labels are fetched before the first wait, while the page is sure to exist, and kept as
    // copies for use after it.
    const S &s = S::of(this);
    const QString artistLabel = s.neteaseArtistLabel();
    const QString albumLabel = s.neteaseAlbumLabel();
    const QString playlistLabel = s.neteasePlaylistLabel();
    ResultData data;
    std::optional<ServiceFailure> failure;
    // Unpacks an answer and remembers the first failure only. A failed answer gives an empty list,
    // so the code goes on, and the failure is judged once after the switch.
    const auto take = [&failure](const ServiceResult<QList<NetEaseCard>> &result) {
        if (!result && !failure)
            failure = result.failure();
        return result.valueOr({});
    };
    switch (tab) {
    case Tab::all: {
        // The four run side by side; one failure fails the whole load.
        auto songs = service->searchSongs(q, 5);
        // All four requests are started before the first wait below, so the load takes about as
        // long as the slowest one and not the sum. Waiting in the line that starts each search
        // would run them one after another.
        auto artists = service->searchArtists(q, 5);
        auto albums = service->searchAlbums(q, 5);
        auto playlists = service->searchPlaylists(q, 5);
        const QList<NetEaseCard> songCards = take(co_await std::move(songs));
        const QList<NetEaseCard> artistCards = take(co_await std::move(artists));
        const QList<NetEaseCard> albumCards = take(co_await std::move(albums));
        const QList<NetEaseCard> playlistCards = take(co_await std::move(playlists));
        if (failure)
            break;
        // Needed before the mapping, because _mapSongCards looks up its fallback text through the
        // page.
        if (!self)
            co_return;
        data.songs = _mapSongCards(songCards);
        data.artists = _mapTextCards(artistCards, artistLabel);
        data.albums = _mapTextCards(albumCards, albumLabel);
        data.playlists = _mapTextCards(playlistCards, playlistLabel);
        break;
    }
    case Tab::song: {
        const QList<NetEaseCard> cards = take(co_await service->searchSongs(q, 20));
        if (failure)
            break;
        if (!self)
            co_return;
        data.songs = _mapSongCards(cards);
        break;
    }
    // On a failure the mapped list is empty, but it is neither stored nor applied: the failed
    // branch further down ignores the data.
    case Tab::artist:
        data.artists = _mapTextCards(take(co_await service->searchArtists(q, 20)), artistLabel);
        break;
    case Tab::album:
        data.albums = _mapTextCards(take(co_await service->searchAlbums(q, 20)), albumLabel);
        break;
    case Tab::playlist:
        data.playlists = _mapTextCards(take(co_await service->searchPlaylists(q, 20)), playlistLabel);
        break;
    }
    // Logged ahead of the check below, so a failure leaves a trace even when the page is gone or a
    // newer search has taken over.
    if (failure)
        LogUtils::w(QStringLiteral("[NetEaseSearchPage] search failed: ") + NetEasePageKit::userErrorText(*failure));
    const bool failed = failure.has_value();
    // From here on members are written, so the page must exist and this must still be the latest
    // request. An outdated answer is not put into the cache either.
    if (!self || _searchRequestId != requestId)
        co_return;
    _loading = false;
    if (failed) {
        // The user sees one general message, while the details go to the log. Nothing is cached on
        // failure, so the next visit to the tab asks again.
        _errorMessage = S::of(this).neteaseSearchUnavailable();
    } else {
        _resultCache.insert(key, data);
        _applySearchData(data);
        _errorMessage.reset();
    }
    redraw();
}

// Follows the same pattern as _loadTabData: hold the service, number the request, check both after
// the wait. A failure is only logged and ends like an empty answer, so the start view shows its
// "no hot keywords" text and not an error.
QCoro::Task<> NetEaseSearchPage::_loadHotKeywords()
{
    QPointer<NetEaseSearchPage> self(this);
    std::shared_ptr<NetEaseMusicHomeService> service = _service;
    const int requestId = ++_hotKeywordsRequestId;
    _loadingHotKeywords = true;
    QStringList keywords;
    if (const ServiceResult<QStringList> fetched = co_await service->getHotSearchKeywords())
        keywords = fetched.value();
    else
        LogUtils::w(QStringLiteral("[NetEaseSearchPage] hot keywords failed: ") + NetEasePageKit::userErrorText(fetched.failure()));
    if (!self || requestId != _hotKeywordsRequestId)
        co_return;
    // At most ten keywords are kept, which gives the ranks 1 to 10.
    _hotEntries = hotEntriesOf(keywords.mid(0, 10));
    _loadingHotKeywords = false;
    rebuildStart();
}

void NetEaseSearchPage::_loadRecentSearchHistory()
{
    // An empty stored list leaves _recentKeywords as it is.
    const QStringList stored = PreferencesUtils::instance().getNetEaseSearchHistory();
    if (!stored.isEmpty())
        _recentKeywords = stored.mid(0, kRecentLimit);
}

void NetEaseSearchPage::_saveRecentSearchHistory() { PreferencesUtils::instance().saveNetEaseSearchHistory(_recentKeywords); }

void NetEaseSearchPage::clearRecent()
{
    _recentKeywords.clear();
    PreferencesUtils::instance().clearNetEaseSearchHistory();
    rebuildStart();
}

// Builds a fresh song card from the row and hands it to the device control service. The item comes
// by value, as the result list may be replaced while the coroutine waits.
QCoro::Task<> NetEaseSearchPage::_playSong(SongItem item)
{
    const QString id = item.id.trimmed();
    // Without an id there is nothing to play; the user is told so and the service is not called.
    if (id.isEmpty()) {
        ToastUtils::show(this, S::of(this).neteaseSongIdMissingCannotPlay());
        co_return;
    }
    NetEaseCard card;
    card.id = id;
    card.extSongId = id;
    card.title = item.title;
    card.subtitle = item.artist;
    card.coverUrl = item.coverUrl;
    card.resourceType = QStringLiteral("song");
    card.artist = item.artist;
    co_await NetEasePageKit::tellPlayAnswer(this, NetEaseMusicDeviceControlService::instance().playSingleFromCard(card), true, [](const QString &error) {
        LogUtils::e(QStringLiteral("[NetEaseSearchPage] play failed: ") + NetEaseDetailRules::stripException(error));
    });
}

void NetEaseSearchPage::_openPlaylistDetail(const TextItem &item)
{
    // A playlist without an id is refused with a message here, before a page is opened.
    if (item.card.id.trimmed().isEmpty()) {
        ToastUtils::show(this, S::of(this).neteasePlaylistInfoIncomplete());
        return;
    }
    // Copied so that the function given to the navigator owns its card and does not refer to the
    // row's item.
    const NetEaseCard card = item.card;
    AppNavigator::push(this, [card] { return new NetEasePlaylistDetailPage(card, std::nullopt, false); });
}

void NetEaseSearchPage::_openAlbumDetail(const TextItem &item)
{
    const NetEaseCard card = item.card;
    AppNavigator::push(this, [card] { return new NetEaseAlbumDetailPage(card, false); });
}

void NetEaseSearchPage::_openArtistDetail(const TextItem &item)
{
    const NetEaseCard card = item.card;
    AppNavigator::push(this, [card] { return new NetEaseArtistDetailPage(card); });
}

void NetEaseSearchPage::openSongSheet(const SongItem &item)
{
    // Search results name their artist: its row opens the artist's page even from a blank name.
    NetEaseSongRoutes::showSongSheet(this, item.title, item.artist.trimmed(), item.coverUrl, item.id, false, true);
}

// Views

void NetEaseSearchPage::redraw()
{
    // Brings the whole page in line with the members: _showingResults picks the view, and that
    // view is then rebuilt. Callers therefore set all their state first and call redraw last.
    updateFieldIcon();
    if (!_showingResults) {
        m_shown = QStringLiteral("start");
        rebuildStart();
        m_stack->setCurrentWidget(m_start);
        return;
    }
    m_stack->setCurrentWidget(m_results);
    rebuildTabs();
    rebuildResults();
}

void NetEaseSearchPage::rebuildTabs()
{
    // Only the selection changes; the labels made in the constructor stay, so their taps remain
    // connected.
    for (QObject *child : m_tabRow->children())
        if (auto *tab = qobject_cast<NetEaseUnderlineTab *>(child))
            tab->setSelected(tab->name() == QString::number(int(_currentTab)));
}

void NetEaseSearchPage::rebuildStart()
{
    const S &s = S::of(this);
    const NetEaseStyle &style = NetEaseStyle::current();
    // The content is built anew on each call and given to the scroll area at the end, so nothing
    // of the old chips or rows is updated in place.
    auto *content = new QWidget(m_start);
    auto *column = new QVBoxLayout(content);
    // The bottom keeps the last row clear of the mini player.
    column->setContentsMargins(0, 4, 0, 110);
    column->setSpacing(0);
    auto *titleRow = new QHBoxLayout;
    titleRow->addWidget(plain(s.neteaseRecentSearches(), 17, QFont::DemiBold, style.primaryText, content));
    titleRow->addStretch(1);
    // The clear button and the chips appear only when there is history; the heading stays in
    // either case.
    if (!_recentKeywords.isEmpty()) {
        auto *clear = new QPushButton(s.clear(), content);
        clear->setObjectName(QStringLiteral("netease-recent-clear"));
        clear->setCursor(Qt::PointingHandCursor);
        clear->setStyleSheet(QStringLiteral("QPushButton { color: #848B91; background: transparent; border: none; font-size: 13px; padding: 2px 6px; }"
                                            "QPushButton:hover, QPushButton[keyboardFocus=\"true\"] { color: #DFEAF0; }"));
        connect(clear, &QPushButton::clicked, this, [this] { clearRecent(); });
        titleRow->addWidget(clear);
    }
    column->addLayout(titleRow);
    column->addSpacing(12);
    if (!_recentKeywords.isEmpty()) {
        auto *chips = new FlowBox(10, content);
        chips->setObjectName(QStringLiteral("netease-recent-chips"));
        for (const QString &keyword : _recentKeywords) {
            auto *chip = new KeywordChip(keyword, chips);
            // The handler keeps a copy of the keyword, because _recentKeywords is reordered by the
            // very search it starts.
            connect(chip, &QPushButton::clicked, this, [this, keyword] { _submitSearch(keyword); });
            chips->add(chip);
        }
        column->addWidget(chips);
        column->addSpacing(20);
    }
    column->addWidget(plain(s.neteaseHotSearchChart(), 17, QFont::DemiBold, style.primaryText, content));
    column->addSpacing(14);
    // The spinner stands only while no entries are known; once there are entries they are shown,
    // even if another request is running. Neither loading nor entries leads to the "no keywords"
    // text.
    if (_loadingHotKeywords && _hotEntries.isEmpty()) {
        auto *band = new QWidget(content);
        band->setFixedHeight(72);
        auto *centre = new QVBoxLayout(band);
        centre->addWidget(NetEasePageKit::spinner(22, band), 0, Qt::AlignCenter);
        column->addWidget(band);
    } else if (!_hotEntries.isEmpty()) {
        auto *rows = new QVBoxLayout;
        rows->setSpacing(20);
        for (const HotEntry &entry : _hotEntries) {
            auto *row = new NetEaseTapTile(content, 6);
            row->setObjectName(QStringLiteral("netease-hot-row"));
            row->setAccessibleName(entry.keyword);
            auto *line = new QHBoxLayout(row);
            line->setContentsMargins(0, 2, 0, 2);
            line->setSpacing(8);
            QLabel *rank = plain(QString::number(entry.rank), 15, QFont::DemiBold,
                                 entry.rank <= 3 ? QColor::fromRgba(0xFFFF4B54) : QColor::fromRgba(0xFF848B91), row);
            rank->setObjectName(QStringLiteral("netease-hot-rank"));
            // A fixed width lines up the keywords, whether the rank has one digit or two.
            rank->setFixedWidth(22);
            line->addWidget(rank);
            auto *keyword = new NetEaseElidedLabel(entry.keyword, 15, QFont::Normal, style.primaryText, row);
            keyword->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
            // No stretch here: the keyword keeps to its own width, the badge follows right after
            // it, and the stretch added last takes the rest of the line.
            line->addWidget(keyword, 0);
            if (entry.isHot)
                line->addWidget(new HotBadge(row));
            line->addStretch(1);
            const QString word = entry.keyword;
            connect(row, &NetEaseTapTile::tapped, this, [this, word] { _submitSearch(word); });
            rows->addWidget(row);
        }
        column->addLayout(rows);
    } else {
        QLabel *none = plain(s.neteaseNoHotSearchKeywords(), 14, QFont::Normal, style.grey, content);
        none->setObjectName(QStringLiteral("netease-hot-none"));
        none->setFixedHeight(48);
        column->addWidget(none);
    }
    NetEaseTabSupport::endList(m_start, content, column);
}

// One list widget draws all songs of the section. Its signals carry a row number, which is an
// index into the items given here.
QWidget *NetEaseSearchPage::songRows(const QList<SongItem> &items, QWidget *parent)
{
    NetEaseSongRowLook look;
    look.height = 56;
    look.cover = 54;
    look.coverRadius = 6;
    look.titlePixels = 15;
    look.idleTitle = NetEaseStyle::current().primaryText;
    look.activeTitle = NetEasePageKit::chipBar();
    look.moreSize = 18;
    auto *rows = new NetEaseSongRowList(look, 16, parent);
    QList<NetEaseSongRowList::Song> songs;
    songs.reserve(items.size());
    for (const SongItem &item : items)
        songs.append({item.id, item.title, item.artist, item.coverUrl});
    rows->setSongs(songs);
    // Both handlers hold their own copy of the items, so a row number still means the song on
    // screen after _songs has been replaced by another load.
    connect(rows, &NetEaseSongRowList::activated, this, [this, items](int row) {
        runDetached(_playSong(items.at(row)), QStringLiteral("[NetEaseSearchPage] play"));
    });
    connect(rows, &NetEaseSongRowList::menuRequested, this, [this, items](int row) { openSongSheet(items.at(row)); });
    return rows;
}

// Builds a row for an artist, album or playlist; the kind decides the cover's shape and icon and
// which page a tap opens.
QWidget *NetEaseSearchPage::textRow(const TextItem &item, Tab kind, QWidget *parent)
{
    const NetEaseStyle &style = NetEaseStyle::current();
    auto *row = new NetEaseTapTile(parent, 8);
    row->setObjectName(QStringLiteral("netease-text-row"));
    row->setAccessibleName(item.title);
    row->setFixedHeight(56);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(10);
    auto *cover = new NetEaseNativeImage(row);
    NetEaseNativeImage::Style look;
    look.background = style.placeholder;
    look.iconSize = 18;
    // For an artist the radius is 27, half of the 54 pixel cover, which makes it a circle; the
    // others get slightly rounded corners.
    look.radius = kind == Tab::artist ? 27 : 6;
    look.icon = kind == Tab::artist ? NetEaseNativeImage::Icon::none : NetEaseNativeImage::Icon::album;
    cover->setStyle(look);
    cover->setFixedSize(54, 54);
    cover->setLogicalSize(54, 54);
    cover->setLoadWhenPainted(true);
    cover->setUrl(item.coverUrl.trimmed());
    // Lets the mouse through to the row, as the title and subtitle do, so a click on the picture
    // counts as a tap on the tile.
    cover->setAttribute(Qt::WA_TransparentForMouseEvents);
    line->addWidget(cover);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addStretch(1);
    auto *title = new NetEaseElidedLabel(item.title, 15, QFont::Normal, style.primaryText, row);
    title->setAttribute(Qt::WA_TransparentForMouseEvents);
    texts->addWidget(title);
    auto *subtitle = new NetEaseElidedLabel(item.subtitle, 12, QFont::Normal, style.grey, row);
    subtitle->setAttribute(Qt::WA_TransparentForMouseEvents);
    texts->addWidget(subtitle);
    texts->addStretch(1);
    line->addLayout(texts, 1);
    auto *chevron = plain(isRightToLeft() ? QStringLiteral("‹") : QStringLiteral("›"), 20, QFont::Normal, style.grey, row);
    line->addWidget(chevron);
    if (title->isCut())
        row->setToolTip(item.title);
    // The item is copied into the handler, since the lists may change while the row is on screen.
    // Every kind other than artist and album opens a playlist.
    connect(row, &NetEaseTapTile::tapped, this, [this, item, kind] {
        if (kind == Tab::artist)
            _openArtistDetail(item);
        else if (kind == Tab::album)
            _openAlbumDetail(item);
        else
            _openPlaylistDetail(item);
    });
    return row;
}

// Builds the scrolling content of one tab from the present lists and adds it to the result layout.
// It does not check whether it is needed; rebuildResults decides that and keeps the returned
// widget in m_tabViews.
QWidget *NetEaseSearchPage::buildTabView(Tab tab)
{
    const S &s = S::of(this);
    const NetEaseStyle &style = NetEaseStyle::current();
    QScrollArea *scroll = NetEaseTabSupport::verticalScroll(m_resultBody);
    auto *content = new QWidget(scroll);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 110);
    column->setSpacing(16);
    if (tab == Tab::all) {
        // Adds a heading with its "view more" button. It captures the local variables by reference
        // and is called only within this function, while the click handler inside copies the tab,
        // because it runs long after the function has returned.
        auto section = [&](Tab sectionTab) {
            auto *header = new QHBoxLayout;
            QLabel *title = plain(localizedUiText(this, tabLabel(sectionTab, s)), 17, QFont::DemiBold, style.primaryText, content);
            title->setObjectName(QStringLiteral("netease-search-section"));
            header->addWidget(title);
            header->addStretch(1);
            auto *more = new QPushButton(s.neteaseViewMore() + (isRightToLeft() ? QStringLiteral(" ‹") : QStringLiteral(" ›")), content);
            more->setObjectName(QStringLiteral("netease-search-more"));
            more->setCursor(Qt::PointingHandCursor);
            more->setStyleSheet(QStringLiteral("QPushButton { color: #848B91; background: transparent; border: none; font-size: 13px; padding: 2px 6px; }"
                                               "QPushButton:hover, QPushButton[keyboardFocus=\"true\"] { color: #DFEAF0; }"));
            connect(more, &QPushButton::clicked, this, [this, sectionTab] { _onTabChanged(sectionTab); });
            header->addWidget(more);
            column->addLayout(header);
        };
        // The headings of the "all" tab are added even for a kind without hits, so its tab can
        // still be opened from there.
        section(Tab::song);
        if (!_songs.isEmpty())
            column->addWidget(songRows(_songs.mid(0, 5), content));
        // Points at the member lists to avoid copying them. Songs are handled apart because they
        // use the list widget and not single rows.
        const std::pair<Tab, const QList<TextItem> *> texts[] = {{Tab::artist, &_artists}, {Tab::album, &_albums}, {Tab::playlist, &_playlists}};
        for (const auto &[textTab, list] : texts) {
            section(textTab);
            // The cut to five matters when a list holds more than the "all" search asked for, as
            // after a single tab has loaded its 20.
            for (const TextItem &item : list->mid(0, 5))
                column->addWidget(textRow(item, textTab, content));
        }
    } else if (tab == Tab::song) {
        if (!_songs.isEmpty())
            column->addWidget(songRows(_songs, content));
    } else {
        const QList<TextItem> &list = tab == Tab::artist ? _artists : tab == Tab::album ? _albums : _playlists;
        for (const TextItem &item : list)
            column->addWidget(textRow(item, tab, content));
    }
    NetEaseTabSupport::endList(scroll, content, column);
    m_resultLayout->addWidget(scroll, 1);
    return scroll;
}

// Makes the given view the only visible one. All views share one layout, where hidden widgets take
// no room; two visible ones would split the height between them.
void NetEaseSearchPage::showResultView(QWidget *view)
{
    for (TabView &built : m_tabViews)
        if (built.widget && built.widget != view)
            built.widget->hide();
    // The state view is not among m_tabViews, so it is hidden separately.
    if (m_resultState != view)
        m_resultState->hide();
    view->show();
    m_resultShown = view;
}

void NetEaseSearchPage::rebuildResults()
{
    const S &s = S::of(this);
    // The order of the checks matters: loading comes before an error, and an error before the
    // lists. A failed load leaves the earlier lists untouched, so testing them first would show
    // old rows in place of the message.
    if (_loading) {
        m_shown = QStringLiteral("spinner");
        m_resultState->showSpinner();
        showResultView(m_resultState);
        return;
    }
    if (_errorMessage && !_errorMessage->isEmpty()) {
        m_shown = QStringLiteral("error");
        m_resultState->showError(*_errorMessage);
        showResultView(m_resultState);
        return;
    }
    const Tab tab = _currentTab;
    // The "all" tab counts as empty only when all four lists are; every other tab looks at its own
    // list alone.
    const bool empty = tab == Tab::all      ? _songs.isEmpty() && _artists.isEmpty() && _albums.isEmpty() && _playlists.isEmpty()
                       : tab == Tab::song   ? _songs.isEmpty()
                       : tab == Tab::artist ? _artists.isEmpty()
                       : tab == Tab::album  ? _albums.isEmpty()
                                            : _playlists.isEmpty();
    if (empty) {
        m_shown = QStringLiteral("empty");
        m_resultState->showEmpty(s.searchNoResults());
        showResultView(m_resultState);
        return;
    }
    m_shown = tab == Tab::all ? QStringLiteral("all") : QStringLiteral("list");
    // Each tab keeps its built rows: a switch back shows them again unless its results changed.
    TabView &built = m_tabViews[int(tab)];
    // Marks the lists this tab draws. A change in a list it does not draw must not force a
    // rebuild: new albums leave the song tab's rows valid.
    const bool usesSongs = tab == Tab::all || tab == Tab::song;
    const bool usesArtists = tab == Tab::all || tab == Tab::artist;
    const bool usesAlbums = tab == Tab::all || tab == Tab::album;
    const bool usesPlaylists = tab == Tab::all || tab == Tab::playlist;
    // Compares the lists the view was built from with the present ones. The text direction counts
    // as well, because arrows and their sides are fixed while building. After "all", songs and
    // back, the cache restores the same lists, so the first view and its scroll position are used
    // again.
    const bool current = built.widget && built.rightToLeft == isRightToLeft() && (!usesSongs || built.songs == _songs)
                         && (!usesArtists || built.texts[0] == _artists) && (!usesAlbums || built.texts[1] == _albums)
                         && (!usesPlaylists || built.texts[2] == _playlists);
    if (!current) {
        if (built.widget) {
            // Deletion waits for the event loop, and once the entry is overwritten below
            // showResultView no longer knows the old widget; without hiding it here it would share
            // the layout with the new one until then.
            built.widget->hide();
            built.widget->deleteLater();
        }
        built.widget = buildTabView(tab);
        // Records what the view was built from, for the next comparison. Lists the tab does not
        // draw are stored empty, so no outdated results are held, and the flags above leave them
        // out of the comparison.
        built.songs = usesSongs ? _songs : QList<SongItem>();
        built.texts[0] = usesArtists ? _artists : QList<TextItem>();
        built.texts[1] = usesAlbums ? _albums : QList<TextItem>();
        built.texts[2] = usesPlaylists ? _playlists : QList<TextItem>();
        built.rightToLeft = isRightToLeft();
    }
    showResultView(built.widget);
}
