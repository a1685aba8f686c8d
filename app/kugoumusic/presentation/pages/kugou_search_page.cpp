/*
 * Searches the service for a typed keyword and shows hints, history or results in one of four
 * stacked bodies. Typing restarts a delay timer that asks for hints; submitting sets the keyword,
 * a new request id and the composite tab, and _requestSearch then reads the first page, with
 * further pages read on scrolling. Hints and searches share the one loader m_load, so cancelling
 * for one also makes an older answer of the other stale. State is written to the members first and
 * refresh() called afterwards, which derives the body from them and rebuilds it. The hint, search
 * and play coroutines check a QPointer to the page after waiting.
 */
#include "kugoumusic/presentation/pages/kugou_search_page.h"

#include "kugoumusic/presentation/pages/kugou_highlight_span.h"
#include "kugoumusic/presentation/pages/kugou_search_page_result.h"
#include "kugoumusic/presentation/pages/kugou_search_result_item.h"
#include "kugoumusic/presentation/pages/kugou_singer_pages.h"
#include "kugoumusic/presentation/widgets/kugou_detail_openers.h"
#include "kugoumusic/presentation/widgets/kugou_song_action_sheet.h"
#include "kugoumusic/presentation/widgets/kugou_page_messages.h"
#include "providers/playback_mark.h"
#include "kit/theme/pixel_font.h"
#include "kit/widgets/common/content_column.h"
#include "kit/widgets/common/service_failure_route.h"
#include "providers/playback_marks.h"

#include "core/constants/preference_keys.h"
#include "core/utils/log_utils.h"
#include "core/utils/preferences_utils.h"
#include "core/utils/task_utils.h"
#include "data/models/third_party_music_info.h"
#include "generated/l10n/app_localizations.h"
#include "kugoumusic/data/services/kugou_auth_service.h"
#include "kugoumusic/data/services/kugou_bi_report_service.h"
#include "kugoumusic/data/services/kugou_music_device_control_service.h"
#include "kugoumusic/data/services/kugou_music_home_service.h"
#include "kugoumusic/presentation/pages/kugou_playlist_detail_page.h"
#include "kugoumusic/presentation/widgets/kugou_album_song_list.h"
#include "kugoumusic/presentation/widgets/kugou_music_widgets.h"
#include "kugoumusic/presentation/widgets/kugou_playback_marks.h"
#include "kugoumusic/presentation/widgets/kugou_progress_ring.h"
#include "kugoumusic/presentation/widgets/kugou_style.h"
#include "kugoumusic/presentation/widgets/kugou_widget_kit.h"
#include "kit/navigation/app_navigator.h"
#include "kit/navigation/app_scope.h"
#include "kit/navigation/navigator.h"
#include "kit/widgets/common/playing_marks.h"
#include "kit/widgets/common/pull_to_refresh.h"
#include "kit/widgets/common/state_view.h"
#include "kit/widgets/common/ui_text.h"
#include "kit/widgets/music/track_row_painter.h"
#include "providers/music_provider.h"

#include <QtCore/QTimer>
#include <QtCore/QVariantAnimation>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace R = KugouSearchRules;

namespace {

constexpr int kColumnMax = ContentColumn::kMaxWidth;
// The bottom margin of every scrolled column, so that its last row can be scrolled clear of the
// page's lower edge.
constexpr int kBottomRoom = 104;

// The old rows are hidden at once: until their deferred deletion runs they would still be drawn,
// over the rows that replace them.
void clearLayout(QLayout *layout)
{
    // takeAt hands over the layout item, which is deleted here, but an item does not own its
    // widget. The widget goes by deleteLater because it may be the sender of the signal being
    // handled: a tapped history chip runs _submitSearch, which rebuilds the landing and so clears
    // that very chip before its click has returned. Stretches and spacings have no widget and only
    // lose their item.
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
}

// The callback draws in a fixed 48 by 48 square and the icon is scaled down from there, so the pen
// shrinks with it: the 4 px stroke shows as 2 px on the 24 px back button.
QIcon drawnIcon(const std::function<void(QPainter &, const QRectF &)> &draw, const QColor &color)
{
    QPixmap pm(48, 48);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    draw(p, QRectF(0, 0, 48, 48));
    return QIcon(pm);
}

// Everything is a share of the width, so one drawing serves the 48 px icon canvas and the 20 px
// square of a hint row. The ring has its centre at 0.43 and a radius of 0.25; its edge on the
// diagonal lies at 0.43 + 0.25 × 0.707 ≈ 0.61, which is where the handle starts.
void paintMagnifier(QPainter &p, const QRectF &r)
{
    const double s = r.width();
    p.drawEllipse(QRectF(r.left() + s * 0.18, r.top() + s * 0.18, s * 0.5, s * 0.5));
    p.drawLine(QPointF(r.left() + s * 0.61, r.top() + s * 0.61), QPointF(r.left() + s * 0.82, r.top() + s * 0.82));
}

// A scroll area that lets the page's backdrop through.
QScrollArea *clearScrollArea(QWidget *parent, const QString &name)
{
    auto *area = new QScrollArea(parent);
    area->setObjectName(name);
    area->setFrameShape(QFrame::NoFrame);
    // Makes the content follow the viewport's width; with the horizontal bar switched off, a wider
    // column could not be reached.
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->viewport()->setAutoFillBackground(false);
    area->setStyleSheet(QStringLiteral("QScrollArea{background:transparent;}"));
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 8, 16, kBottomRoom);
    column->setSpacing(2);
    // The area takes ownership of the parentless content here. setWidget also turns the content's
    // autoFillBackground on, so switching it off has to come after this call.
    area->setWidget(content);
    // The scroll area fills its widget; the page's backdrop shows through instead.
    content->setAutoFillBackground(false);
    return area;
}

// The cast is unchecked: pass only areas made by clearScrollArea, whose content has a QVBoxLayout.
QVBoxLayout *columnOf(QScrollArea *area) { return static_cast<QVBoxLayout *>(area->widget()->layout()); }

// A hint row: the search mark and the hint with the typed text in gold.
class HintRow : public KugouTapWidget {
public:
    HintRow(QString hint, QString query, std::function<void()> tap, QWidget *parent)
        : KugouTapWidget(std::move(tap), parent), m_hint(std::move(hint)), m_query(std::move(query))
    {
        setObjectName(QStringLiteral("kugou-search-hint"));
        setFixedHeight(44);
        setAccessibleName(m_hint);
    }
    QString hint() const { return m_hint; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        paintLight(p, rect(), 18, 8);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const QRectF icon(rtl ? width() - 30 : 8, 12, 20, 20);
        p.setPen(QPen(argb(KugouColors::grey), 1.8, Qt::SolidLine, Qt::RoundCap));
        paintMagnifier(p, icon);
        QFont f = font();
        f.setPixelSize(15);
        p.setFont(f);
        const QFontMetrics fm(f);
        // The spans are drawn one after another, each in its own colour, and x moves on by the
        // width of the span just drawn. Their joined text is measured first because a
        // right-to-left row needs the start of the whole.
        const QList<KugouHighlightSpan> spans = R::highlightText(m_hint, m_query);
        QString whole;
        for (const auto &s : spans)
            whole += s.text;
        // In a right-to-left row the text ends 40 px before the right edge, beside the mirrored
        // icon: with a width of 300 and a text of 100 px it starts at 160.
        double x = rtl ? width() - 40 - fm.horizontalAdvance(whole) : 40;
        for (const auto &span : spans) {
            p.setPen(span.match ? argb(KugouColors::gold) : QColor(Qt::white));
            // drawText with a point takes the baseline, not the top. Half of height + ascent −
            // descent centres the line: a height of 44 with an ascent of 14 and a descent of 4
            // gives 27.
            p.drawText(QPointF(x, (height() + fm.ascent() - fm.descent()) / 2.0), span.text);
            x += fm.horizontalAdvance(span.text);
        }
    }

private:
    QString m_hint, m_query;
};

// The history chips, wrapped with 8 px between chips and 10 px between lines.
class ChipFlow : public QWidget {
public:
    explicit ChipFlow(QWidget *parent) : QWidget(parent)
    {
        // Without the height-for-width flag a layout would take the fixed size hint, measured for
        // a width of 300, and not the height that the chips need at the real width.
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    // Only notes the chip for placing. The chip must already be a child of the flow, as
    // setGeometry works in the parent's coordinates and the list does not own it.
    void add(QWidget *chip) { m_chips << chip; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override { return place(w, false); }
    QSize sizeHint() const override { return QSize(300, heightForWidth(300)); }

protected:
    void resizeEvent(QResizeEvent *) override { place(width(), true); }

private:
    int place(int w, bool apply) const
    {
        int x = 0, y = 0, line = 0;
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        for (QWidget *chip : m_chips) {
            // A chip wider than the flow is cut to the flow's width, so a long keyword cannot run
            // over the edge.
            const QSize s = chip->sizeHint().boundedTo(QSize(w, 1000));
            // The test for x > 0 keeps a chip that starts a line where it is; without it a wide
            // first chip would leave an empty line above itself.
            if (x > 0 && x + s.width() > w) {
                x = 0;
                y += line + 10;
                line = 0;
            }
            if (apply)
                chip->setGeometry(rtl ? w - x - s.width() : x, y, s.width(), s.height());
            x += s.width() + 8;
            line = qMax(line, s.height());
        }
        // y is the top of the last line, so its height is still to be added. No chips take no
        // height.
        return m_chips.isEmpty() ? 0 : y + line;
    }
    QList<QWidget *> m_chips;
};

// Each part of a result's subtitle on its own, so that "12首歌曲" and the kind read as whole texts,
// each in its own direction: a Latin name and an Arabic count keep their order in Arabic.
QString localizedSubtitle(const QWidget *context, const QString &subtitle)
{
    QStringList parts = subtitle.split(QStringLiteral(" · "));
    for (QString &part : parts)
        part = ownDirectionRun(localizedUiText(context, part));
    return parts.join(QStringLiteral(" · "));
}

// A run of results between the "see more" buttons, painted as one list: the 48 px cover (round
// for singers), title, badge and subtitle, the more button; a right-click opens the sheet too.
KugouSongRowsView *resultRows(KugouSearchPage *page, const QList<KugouSearchResultItem> &items, QWidget *parent)
{
    auto *rows = new KugouSongRowsView(KugouSongRowsView::Style::result, parent);
    QList<KugouSongRowsView::Row> shown;
    shown.reserve(items.size());
    for (const KugouSearchResultItem &item : items)
        shown.append({item.title, localizedSubtitle(page, item.subtitle), item.qualityLabel, item.imageUrl, QString(), false,
                      R::coverStartColor(item.id).rgba(), item.type == KugouSearchResultType::singer});
    // The rows keep their own copy of the items, shared by the three callbacks. An index from this
    // view therefore still names the row it shows after m_items has been cleared or replaced by
    // another search.
    const auto held = std::make_shared<const QList<KugouSearchResultItem>>(items);
    QPointer<KugouSearchPage> self(page);
    // The marker is held by the view and has no context object that would disconnect it, so it
    // checks the page itself. The two connections below have the page as context and end with it.
    rows->setMarker([self, held](int i) {
        if (!self || i >= held->size())
            return TrackMark::none;
        const KugouSearchRules::RowMarks marks = self->_rowMarks(held->at(i));
        // KugouSongRowsView takes one mark for a row, so playing is asked first and preparing
        // shows as busy only when the song is not playing yet.
        return marks.playing ? TrackMark::playing : marks.preparing ? TrackMark::busy : TrackMark::none;
    });
    QObject::connect(rows, &KugouSongRowsView::tapped, page, [page, held](int i) {
        if (i < held->size())
            runDetached(page->_openSearchItem(held->at(i)), QStringLiteral("[KugouSearch] open"));
    });
    QObject::connect(rows, &KugouSongRowsView::moreRequested, page, [page, held](int i) {
        if (i < held->size())
            runDetached(page->_openSearchItemMore(held->at(i)), QStringLiteral("[KugouSearch] more"));
    });
    rows->setRows(shown);
    return rows;
}

QPushButton *chipButton(const QString &text, QWidget *parent, const QString &name)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setCursor(Qt::PointingHandCursor);
    // The radius is half of the 30 px minimum height, which gives the chip fully round ends. The
    // keyboardFocus property gets the same look as hovering.
    b->setStyleSheet(QStringLiteral("QPushButton{color:#E6E6E6;background:rgba(255,255,255,20);border:none;border-radius:15px;"
                                    "padding:0 14px;min-height:30px;font-size:13px;}"
                                    "QPushButton:hover,QPushButton[keyboardFocus=\"true\"]{background:rgba(255,255,255,36);}"));
    return b;
}

// The centred body while a search has no rows: the ring while it loads, else what was not found,
// with Retry when the search failed. The page gives the texts in the words it shows.
StateViewLook searchStateLook()
{
    StateViewLook look;
    look.objectName = QStringLiteral("kugou-search-state");
    look.loading.margins = look.error.margins = look.empty.margins = QMargins();
    // The look holds makers, not widgets: the StateView hands each one the parent, and the widget
    // it returns is to be a child of that parent.
    look.loading.picture = [](QWidget *parent) {
        auto *ring = new KugouProgressRing(parent);
        ring->setObjectName(QStringLiteral("kugou-search-loading"));
        ring->setFixedSize(32, 32);
        return ring;
    };
    look.loading.pictureAlignment = Qt::AlignHCenter;
    // Errors and empty results use the same label maker, so both are found under one object name
    // and look alike; only the error has the retry button.
    look.error.text = look.empty.text = [](QWidget *parent) {
        auto *message = new QLabel(parent);
        message->setObjectName(QStringLiteral("kugou-search-message"));
        // The message contains the typed keyword. Under the label's automatic format a keyword
        // such as <b>x</b> would be read as markup and shown as a bold x.
        message->setTextFormat(Qt::PlainText);
        message->setWordWrap(true);
        message->setAlignment(Qt::AlignCenter);
        message->setStyleSheet(QStringLiteral("color:#8C8D92;font-size:14px;"));
        return message;
    };
    look.error.retry = [](QWidget *parent) { return chipButton(S::of(parent).retry(), parent, QStringLiteral("kugou-search-retry")); };
    look.error.retryGap = 12;
    look.error.words = look.empty.words = [](const QWidget *, const QString &text) { return text; };
    return look;
}

// The id of the album, playlist or singer a result names; empty for a song.
QString collectionIdOf(const KugouSearchResultItem &result)
{
    // Looks for an album, then a playlist, then a singer, and takes the first record present. An
    // id of blanks comes back empty, which is what the favourite methods test before they ask the
    // service.
    if (result.album)
        return result.album->albumId.trimmed();
    if (result.playlist)
        return result.playlist->playlistId.trimmed();
    return result.singer ? result.singer->singerId.trimmed() : QString();
}

} // namespace

// The tab strip

KugouSearchTabStrip::KugouSearchTabStrip(QWidget *parent) : QWidget(parent), m_animation(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("kugou-search-tabs"));
    setFixedHeight(40);
    setCursor(Qt::PointingHandCursor);
    m_animation->setDuration(kAnimationMs);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    // Progress runs from 0 to 1 and only scales the underlines in paintEvent; the selection itself
    // has changed before the animation starts.
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_progress = v.toDouble();
        update();
    });
}

QString KugouSearchTabStrip::labelOf(KugouSearchTab tab) const
{
    const S &s = S::of(this);
    switch (tab) {
    case KugouSearchTab::composite: return s.kugouSearchTabAll();
    case KugouSearchTab::songs: return s.kugouSearchTabSongs();
    case KugouSearchTab::albums: return s.kugouSearchTabAlbums();
    case KugouSearchTab::playlists: return s.kugouSearchTabPlaylists();
    case KugouSearchTab::singers: return s.kugouSearchTabArtists();
    }
    return QString();
}

void KugouSearchTabStrip::setSelected(KugouSearchTab tab)
{
    // Choosing the selected tab again must stop here: it would make the previous tab the same as
    // the selected one and run the underline from nothing once more.
    if (tab == m_selected)
        return;
    // The old tab has to be kept before m_selected is overwritten, as its underline shrinks while
    // the new one grows. A change during a running animation starts again from 0 with the tab
    // selected last as the old one.
    m_previous = m_selected;
    m_selected = tab;
    m_progress = 0;
    m_animation->stop();
    m_animation->start();
    update();
}

QRect KugouSearchTabStrip::tabRect(KugouSearchTab tab) const
{
    // All labels are measured in bold, although only the selected one is painted so; the tabs then
    // keep their places when the selection moves. The widths are worked out at each call, so
    // painting and hit testing agree after a change of width or language.
    const QFontMetrics fm(pixelFont(font(), 15, QFont::Bold));
    int labels = 0;
    for (int i = 0; i <= int(KugouSearchTab::singers); ++i)
        labels += fm.horizontalAdvance(labelOf(KugouSearchTab(i)));
    // 24 px around each label, less when the five do not fit the width.
    const int padding = width() > 0 ? qBound(8, (width() - 32 - labels) / 5, 24) : 24;
    // The padding is the whole extra width of a tab, not that of each side. At a width of 360 with
    // labels of 250 px in all, (360 − 32 − 250) / 5 gives 15; labels of 300 px would give 5, which
    // is raised to 8. The strip starts 16 px from its edge, and right-to-left mirrors the finished
    // rectangle.
    int x = 16;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    for (int i = 0; i <= int(KugouSearchTab::singers); ++i) {
        const int w = fm.horizontalAdvance(labelOf(KugouSearchTab(i))) + padding;
        if (i == int(tab))
            return rtl ? QRect(width() - x - w, 0, w, height()) : QRect(x, 0, w, height());
        x += w;
    }
    return QRect();
}

QSize KugouSearchTabStrip::sizeHint() const { return QSize(tabRect(KugouSearchTab::singers).right() + 16, 40); }

void KugouSearchTabStrip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i <= int(KugouSearchTab::singers); ++i) {
        const auto tab = KugouSearchTab(i);
        const QRect r = tabRect(tab);
        p.setFont(pixelFont(font(), 15, tab == m_selected ? QFont::Bold : QFont::Normal));
        p.setPen(tab == m_selected ? argb(KugouColors::gold) : argb(KugouColors::grey));
        // The 6 px taken from the bottom lift the text above the underline, which is painted in
        // that strip.
        p.drawText(r.adjusted(0, 0, 0, -6), Qt::AlignCenter, labelOf(tab));
        // The share of the full 16 px underline: at a progress of 0.25 the new tab has 4 px and
        // the old one 12 px. The other tabs get 0 and no line.
        double grow = tab == m_selected ? m_progress : (tab == m_previous && m_previous != m_selected ? 1 - m_progress : 0);
        if (grow > 0) {
            const double w = 16 * grow;
            p.setPen(Qt::NoPen);
            p.setBrush(argb(KugouColors::gold));
            p.drawRoundedRect(QRectF(r.center().x() - w / 2, r.bottom() - 6, w, 3), 1.5, 1.5);
        }
    }
}

void KugouSearchTabStrip::mouseReleaseEvent(QMouseEvent *event)
{
    // The selected tab is announced as well; _selectTab then skips the switch and reads its first
    // page again.
    for (int i = 0; i <= int(KugouSearchTab::singers); ++i)
        if (tabRect(KugouSearchTab(i)).contains(event->position().toPoint()))
            Q_EMIT tabChosen(KugouSearchTab(i));
}

// The page

KugouSearchPage::KugouSearchPage(QWidget *parent)
    : QWidget(parent), m_homeService(std::make_shared<KugouMusicHomeService>()), m_authService(std::make_unique<KugouAuthService>())
{
    setObjectName(QStringLiteral("kugouSearchPage"));
    setFocusPolicy(Qt::StrongFocus);
    m_load.reset(false);
    // One timer is started anew with each change of the text, so hints are asked for once typing
    // has paused. The timeout reads the field at that moment, not the text that started the timer.
    m_hintTimer = new QTimer(this);
    m_hintTimer->setSingleShot(true);
    m_hintTimer->setInterval(R::kHintDelayMs);
    connect(m_hintTimer, &QTimer::timeout, this, [this] { runDetached(_requestHints(m_field->text()), QStringLiteral("[KugouSearch] hints")); });

    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *columnHost = new QWidget(this);
    columnHost->setMaximumWidth(kColumnMax);
    outer->addWidget(columnHost);
    auto *column = new QVBoxLayout(columnHost);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(0);
    buildHeader(column);

    m_tabs = new KugouSearchTabStrip(columnHost);
    connect(m_tabs, &KugouSearchTabStrip::tabChosen, this,
            [this](KugouSearchTab tab) { runDetached(_selectTab(tab), QStringLiteral("[KugouSearch] tab")); });
    column->addWidget(m_tabs);
    m_errorBar = new QLabel(columnHost);
    m_errorBar->setObjectName(QStringLiteral("kugou-search-error"));
    m_errorBar->setTextFormat(Qt::PlainText);
    m_errorBar->setWordWrap(true);
    m_errorBar->setMaximumHeight(52);
    m_errorBar->setStyleSheet(QStringLiteral("QLabel{background:#5A1A1A;color:#FFD6D6;padding:8px 16px;font-size:13px;}"));
    column->addWidget(m_errorBar);

    // The stack shows one body at a time, chosen by refresh(). The areas live as long as the page,
    // while what is in them is thrown away and built again.
    m_stack = new QStackedWidget(columnHost);
    m_hintArea = clearScrollArea(m_stack, QStringLiteral("kugou-search-hints"));
    m_landing = clearScrollArea(m_stack, QStringLiteral("kugou-search-landing"));
    m_centered = new QWidget(m_stack);
    m_centered->setObjectName(QStringLiteral("kugou-search-centered"));
    auto *centered = new QVBoxLayout(m_centered);
    m_state = new StateView(searchStateLook(), nullptr, StateView::Shown::spinner, m_centered);
    m_state->setOnRetry([this] { runDetached(_requestSearch(true), QStringLiteral("[KugouSearch] retry")); });
    // One part of stretch above and two below put the message above the middle: of 300 px left
    // over, 100 are above it and 200 below.
    centered->addStretch(1);
    centered->addWidget(m_state);
    centered->addStretch(2);
    m_results = clearScrollArea(m_stack, QStringLiteral("kugou-search-results"));
    m_stack->addWidget(m_hintArea);
    m_stack->addWidget(m_landing);
    m_stack->addWidget(m_centered);
    m_stack->addWidget(m_results);
    column->addWidget(m_stack, 1);

    m_pull = new PullToRefresh(m_results);
    // The second argument marks a pull, so the rows stay on screen and the pull's own indicator
    // stands for the loading ring. kugouRefresh is given the step that takes the indicator away.
    connect(m_pull, &PullToRefresh::refreshRequested, this, [this] {
        kugouRefresh(
            this, _requestSearch(true, true),
            [this] { m_pull->setRefreshing(false); },
            QStringLiteral("[KugouSearch] refresh"));
    });
    // Only a move down asks for the next page; a list that is cleared and jumps back to the top
    // must not. The scroll bar reports many values near the end, and _requestSearch(false) drops
    // those that find a read still out.
    connect(m_results->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        const bool forward = value > m_lastScroll;
        m_lastScroll = value;
        if (forward && value >= m_results->verticalScrollBar()->maximum() - R::kPagingTriggerPx)
            runDetached(_requestSearch(false), QStringLiteral("[KugouSearch] next page"));
    });
    if (MusicProvider *provider = music())
        connect(provider, &MusicProvider::changed, this, &KugouSearchPage::refreshPlaying);

    // The history has to be read before refresh(), which draws the landing from it. A missing
    // entry is read as an empty text.
    m_history = R::parseHistory(PreferencesUtils::instance().getString(QString::fromLatin1(PreferenceKeys::kugouSearchHistory)).value_or(QString()));
    refresh();
    m_field->setFocus();
}

KugouSearchPage::~KugouSearchPage()
{
    // The members are looked at directly from here on: marks() could create a new store while the
    // page is being destroyed. A page that never marked a song has nothing to take back.
    m_hintTimer->stop();
    // The page's tapped song is its own: it prepares no row of another page.
    if (m_marks && m_startedSongId && m_marks->pendingSongId(MarkSource::kugou) == m_startedSongId)
        m_marks->setPending(MarkSource::kugou, std::nullopt);
}

PlaybackMarks &KugouSearchPage::marks() const
{
    // Picked on first use: the provider's marks, shared with whoever else uses that provider, or
    // marks of the page's own where no provider is found. The latter become a child of the page,
    // which needs the const_cast in this const method.
    if (!m_marks) {
        if (MusicProvider *provider = music())
            m_marks = &provider->marks();
        else
            m_marks = new PlaybackMarks(const_cast<KugouSearchPage *>(this));
    }
    return *m_marks;
}

std::optional<QString> KugouSearchPage::pendingSongId() const
{
    // None until this page has started a song, even if the store has a pending one from elsewhere.
    // After that it is whatever the store holds, which can be a song that another page has started
    // since.
    return m_startedSongId ? marks().pendingSongId(MarkSource::kugou) : std::nullopt;
}

MusicProvider *KugouSearchPage::music() const { return AppScope::find<MusicProvider>(this); }

void KugouSearchPage::buildHeader(QVBoxLayout *column)
{
    auto *header = new QWidget(this);
    header->setObjectName(QStringLiteral("kugou-search-header"));
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(8, 4, 12, 8);
    row->setSpacing(8);
    auto *back = new QToolButton(header);
    back->setObjectName(QStringLiteral("kugou-search-back"));
    back->setAccessibleName(localizedUiText(this, QStringLiteral("返回")));
    back->setAutoRaise(true);
    back->setCursor(Qt::PointingHandCursor);
    // Read once while the header is built: the arrow is a drawing and does not mirror itself.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    back->setIcon(drawnIcon([rtl](QPainter &p, const QRectF &) {
        if (rtl)
            p.drawPolyline(QPolygonF({QPointF(19, 12), QPointF(31, 24), QPointF(19, 36)}));
        else
            p.drawPolyline(QPolygonF({QPointF(29, 12), QPointF(17, 24), QPointF(29, 36)}));
    }, Qt::white));
    back->setIconSize(QSize(24, 24));
    connect(back, &QToolButton::clicked, this, &KugouSearchPage::_closePage);
    row->addWidget(back);

    auto *box = new QWidget(header);
    box->setObjectName(QStringLiteral("kugou-search-box"));
    box->setStyleSheet(QStringLiteral("#kugou-search-box{background:rgba(255,255,255,22);border-radius:18px;}"));
    box->setFixedHeight(36);
    auto *boxRow = new QHBoxLayout(box);
    boxRow->setContentsMargins(12, 0, 6, 0);
    boxRow->setSpacing(6);
    auto *mark = new QLabel(box);
    mark->setPixmap(drawnIcon([](QPainter &p, const QRectF &r) { paintMagnifier(p, r); }, argb(KugouColors::grey)).pixmap(18, 18));
    boxRow->addWidget(mark);
    m_field = new QLineEdit(box);
    m_field->setObjectName(QStringLiteral("kugou-search-field"));
    m_field->setPlaceholderText(S::of(this).kugouSearchPlaceholder());
    m_field->setFrame(false);
    m_field->setStyleSheet(QStringLiteral("QLineEdit{background:transparent;color:white;font-size:15px;selection-background-color:#8A6A48;}"));
    // The filter gives the page Esc and Down while the cursor is in the field; both are handled in
    // eventFilter.
    m_field->installEventFilter(this);
    // The handler uses m_clear, which is made a few lines further down, so nothing may change the
    // text in between. Text of blanks only counts as empty and shows no clear button.
    connect(m_field, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_clear->setVisible(!text.trimmed().isEmpty());
        if (!m_settingText)
            _onInputChanged(text);
    });
    connect(m_field, &QLineEdit::returnPressed, this, [this] { runDetached(_submitSearch(), QStringLiteral("[KugouSearch] submit")); });
    boxRow->addWidget(m_field, 1);
    m_clear = new QToolButton(box);
    m_clear->setObjectName(QStringLiteral("kugou-search-clear"));
    m_clear->setAccessibleName(S::of(this).clear());
    m_clear->setAutoRaise(true);
    m_clear->setCursor(Qt::PointingHandCursor);
    m_clear->setIcon(drawnIcon([](QPainter &p, const QRectF &) {
        p.drawLine(QPointF(16, 16), QPointF(32, 32));
        p.drawLine(QPointF(32, 16), QPointF(16, 32));
    }, argb(KugouColors::grey)));
    m_clear->setIconSize(QSize(16, 16));
    m_clear->hide();
    connect(m_clear, &QToolButton::clicked, this, &KugouSearchPage::_clearInput);
    boxRow->addWidget(m_clear);
    row->addWidget(box, 1);

    auto *go = new QPushButton(S::of(this).search(), header);
    go->setObjectName(QStringLiteral("kugou-search-submit"));
    go->setCursor(Qt::PointingHandCursor);
    go->setStyleSheet(QStringLiteral("QPushButton{color:#FFD2A6;background:transparent;border:none;font-size:15px;font-weight:600;padding:0 4px;}"
                                     "QPushButton:hover,QPushButton[keyboardFocus=\"true\"]{color:#FFE3C2;}"));
    connect(go, &QPushButton::clicked, this, [this] { runDetached(_submitSearch(), QStringLiteral("[KugouSearch] submit")); });
    row->addWidget(go);
    column->addWidget(header);
}

QWidget *KugouSearchPage::body() const { return m_stack->currentWidget(); }

QString KugouSearchPage::bodyState() const
{
    // The order decides. Hints cover everything else while they are open. The ring needs an empty
    // list, so a pull with rows on screen stays in "results". "message" is left for a finished
    // search without rows, whether it found nothing or failed.
    if (m_showHints)
        return QStringLiteral("hints");
    if (!m_submitted)
        return QStringLiteral("landing");
    if (m_load.isLoading() && m_items.isEmpty())
        return QStringLiteral("loading");
    if (m_items.isEmpty())
        return QStringLiteral("message");
    return QStringLiteral("results");
}

void KugouSearchPage::report(KugouBiPage page, KugouBiElement element)
{
    runDetached(KugouBiReportService::instance().reportPageClick(page, element), QStringLiteral("[KugouSearch] click"));
}

// Input and hints

void KugouSearchPage::setFieldText(const QString &text)
{
    // setText emits textChanged before it returns, so the flag is up for exactly that signal.
    // Without it, filling in a tapped hint would count as typing and start the hint timer again.
    m_settingText = true;
    m_field->setText(text);
    m_field->setCursorPosition(int(text.size()));
    m_settingText = false;
}

void KugouSearchPage::_onInputChanged(const QString &raw)
{
    // Three cases: an empty field goes back to the landing, a text that differs from the search on
    // screen waits for hints, and the searched text typed again brings its results back.
    const QString text = raw.trimmed();
    if (text.isEmpty()) {
        // Has to come before the members are emptied in effect: it makes a running answer stale,
        // which would otherwise fill m_items again under an empty field.
        _cancelHints();
        m_keyword.clear();
        m_submitted = false;
        m_showHints = false;
        m_hints.clear();
        m_items.clear();
        m_load.setError(std::nullopt);
        m_load.stop(false);
        refresh();
        return;
    }
    // The same keyword still asks for hints when there are no rows to go back to.
    if (text != m_keyword || m_items.isEmpty()) {
        m_hintTimer->start();
        return;
    }
    // After a search for "abc", typing "abcd" and deleting the "d" ends here: the rows of "abc"
    // are still in m_items, so closing the hints is enough and nothing is read again.
    m_hintTimer->stop();
    m_showHints = false;
    m_hints.clear();
    refresh();
}

void KugouSearchPage::_clearInput()
{
    m_field->clear();
    // clear() emits textChanged only if there was text. The direct call makes the reset happen
    // either way, and running it twice leaves the same state.
    _onInputChanged(QString());
    m_field->setFocus();
}

void KugouSearchPage::_cancelHints()
{
    // Stops hints that are still waiting for the timer and makes those already asked for stale. As
    // the loader is shared, a search that is out loses its answer as well; _requestSearch notices
    // that and ends its loading state.
    m_hintTimer->stop();
    m_load.cancel(QStringLiteral("hints cancelled"));
}

QCoro::Task<> KugouSearchPage::_requestHints(QString raw)
{
    const QString text = raw.trimmed();
    if (text.isEmpty())
        co_return;
    // Cancelling moves the loader's generation on, so the number must be read after it. Read
    // before, it would never match and each answer would be thrown away.
    m_load.cancel(QStringLiteral("hints asked"));
    const int generation = m_load.generation();
    QPointer<KugouSearchPage> self(this);
    const ServiceResult<QStringList> tips = co_await m_homeService->fetchSearchTips(text);
    const bool failed = !tips;
    if (failed)
        LogUtils::w(QStringLiteral("[KugouSearch] hints failed: ") + tips.failure().message);
    const QStringList hints = tips.valueOr({});
    // The page is tested first, since m_load is a member of it. A different generation means that
    // newer hints, a search or a cancel came in between.
    if (!self || m_load.generation() != generation)
        co_return;
    // The text may have changed without a new request yet, as the timer is still running; old
    // hints would then not fit the field. Hints for the keyword already searched are not opened
    // over its results.
    if (m_field->text().trimmed() != text || text == m_keyword)
        co_return;
    // A failure or an empty answer leaves the typed text as the only hint, so there is still a row
    // to tap that starts the search.
    m_hints = failed || hints.isEmpty() ? QStringList{text} : hints;
    m_showHints = true;
    refresh();
}

QCoro::Task<> KugouSearchPage::_submitSearch(std::optional<QString> given, KugouBiElement element)
{
    // A hint or a history chip gives its own text; otherwise the field's is used. The parameter is
    // taken by value, so it outlives the tapped row, which may be removed while the search is
    // still going on.
    const QString text = (given ? *given : m_field->text()).trimmed();
    if (QWidget *focus = QApplication::focusWidget(); focus == m_field)
        m_field->clearFocus();
    // Must come before the new search: hints answering later would otherwise open over its
    // results.
    _cancelHints();
    if (text.isEmpty()) {
        m_keyword.clear();
        m_submitted = false;
        m_showHints = false;
        m_items.clear();
        refresh();
        co_return;
    }
    if (m_field->text() != text)
        setFieldText(text);
    report(KugouBiPages::search, element);
    // One id for each submission. Every page, tab and favourite call that belongs to this search
    // sends the same id, so it is not renewed in _selectTab or _requestSearch.
    m_requestId = KugouMusicHomeService::createSearchRequestId();
    m_keyword = text;
    // Each submission starts on the composite tab, whichever tab the last search ended on.
    m_activeTab = KugouSearchTab::composite;
    m_tabs->setSelected(m_activeTab);
    m_submitted = true;
    m_showHints = false;
    m_hints.clear();
    QPointer<KugouSearchPage> self(this);
    co_await _saveHistory(text);
    if (!self)
        co_return;
    co_await _requestSearch(true);
}

QCoro::Task<> KugouSearchPage::_saveHistory(QString raw)
{
    const QString text = raw.trimmed();
    if (text.isEmpty())
        co_return;
    // The list in memory and the stored one are changed together, and the landing is rebuilt even
    // while another body is shown. When a chip started the search, this removes that chip during
    // its own click, which clearLayout allows for.
    m_history = R::pushHistory(m_history, text);
    PreferencesUtils::instance().setString(QString::fromLatin1(PreferenceKeys::kugouSearchHistory), R::joinHistory(m_history));
    refreshLanding();
    co_return;
}

void KugouSearchPage::_clearHistory()
{
    m_history.clear();
    // Removing the entry and reading a missing one as empty text at construction belong together:
    // the next page starts without history.
    PreferencesUtils::instance().remove(QString::fromLatin1(PreferenceKeys::kugouSearchHistory));
    refresh();
}

// Results

QCoro::Task<> KugouSearchPage::_selectTab(KugouSearchTab tab)
{
    m_field->clearFocus();
    // The same tab again skips this block and only reads its first page afresh.
    if (tab != m_activeTab) {
        report(KugouBiPages::searchResult, R::tabElement(tab));
        m_activeTab = tab;
        m_tabs->setSelected(tab);
        // The old tab's rows go before refresh(), so they never stand under the new tab. For a
        // moment the state can be "message", but _requestSearch below runs on without a wait up to
        // its own refresh(), and no paint comes between.
        m_items.clear();
        m_load.end();
        m_load.setError(std::nullopt);
        refresh();
    }
    co_await _requestSearch(true);
}

QCoro::Task<> KugouSearchPage::_openMoreTab(KugouSearchResultType type) { co_await _selectTab(R::tabForType(type)); }

QCoro::Task<> KugouSearchPage::_requestSearch(bool reset, bool fromRefresh)
{
    // Reads the first page (reset) or the next one. Without a keyword there is nothing to ask for,
    // for instance when a pull or a tab arrives after the field was emptied.
    if (m_keyword.trimmed().isEmpty())
        co_return;
    // Scrolling must not overtake a first page that is still out. A reset is let through and
    // replaces what is running.
    if (!reset && m_load.isLoading())
        co_return;
    std::optional<PagedLoader::Request> request;
    if (reset) {
        request = m_load.startFirst();
        // Nothing more of the new search is read before its first page answers.
        m_load.end();
        // A pull keeps the old rows until the answer replaces them, and also keeps them if the
        // read fails. A new search or tab empties the list at once, which brings up the ring.
        if (!fromRefresh) {
            m_load.showLoading();
            m_items.clear();
        }
    } else if (!(request = m_load.startMore())) {
        // The loader gives no request when there is no next page to start, and this call then
        // changes nothing.
        co_return;
    }
    // The loader counts pages from 0 and the service from 1: the first request has page 0 and asks
    // for page 1.
    const int page = request->page + 1;
    // The tab is copied because m_activeTab can change during the wait; the fetch, the log and the
    // report must all speak of the tab that was read.
    const KugouSearchTab tab = m_activeTab;
    m_showHints = false;
    m_load.setError(std::nullopt);
    refresh();

    QPointer<KugouSearchPage> self(this);
    const ServiceResult<KugouSearchPageResult> fetched = co_await _fetchSearchResult(tab, page);
    if (!self)
        co_return;
    const KugouSearchPageResult *result = fetched ? &fetched.value() : nullptr;
    if (!m_load.finish(*request)) {
        // A newer request owns the state. When no search of its own is out (hints or an
        // emptied field moved it on), nothing is loading any more.
        if (!m_load.hasActiveRequest() && (m_load.isLoading() || m_load.isLoadingMore())) {
            // Reached only if nobody else will end the loading state; with an active request, that
            // request does it. Without this the ring would go on turning after hints had cancelled
            // the search.
            m_load.stop(!m_items.isEmpty());
            refresh();
        }
        co_return;
    }
    // A failure leaves m_items alone. With rows on screen only the error bar appears above them;
    // without rows the centred message offers a retry as well.
    if (!result) {
        m_load.showLoaded();
        m_load.setError(R::normalizeError(fetched.failure(), QStringLiteral("搜索失败，请稍后重试")));
        refresh();
        co_return;
    }
    // A page without items ends the list even if the service says there is more; otherwise each
    // scroll to the end would ask for yet another empty page.
    const bool more = result->hasMore && !result->items.isEmpty();
    // Logged before m_items takes the new page, because the line is given the list as it was until
    // now.
    LogUtils::i(R::pageDataLine(tab, m_keyword, m_requestId, page, *result, m_items, reset, more));
    if (reset)
        m_items = result->items;
    else
        m_items += result->items;
    m_load.answered(*request, result->items.size(), more);
    // Exposure and search are reported once for each first page, a pull included, and not for the
    // pages read by scrolling.
    if (reset) {
        runDetached(KugouBiReportService::instance().reportPageExposure(KugouBiPages::searchResult), QStringLiteral("[KugouSearch] exposure"));
        runDetached(KugouBiReportService::instance().reportSearch(m_keyword, m_requestId, R::searchIds(result->items), R::tabUrl(tab)),
                    QStringLiteral("[KugouSearch] search event"));
    }
    refresh();
}

QCoro::Task<ServiceResult<KugouSearchPageResult>> KugouSearchPage::_fetchSearchResult(KugouSearchTab tab, int page)
{
    // Turns the answer of any of the four kinds into a page of results: a failure is passed on,
    // the records go through the given map. Whether there is more is worked out from the page
    // number, the total and the service's raw count, not from the number of mapped records.
    const auto fill = [page](const auto &read, auto map) -> ServiceResult<KugouSearchPageResult> {
        if (!read)
            return read.failure();
        KugouSearchPageResult out;
        for (const auto &record : read.value().items)
            out.items << KugouSearchListItem::ofResult(map(record));
        out.total = read.value().total;
        out.rawReturned = read.value().rawCount;
        out.hasMore = R::tabPageHasMore(page, out.total, out.rawReturned);
        return out;
    };
    switch (tab) {
    // The composite answer has no pages of its own, so the page number is not used here.
    case KugouSearchTab::composite: co_return co_await _fetchCompositeResult();
    case KugouSearchTab::songs: co_return fill(co_await m_homeService->fetchSearchSongs(m_keyword, R::kPageSize, page, m_requestId), &R::mapSong);
    case KugouSearchTab::albums:
        co_return fill(co_await m_homeService->fetchSearchAlbums(m_keyword, R::kPageSize, page, m_requestId), &R::mapAlbum);
    case KugouSearchTab::playlists: co_return fill(co_await m_homeService->fetchSearchPlaylists(m_keyword, page, m_requestId), &R::mapPlaylist);
    case KugouSearchTab::singers:
        co_return fill(co_await m_homeService->fetchSearchSingers(m_keyword, R::kPageSize, page, m_requestId), &R::mapSinger);
    }
    co_return KugouSearchPageResult{};
}

QCoro::Task<ServiceResult<KugouSearchPageResult>> KugouSearchPage::_fetchCompositeResult()
{
    // Two reads, one after the other. The composite answer is required and its failure is the
    // failure of the whole page. The singers are an extra: if they fail, a warning is logged and
    // the page is built with an empty list of them.
    const ServiceResult<KugouSearchCompositePayload> all = co_await m_homeService->fetchSearchComposite(m_keyword, m_requestId);
    if (!all)
        co_return all.failure();
    const ServiceResult<KugouSearchPagePayload<KugouSearchSinger>> singers =
        co_await m_homeService->fetchSearchSingers(m_keyword, R::kPageSize, 1, m_requestId);
    if (!singers)
        LogUtils::w(QStringLiteral("[KugouSearch] composite singers failed: ") + singers.failure().message);
    co_return R::compositePage(all.value(), singers ? singers.value().items : QList<KugouSearchSinger>());
}

// Row actions

QCoro::Task<> KugouSearchPage::_openSearchItem(KugouSearchResultItem result)
{
    // The result is taken by value, because the coroutine can still be waiting when the list it
    // came from has been rebuilt.
    m_field->clearFocus();
    report(KugouBiPages::searchResult, R::typeElement(result.type));
    switch (result.type) {
    case KugouSearchResultType::song:
        co_await _playSearchSong(result);
        co_return;
    case KugouSearchResultType::album:
        // A detail page needs an id. A missing record or an id of blanks ends in a hint, and no
        // page is opened; playlists and singers below keep the same rule.
        if (!result.album || result.album->albumId.trimmed().isEmpty()) {
            _showHint(QStringLiteral("专辑信息错误"));
            co_return;
        }
        KugouDetailOpeners::openAlbum(this, KugouAlbumPageInputs{result.album->albumId.trimmed(), result.album->albumName, result.album->coverUrl,
                                                                 result.album->singerName, result.album->publishTime,
                                                                 result.album->qualityLabel, result.album->intro, QString()});
        co_return;
    case KugouSearchResultType::playlist:
        if (!result.playlist || result.playlist->playlistId.trimmed().isEmpty()) {
            _showHint(QStringLiteral("歌单信息错误"));
            co_return;
        }
        openKugouPlaylistDetailPage(this, KugouPlaylistPageInputs{result.playlist->playlistId.trimmed(), QString(), result.playlist->playlistName,
                                                                  result.playlist->coverUrl, result.playlist->intro,
                                                                  KugouPlaylistSongSource::regular, 0});
        co_return;
    case KugouSearchResultType::singer:
        if (!result.singer || result.singer->singerId.trimmed().isEmpty()) {
            _showHint(QStringLiteral("歌手信息错误"));
            co_return;
        }
        KugouDetailOpeners::openSinger(this, KugouSingerPageInputs{result.singer->singerId.trimmed(), result.singer->singerName,
                                                                   result.singer->avatarUrl, result.singer->intro});
        co_return;
    }
}

QCoro::Task<> KugouSearchPage::_openSearchItemMore(KugouSearchResultItem result)
{
    m_field->clearFocus();
    // A song without its record has nothing to fill a sheet with. It goes to _openSearchItem
    // instead, which ends in the hint about missing song data.
    if (result.type == KugouSearchResultType::song) {
        if (result.song)
            _showSearchSongMoreSheet(result);
        else
            co_await _openSearchItem(result);
        co_return;
    }
    // The same for a collection without any record: _openSearchItem finds the record missing and
    // says so.
    if (!result.album && !result.playlist && !result.singer) {
        co_await _openSearchItem(result);
        co_return;
    }
    co_await _showCollectionMoreSheet(result);
}

QCoro::Task<> KugouSearchPage::_playSearchSong(KugouSearchResultItem result)
{
    if (!result.song || result.song->songId.trimmed().isEmpty()) {
        _showHint(QStringLiteral("歌曲信息缺失，暂时无法播放"));
        co_return;
    }
    const KugouSong song = *result.song;
    const QString songId = song.songId.trimmed();
    // Must be read before playStarted replaces it: a play that fails puts this mark back.
    const std::optional<MarkPending> previous = marks().pending(MarkSource::kugou);
    // A second tap on the song that is already being prepared does not start its mark again.
    if (pendingSongId() != songId)
        marks().playStarted(MarkSource::kugou, {songId, song.songName, song.singerName, 0});
    m_startedSongId = songId;
    if (MusicProvider *provider = music())
        provider->streamingRules(ThirdPartyMusicInfo::kKugouHifiAppId)
            .showPreview({song.albumName, song.singerName, song.coverUrl, song.qualityLabel, songId, song.songName,
                          song.duration});
    refreshPlaying();
    // The whole result list goes into building the queue, not just the tapped song, and startIndex
    // tells the device where to begin in it. It is built before the wait, while m_items is still
    // the list that was tapped.
    const R::PlayQueue queue = R::playQueue(m_items, song);
    const KugouDeviceSource source{QStringLiteral("search"), QStringLiteral("search_song_") + m_keyword.trimmed(),
                                   QStringLiteral("搜索结果-单曲"), m_keyword};
    QPointer<KugouSearchPage> self(this);
    std::optional<nlohmann::ordered_json> reply;
    std::exception_ptr failure;
    try {
        auto play = KugouMusicDeviceControlService::instance().playTrackList(queue.tracks, queue.startIndex, source);
        reply = co_await std::move(play);
    } catch (...) {
        // The exception is kept, not handled here, so that a thrown error and a refusing reply
        // take the same way below: first the page test, then the rollback, then the hint.
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (!failure && KugouMusicDeviceControlService::isSuccess(reply))
        co_return;
    // Rolls back only if this song is still the pending one. With A pending, a tap on B that fails
    // marks A again; if C was tapped during the wait, C's mark stays. m_startedSongId follows,
    // since the destructor compares it with the pending song.
    if (marks().pendingSongId(MarkSource::kugou) == songId) {
        marks().setPending(MarkSource::kugou, previous);
        m_startedSongId = previous ? std::optional<QString>(previous->songId) : std::nullopt;
    }
    refreshPlaying();
    _showHint(failure ? R::normalizeError(failure, QStringLiteral("歌曲播放失败"))
                      : KugouMusicDeviceControlService::messageOf(reply, QStringLiteral("歌曲播放失败")));
}

void KugouSearchPage::_showSearchSongMoreSheet(const KugouSearchResultItem &result)
{
    // The caller must have checked that result.song is set. The song is copied, as the callbacks
    // below run later, when the result may be gone.
    const KugouSong song = *result.song;
    // The result's own title and picture, which the row shows.
    KugouSongActionSheetArgs args = kugouSongSheetArgs(song);
    args.title = result.title;
    args.coverUrl = result.imageUrl;
    QPointer<KugouSearchPage> self(this);
    args.onViewSingerTap = kugouSheetPick(self, [song](auto *page, const KugouSongSinger &singer) {
        runDetached(page->_openSongSingerFromSearch(song, singer), QStringLiteral("[KugouSearch] singer"));
    });
    args.onViewArtistTap =
        sheetTask(self, QStringLiteral("[KugouSearch] singer"), [song](auto *page) { return page->_openSongSingerFromSearch(song); });
    // The album entry is given an action only if there is an album id to open.
    if (!song.albumId.trimmed().isEmpty())
        args.onViewAlbumTap = sheetAction(self, [song](auto *page) { page->_openSongAlbumFromSearch(song); });
    showKugouSongActionSheet(this, args);
}

void KugouSearchPage::_openSongAlbumFromSearch(const KugouSong &song)
{
    KugouDetailOpeners::openAlbum(this, KugouAlbumPageInputs{song.albumId.trimmed(), song.albumName, song.coverUrl, song.singerName, QString(),
                                                             song.qualityLabel, QString(), QString()});
}

QCoro::Task<> KugouSearchPage::_openSongSingerFromSearch(KugouSong song, std::optional<KugouSongSinger> selectedSinger)
{
    // The singer picked in the sheet goes first. Otherwise the song's own singer id and name are
    // used, with no picture.
    const KugouSongSinger singer = selectedSinger ? *selectedSinger : KugouSongSinger{song.singerId, song.singerName, QString()};
    co_await kugouOpenSheetSinger(this, *m_homeService, singer, QStringLiteral("[KugouSearch] singer lookup failed: "), true);
}

QCoro::Task<ServiceResult<void>> KugouSearchPage::_ensureRuntimeAuthReady() { return m_authService->restoreRuntimeAuthFor(this, m_runtimeAuthReady); }

QCoro::Task<KugouFavoriteState> KugouSearchPage::_fetchFavoriteState(KugouSearchResultItem result)
{
    const QString id = collectionIdOf(result);
    if (id.isEmpty())
        co_return KugouFavoriteState{};
    // Login comes before the favourite state. Its failure is turned into a failed state below, so
    // a single branch deals with both.
    const ServiceResult<void> ready = co_await _ensureRuntimeAuthReady();
    // Only the chosen branch is evaluated, so one request goes out at most. The singer is what
    // remains, as collectionIdOf has found an id in one of the three records.
    const ServiceResult<KugouFavoriteState> state = !ready          ? ServiceResult<KugouFavoriteState>(ready.failure())
                                                    : result.album    ? co_await m_homeService->fetchAlbumFavoriteState(id)
                                                    : result.playlist ? co_await m_homeService->fetchPlaylistFavoriteState(id)
                                                                      : co_await m_homeService->fetchSingerFavoriteState(id);
    if (state)
        co_return state.value();
    LogUtils::w(QStringLiteral("[KugouSearch] favourite state failed: ") + state.failure().message);
    // A failed read is logged and answered with a default state, so the sheet still opens.
    co_return KugouFavoriteState{};
}

QList<KugouSongActionSheetOption> KugouSearchPage::_buildSearchMoreOptions(const KugouFavoriteState &state, std::function<void()> onAdd,
                                                                         std::function<void()> onFavorite) const
{
    // The state only picks the caption and the picture here. What a tap does is fixed by the
    // callbacks, which were given the same state by _showCollectionMoreSheet.
    return {KugouSongActionSheetOption{QStringLiteral("添加到当前播放列表"), QStringLiteral("assets/images/icon_add_play.png"), std::move(onAdd)},
            KugouSongActionSheetOption{state.isFavorite ? QStringLiteral("取消收藏") : QStringLiteral("收藏"),
                                       state.isFavorite ? QStringLiteral("assets/images/icon_collection_yes.png")
                                                        : QStringLiteral("assets/images/svg/icon_add_net_collection.svg"),
                                       std::move(onFavorite)}};
}

QCoro::Task<> KugouSearchPage::_showCollectionMoreSheet(KugouSearchResultItem result)
{
    QPointer<KugouSearchPage> self(this);
    auto fetch = _fetchFavoriteState(result);
    const KugouFavoriteState state = co_await std::move(fetch);
    // The read can take a while. A sheet must not open for a page that is gone or has been covered
    // or left in the meantime.
    if (!self || !isVisible())
        co_return;
    KugouSongActionSheetArgs args;
    args.title = result.title;
    args.coverUrl = result.imageUrl;
    // The author or singer is the subtitle where there is a name; a name of blanks falls back to
    // the subtitle the row shows.
    if (result.singer)
        args.subtitle = QStringLiteral("歌手");
    else if (result.playlist)
        args.subtitle = result.playlist->authorName.trimmed().isEmpty() ? result.subtitle : result.playlist->authorName;
    else if (result.album)
        args.subtitle = result.album->singerName.trimmed().isEmpty() ? result.subtitle : result.album->singerName;
    // The result and the state are copied into the callbacks, so a tap acts on what the sheet
    // showed when it opened.
    args.options = _buildSearchMoreOptions(
        state, sheetTask(self, QStringLiteral("[KugouSearch] add"), [result](auto *page) { return page->_addCollectionToCurrentPlaylist(result); }),
        sheetTask(self, QStringLiteral("[KugouSearch] favourite"), [result, state](auto *page) { return page->_toggleFavorite(result, state); }));
    showKugouSongActionSheet(this, args);
}

QCoro::Task<> KugouSearchPage::_toggleFavorite(KugouSearchResultItem result, KugouFavoriteState state)
{
    const QString id = collectionIdOf(result);
    // One change at a time: a second tap during the request is dropped, not queued.
    if (id.isEmpty() || m_favoriteBusy)
        co_return;
    m_favoriteBusy = true;
    // The goal is the opposite of the state shown in the sheet; the state is not read again before
    // the change.
    const bool target = !state.isFavorite;
    QPointer<KugouSearchPage> self(this);
    const ServiceResult<void> ready = co_await _ensureRuntimeAuthReady();
    // Like the read above, with the album as what remains. Playlists and albums also send back the
    // extraId that came with the favourite state.
    const ServiceResult<KugouFavoriteState> change =
        !ready            ? ServiceResult<KugouFavoriteState>(ready.failure())
        : result.singer   ? co_await m_homeService->setSingerFavorite(target, id)
        : result.playlist ? co_await m_homeService->setPlaylistFavorite(QStringLiteral("/search/playlist"), KugouBiPages::searchResult, target,
                                                                        state.extraId, id, m_keyword, m_requestId)
                          : co_await m_homeService->setAlbumFavorite(id, target, state.extraId, QStringLiteral("/search/album"), m_keyword,
                                                                     KugouBiPages::searchResult, m_requestId);
    // Only a failure is told. The fallback text depends on the kind and on the direction: removing
    // a favourite singer that fails says so, and does not speak of adding.
    if (!change && self) {
        QString fallback;
        if (result.singer)
            fallback = state.isFavorite ? QStringLiteral("取消收藏歌手失败") : QStringLiteral("收藏歌手失败");
        else if (result.playlist)
            fallback = state.isFavorite ? QStringLiteral("取消收藏歌单失败") : QStringLiteral("收藏歌单失败");
        else
            fallback = state.isFavorite ? QStringLiteral("取消收藏专辑失败") : QStringLiteral("收藏专辑失败");
        ServiceFailureRoute::showActionFailure(change.failure(), R::normalizeError(change.failure(), fallback),
                                               [this](const QString &text) { _showHint(text); });
    }
    // Released after success and failure alike; left set, it would block each later change on this
    // page.
    if (self)
        m_favoriteBusy = false;
}

QCoro::Task<> KugouSearchPage::_addCollectionToCurrentPlaylist(KugouSearchResultItem result)
{
    // Filled by the one record the result carries. Each kind needs an id and otherwise ends in its
    // own hint.
    std::optional<KugouDeviceCard> card;
    if (result.album) {
        if (result.album->albumId.trimmed().isEmpty()) {
            _showHint(QStringLiteral("专辑信息缺失，暂时无法添加"));
            co_return;
        }
        card = KugouDeviceCard::forAlbum(result.album->albumId.trimmed(), result.album->singerName, result.album->coverUrl, result.album->albumName);
    } else if (result.playlist) {
        if (result.playlist->playlistId.trimmed().isEmpty()) {
            _showHint(QStringLiteral("歌单信息缺失，暂时无法添加"));
            co_return;
        }
        card = KugouDeviceCard::forPlaylist(result.playlist->coverUrl, result.playlist->playlistId.trimmed(), result.playlist->playlistName);
    } else if (result.singer) {
        if (result.singer->singerId.trimmed().isEmpty()) {
            _showHint(QStringLiteral("歌手信息缺失，暂时无法添加"));
            co_return;
        }
        card = KugouDeviceCard::forSinger(result.singer->singerId.trimmed(), result.singer->singerName, QString(), QString(),
                                          result.singer->avatarUrl);
    }
    // A result with none of the three records, such as a song, ends here without a message.
    if (!card)
        co_return;
    const KugouDeviceSource source{QStringLiteral("search"), QString(), QStringLiteral("搜索结果"), QString()};
    co_await KugouPageMessages::tellDeviceFailure(this, KugouMusicDeviceControlService::instance().addCollectionToCurrentPlaylist(*card, card->title, card->imageUrl, source),
                                                  QStringLiteral("添加到当前播放失败"), [this](const QString &text) { _showHint(text); });
}

void KugouSearchPage::_showHint(const QString &text) { KugouPageMessages::hint(this, text); }

KugouSearchRules::RowMarks KugouSearchPage::_rowMarks(const KugouSearchResultItem &item) const
{
    const MusicProvider *provider = music();
    // Only songs can be marked, and without a player there is nothing to compare them with.
    if (!provider || item.type != KugouSearchResultType::song || !item.song)
        return {};
    const QString id = item.song->songId.trimmed();
    // The song's name is handed over with the id for the comparison; the row's title stands in
    // when the record has none.
    const QString name = item.song->songName.isEmpty() ? item.title : item.song->songName;
    const PlaybackMark mark = marks().markOf(MarkSource::kugou, {id, name, item.song->singerName}, kugouMarkPlayer(*provider));
    // In the order of RowMarks: preparing, then playing. At most one of them is true.
    return {mark == PlaybackMark::preparing, mark == PlaybackMark::playing};
}

void KugouSearchPage::_closePage()
{
    // Hints asked for now would come for a page that is on its way out.
    m_hintTimer->stop();
    // A closer that has been set takes the place of the navigator.
    if (m_closer) {
        m_closer();
        return;
    }
    if (Navigator *navigator = Navigator::of(this))
        navigator->pop(QVariant());
}

// Views

void KugouSearchPage::refresh()
{
    // The single place where members become widgets; call it after a change to the search state.
    // Only the body about to be shown is rebuilt, the others keep old content until their turn.
    m_tabs->setVisible(m_submitted);
    const std::optional<QString> &error = m_load.error();
    // The bar depends on the error alone, so it can stand above rows after a failed next page or
    // pull.
    m_errorBar->setVisible(error && !error->isEmpty());
    if (error)
        m_errorBar->setText(localizedUiText(this, *error));
    const QString state = bodyState();
    if (state == QLatin1String("hints")) {
        refreshHints();
        m_stack->setCurrentWidget(m_hintArea);
    } else if (state == QLatin1String("landing")) {
        refreshLanding();
        m_stack->setCurrentWidget(m_landing);
    } else if (state == QLatin1String("results")) {
        refreshResults();
        m_stack->setCurrentWidget(m_results);
    } else {
        if (state == QLatin1String("loading")) {
            m_state->showSpinner();
        } else {
            // The keyword is joined in before translating, so the sentence is translated as a
            // whole. After a failure this text is shown too, while the reason stands in the error
            // bar.
            const QString message = m_keyword.isEmpty() ? S::of(this).searchEmptyInputHint()
                                                        : localizedUiText(this, QStringLiteral("未找到“") + m_keyword + QStringLiteral("”相关结果"));
            if (error && !error->isEmpty()) {
                m_state->retryButton()->setText(S::of(this).retry());
                m_state->showError(message);
            } else {
                m_state->showEmpty(message);
            }
        }
        m_stack->setCurrentWidget(m_centered);
    }
}

void KugouSearchPage::refreshHints()
{
    QVBoxLayout *column = columnOf(m_hintArea);
    clearLayout(column);
    // The gold part follows what is in the field now, so the rows are rebuilt with the current
    // text each time.
    const QString query = m_field->text().trimmed();
    for (const QString &hint : m_hints) {
        column->addWidget(new HintRow(hint, query, [this, hint] {
            runDetached(_submitSearch(hint, KugouBiElements::sug), QStringLiteral("[KugouSearch] hint"));
        }, m_hintArea->widget()));
    }
    column->addStretch(1);
}

void KugouSearchPage::refreshLanding()
{
    QVBoxLayout *column = columnOf(m_landing);
    clearLayout(column);
    auto *titleRow = new QWidget(m_landing->widget());
    auto *row = new QHBoxLayout(titleRow);
    row->setContentsMargins(0, 4, 0, 8);
    auto *title = new QLabel(localizedUiText(this, QStringLiteral("搜索历史")), titleRow);
    title->setObjectName(QStringLiteral("kugou-search-history-title"));
    title->setStyleSheet(QStringLiteral("color:white;font-size:16px;font-weight:600;"));
    row->addWidget(title);
    row->addStretch(1);
    if (!m_history.isEmpty()) {
        auto *clear = new QPushButton(localizedUiText(this, QStringLiteral("清空")), titleRow);
        clear->setObjectName(QStringLiteral("kugou-search-history-clear"));
        clear->setCursor(Qt::PointingHandCursor);
        clear->setStyleSheet(QStringLiteral("QPushButton{color:#8C8D92;background:transparent;border:none;font-size:13px;}"
                                            "QPushButton:hover,QPushButton[keyboardFocus=\"true\"]{color:white;}"));
        connect(clear, &QPushButton::clicked, this, &KugouSearchPage::_clearHistory);
        row->addWidget(clear);
    }
    column->addWidget(titleRow);
    if (m_history.isEmpty()) {
        auto *empty = new QLabel(S::of(this).searchEmptyInputHint(), m_landing->widget());
        empty->setObjectName(QStringLiteral("kugou-search-message"));
        empty->setAlignment(Qt::AlignCenter);
        empty->setStyleSheet(QStringLiteral("color:#8C8D92;font-size:14px;"));
        column->addSpacing(120);
        column->addWidget(empty);
    } else {
        // The chips are children of the flow, which goes with everything else at the next
        // clearLayout.
        auto *flow = new ChipFlow(m_landing->widget());
        flow->setObjectName(QStringLiteral("kugou-search-history"));
        for (const QString &keyword : m_history) {
            auto *chip = chipButton(keyword, flow, QStringLiteral("kugou-search-history-chip"));
            // The keyword is captured by value, because the click itself replaces m_history
            // through _saveHistory.
            connect(chip, &QPushButton::clicked, this,
                    [this, keyword] { runDetached(_submitSearch(keyword, KugouBiElements::searchHistory), QStringLiteral("[KugouSearch] history")); });
            flow->add(chip);
        }
        column->addWidget(flow);
    }
    column->addStretch(1);
}

void KugouSearchPage::refreshResults()
{
    QVBoxLayout *column = columnOf(m_results);
    clearLayout(column);
    // Results that follow each other are gathered into one painted list, and anything else ends
    // the run. Three songs, a "see more" entry and two albums become a list of three rows, a
    // button and a list of two.
    QList<KugouSearchResultItem> run;
    const auto endRun = [&] {
        if (!run.isEmpty())
            column->addWidget(resultRows(this, std::exchange(run, {}), m_results->widget()));
    };
    for (const KugouSearchListItem &item : m_items) {
        if (item.result) {
            run.append(*item.result);
            continue;
        }
        // The gathered rows must be added before the button, or it would stand above the results
        // it belongs to.
        endRun();
        if (item.moreType) {
            const KugouSearchResultType type = *item.moreType;
            auto *more = chipButton(localizedUiText(this, item.moreLabel), m_results->widget(), QStringLiteral("kugou-search-more"));
            connect(more, &QPushButton::clicked, this, [this, type] { runDetached(_openMoreTab(type), QStringLiteral("[KugouSearch] more tab")); });
            column->addSpacing(4);
            column->addWidget(more, 0, Qt::AlignHCenter);
            column->addSpacing(8);
        }
    }
    // The last run has no entry after it that would end it; without this call its rows would be
    // missing.
    endRun();
    // The ring below the rows is only for a next page. A first page has the centred ring, a pull
    // its own indicator.
    if (m_load.isLoadingMore()) {
        auto *ring = new KugouProgressRing(m_results->widget());
        ring->setObjectName(QStringLiteral("kugou-search-footer-loading"));
        ring->setFixedSize(24, 24);
        column->addWidget(ring, 0, Qt::AlignHCenter);
    }
    column->addStretch(1);
}

void KugouSearchPage::refreshPlaying()
{
    // The lists are looked up each time, because refreshResults replaces them and the page keeps
    // no pointers to them.
    for (KugouSongRowsView *rows : m_results->widget()->findChildren<KugouSongRowsView *>())
        rows->refreshPlaying();
}

void KugouSearchPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_miniPlayer.show();
    layoutOverlay();
    if (!m_exposed) {
        // Set before the timer fires, so that a second show does not report again. The report
        // waits for the event loop and is left out if the page is hidden by then.
        m_exposed = true;
        QTimer::singleShot(0, this, [this] {
            if (isVisible())
                runDetached(KugouBiReportService::instance().reportPageExposure(KugouBiPages::search), QStringLiteral("[KugouSearch] exposure"));
        });
    }
    m_field->setFocus();
}

void KugouSearchPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutOverlay();
}

void KugouSearchPage::layoutOverlay()
{
    m_miniPlayer.place();
}

void KugouSearchPage::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), argb(KugouColors::background));
    const QPixmap backdrop = kugouBundledImage(QStringLiteral("assets/images/3.0x/icon_bg_kogo.png"), QSize(width(), 260), devicePixelRatioF());
    // Without the picture the page keeps its plain background and the fade.
    if (!backdrop.isNull()) {
        p.setOpacity(0.14);
        p.drawPixmap(QRect(0, 0, width(), 260), backdrop);
        p.setOpacity(1);
    }
    // The fade runs 60 px further than the picture. At the picture's lower edge it is already 260
    // / 320, about 81 %, of the way to the background colour, so the edge hardly shows.
    QLinearGradient fade(0, 0, 0, 320);
    fade.setColorAt(0, QColor(11, 11, 13, 0));
    fade.setColorAt(1, argb(KugouColors::background));
    p.fillRect(QRect(0, 0, width(), 320), fade);
}

void KugouSearchPage::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        // Esc goes back one step at a time: it closes open hints first and leaves the page the
        // next time. The cancel keeps hints that are still on their way from opening the list
        // again.
        if (m_showHints) {
            m_showHints = false;
            m_hints.clear();
            _cancelHints();
            refresh();
        } else {
            _closePage();
        }
        return;
    }
    QWidget::keyPressEvent(event);
}

bool KugouSearchPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_field && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Escape) {
            // Handed to the page and then swallowed, so that one press cannot be handled twice,
            // closing the hints and the page together.
            keyPressEvent(key);
            return true;
        }
        if (key->key() == Qt::Key_Down) {
            QWidget *target = m_stack->currentWidget();
            if (QWidget *first = target->findChild<QWidget *>(QString(), Qt::FindChildrenRecursively);
                first && (m_stack->currentWidget() == m_hintArea || m_stack->currentWidget() == m_landing)) {
                // Down moves from the field to the first visible child of the body that takes Tab
                // focus, such as a chip on the landing. Labels and containers without such a
                // policy are passed over. With results or the centred message on screen, and with
                // nothing to focus, the key goes on to the field.
                for (QWidget *w : target->findChildren<QWidget *>())
                    if (w->focusPolicy() & Qt::TabFocus && w->isVisible()) {
                        w->setFocus();
                        return true;
                    }
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void openKugouSearchPage(QWidget *context)
{
    // The page is made by the navigator's callback and without a parent.
    AppNavigator::push(context, [] { return new KugouSearchPage; });
}
