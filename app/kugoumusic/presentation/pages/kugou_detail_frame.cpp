/*
 * Builds the common skeleton of the dark Kugou pages: scroll and load helpers, round icon buttons,
 * the fading title bar, a detail frame and a song list page. A detail page fills its content
 * through addCoverBand, addTrackList or addBrowseSections and then calls finishFrame, which
 * creates the bar that pinnedChanged shows and hides. Favourite calls go through
 * favoriteAfterAuth, which waits for the runtime sign-in first. On the song list page the list
 * frame's signals drive the virtual loadPage, and the state held in m_paging reaches the screen
 * through refreshView.
 */
#include "kugoumusic/presentation/pages/kugou_detail_frame.h"

#include "core/utils/log_utils.h"
#include "core/utils/task_utils.h"
#include "data/services/service_result.h"
#include "generated/l10n/app_localizations.h"
#include "kugoumusic/data/models/kugou_favorite_state.h"
#include "kugoumusic/data/services/kugou_auth_service.h"
#include "kugoumusic/data/services/kugou_bi_report_service.h"
#include "kugoumusic/data/services/kugou_failure_text.h"
#include "kugoumusic/presentation/pages/kugou_detail_pinned_bar.h"
#include "kugoumusic/presentation/pages/kugou_header_icon_button.h"
#include "kugoumusic/presentation/pages/kugou_song_list_page.h"
#include "kugoumusic/presentation/widgets/kugou_album_song_list.h"
#include "kugoumusic/presentation/widgets/kugou_browse_section_header.h"
#include "kugoumusic/presentation/widgets/kugou_browse_widgets.h"
#include "kugoumusic/presentation/widgets/kugou_list_page_frame.h"
#include "kugoumusic/presentation/widgets/kugou_palette_background.h"
#include "kugoumusic/presentation/widgets/kugou_progress_ring.h"
#include "kugoumusic/presentation/widgets/kugou_page_messages.h"
#include "kugoumusic/presentation/widgets/kugou_song_columns_strip.h"
#include "kugoumusic/presentation/widgets/kugou_style.h"
#include "kugoumusic/presentation/widgets/kugou_widget_kit.h"
#include "kit/navigation/app_navigator.h"
#include "kit/navigation/app_scope.h"
#include "kit/navigation/navigator.h"
#include "kit/widgets/common/content_column.h"
#include "kit/widgets/common/focus_frame.h"
#include "kit/widgets/common/state_view.h"
#include "kit/widgets/common/ui_text.h"
#include "providers/music_provider.h"

#include <QtCore/QPointer>
#include <QtCore/QVariantAnimation>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtSvg/QSvgRenderer>
#include <QtWidgets/QGraphicsOpacityEffect>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

QString kugouDarkScrollStyle()
{
    // The zero height of add-line and sub-line removes the arrow buttons at the ends of the bar,
    // and min-height keeps the handle large enough to grab in a very long list.
    return QStringLiteral("QScrollArea { background: transparent; border: none; }"
                          "QScrollBar:vertical { background: transparent; width: 6px; margin: 2px; }"
                          "QScrollBar::handle:vertical { background: rgba(255,255,255,60); border-radius: 3px; min-height: 30px; }"
                          "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }");
}

std::optional<TrackListPaging::Request> kugouBeginLoad(TrackListPaging &paging, bool reset, const QString &id, const QString &refusal,
                                                       const std::function<void()> &refreshView)
{
    if (id.isEmpty()) {
        // The refusal goes into the paging before the refresh, because the view reads its text
        // from there.
        paging.refuse(refusal);
        refreshView();
        return std::nullopt;
    }
    std::optional<TrackListPaging::Request> request = paging.begin(reset);
    // Without a request the paging has started nothing new, so the view is left as it is; the
    // caller must stop on an empty result as well.
    if (request)
        refreshView();
    return request;
}

void kugouDarkScrollArea(QScrollArea *area)
{
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A viewport that fills itself would cover the page's backdrop with the palette colour, even
    // with a transparent style on the area.
    area->viewport()->setAutoFillBackground(false);
    area->setStyleSheet(kugouDarkScrollStyle());
}


KugouHeaderIconButton::KugouHeaderIconButton(const QString &icon, const QString &accessibleName, int size, QWidget *parent)
    : KugouTapTarget(parent)
    , m_icon(icon)
{
    setFixedSize(size, size);
    setCursor(Qt::PointingHandCursor);
    // StrongFocus accepts both Tab and click, so the button can be reached from the keyboard and
    // paintEvent can show its focus.
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(accessibleName);
}

KugouHeaderIconButton *KugouHeaderIconButton::addTo(QBoxLayout *line, const QString &objectName, const QString &icon,
                                                    const QString &accessibleName, int size, QWidget *parent, std::function<void()> onClick)
{
    auto *button = new KugouHeaderIconButton(icon, accessibleName, size, parent);
    button->setObjectName(objectName);
    // The button is also the connection's context object, so the callback is dropped with the
    // button; whatever onClick captures must live at least as long.
    connect(button, &KugouHeaderIconButton::clicked, button, std::move(onClick));
    line->addWidget(button);
    return button;
}

void KugouHeaderIconButton::setIcon(const QString &icon)
{
    // Setting the same icon again costs no repaint, so callers may call this on every state
    // change.
    if (icon == m_icon)
        return;
    m_icon = icon;
    update();
}

void KugouHeaderIconButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (hovered() || FocusFrame::shows(this)) {
        p.setPen(Qt::NoPen);
        // Focus wins over hover: a focused button gets the stronger disc (alpha 40), one that is
        // only hovered the fainter (24).
        p.setBrush(QColor(255, 255, 255, FocusFrame::shows(this) ? 40 : 24));
        p.drawEllipse(QRectF(rect()));
    }
    // The drawing is loaded by name on each paint, which is why setIcon needs to do no more than
    // store the name and ask for a repaint.
    QSvgRenderer svg(QStringLiteral(":/assets/images/kugou_icons/") + m_icon + QStringLiteral(".svg"));
    // The icon takes 60 % of the width and is centred: a 40 px button draws it 24 px wide with 8
    // px on each side.
    const double s = width() * 0.6;
    QRectF target((width() - s) / 2, (height() - s) / 2, s, s);
    // Only the back arrow has a direction, so it alone is mirrored in right-to-left layouts. The
    // shift must come before the flip: together they map x to width - x, so in a 40 px button x =
    // 8 lands on 32. The flip alone would draw outside the widget.
    if (layoutDirection() == Qt::RightToLeft && m_icon == QLatin1String("back")) {
        p.translate(width(), 0);
        p.scale(-1, 1);
    }
    svg.render(&p, target);
}

KugouDetailPinnedBar::KugouDetailPinnedBar(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("kugou-pinned-bar"));
    setFixedHeight(52);
    auto *line = new QHBoxLayout(this);
    line->setContentsMargins(8, 0, 16, 0);
    line->setSpacing(6);
    auto *back = new KugouHeaderIconButton(QStringLiteral("back"), S::of(this).remoteControlBack(), 40, this);
    connect(back, &KugouHeaderIconButton::clicked, this, &KugouDetailPinnedBar::backRequested);
    line->addWidget(back);
    m_back = nullptr;
    m_title = kugouDetailLabel(QString(), 16, QFont::DemiBold, Qt::white, this);
    m_title->setObjectName(QStringLiteral("kugou-pinned-title"));
    line->addWidget(m_title, 1);
    m_opacity = new QGraphicsOpacityEffect(this);
    // The bar starts fully transparent, matching m_shown = false, so the first setShown(true) is a
    // real change and starts the fade.
    m_opacity->setOpacity(0);
    setGraphicsEffect(m_opacity);
    m_fade = new QVariantAnimation(this);
    m_fade->setDuration(160);
    m_fade->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) { m_opacity->setOpacity(v.toDouble()); });
    // Zero opacity hides only the picture; to Qt the widget is still visible and would catch
    // clicks meant for the content below. The attribute covers the child widgets too.
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
}

void KugouDetailPinnedBar::setTitle(const QString &title)
{
    // The text is cut for the bar's width at the time of the call, less 80 px for the button and
    // margins, but never below 80 px: a 400 px bar allows 320, a 120 px bar still 80. The uncut
    // title is kept as a property, which title() returns.
    m_title->setText(m_title->fontMetrics().elidedText(title, Qt::ElideRight, qMax(80, width() - 80)));
    m_title->setProperty("fullTitle", title);
}

QString KugouDetailPinnedBar::title() const { return m_title->property("fullTitle").toString(); }

void KugouDetailPinnedBar::setShown(bool shown)
{
    if (shown == m_shown)
        return;
    m_shown = shown;
    // Clicks switch over at once, not at the end of the fade, so a bar that is fading out already
    // lets them through.
    setAttribute(Qt::WA_TransparentForMouseEvents, !shown);
    m_fade->stop();
    // The fade starts from the present opacity, so a reversal halfway does not jump: hidden at
    // 0.4, the bar runs from 0.4 to 0.
    m_fade->setStartValue(m_opacity->opacity());
    m_fade->setEndValue(shown ? 1.0 : 0.0);
    m_fade->start();
}

void KugouDetailPinnedBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor::fromRgba(KugouColors::background));
}

// The frame

KugouDetailFrame::KugouDetailFrame(const QString &logTag, QWidget *parent)
    : StreamingDetailPage(Look{QColor::fromRgba(KugouColors::background), ContentColumn::kMaxWidth, kugouDarkScrollStyle(), logTag}, parent)
    , m_logTag(logTag)
    , m_authService(std::make_unique<KugouAuthService>())
{
}

KugouDetailFrame::~KugouDetailFrame() = default;

MusicProvider *KugouDetailFrame::music() const { return AppScope::find<MusicProvider>(this); }

QVBoxLayout *KugouDetailFrame::addCoverBand(KugouCoverPaletteBackground *band)
{
    // The header's layout belongs to the widget that setBand returns, so the band has to be set
    // before anything can be added to the header.
    auto *header = new QVBoxLayout(setBand(band));
    header->setContentsMargins(16, 10, 16, 18);
    header->setSpacing(10);
    return header;
}

KugouDetailFrame::TrackList KugouDetailFrame::addTrackList(KugouSongRowsView::Style style, std::function<void()> retry)
{
    QWidget *column = contentColumn();
    // This installs the content column's layout. A widget holds only one, so call this once per
    // page and do not give the column another layout.
    auto *body = new QVBoxLayout(column);
    body->setContentsMargins(16, 18, 16, 104);
    body->setSpacing(10);
    TrackList list;
    list.status = new StateView(kugouDetailStateLook(), nullptr, StateView::Shown::empty, column);
    list.status->setOnRetry(std::move(retry));
    body->addWidget(list.status);
    list.rows = new KugouSongRowsView(style, column);
    body->addWidget(list.rows);
    list.moreSpinner = new KugouProgressRing(column);
    list.moreSpinner->setFixedSize(24, 24);
    body->addWidget(list.moreSpinner, 0, Qt::AlignHCenter);
    // The stretch takes the spare height, so a short list stays at the top instead of spreading
    // over the page.
    body->addStretch(1);
    return list;
}

KugouDetailFrame::BrowseSections KugouDetailFrame::addBrowseSections(QVBoxLayout *column, const QString &albumsTitle,
                                                                     const BrowseActions &actions)
{
    // The column must already be installed on a widget; otherwise parentWidget() is null and the
    // new views would have no parent.
    QWidget *parent = column->parentWidget();
    BrowseSections s;
    column->addSpacing(24);
    s.status = new StateView(kugouDetailStateLook(), nullptr, StateView::Shown::empty, parent);
    s.status->setOnRetry(actions.retry);
    column->addWidget(s.status);

    // Unlike the status view, this one is not added to column here: it is returned in the struct,
    // and the caller places it and appends the albums to its layout.
    s.view = new QWidget(parent);
    s.layout = new QVBoxLayout(s.view);
    s.layout->setContentsMargins(16, 18, 16, 104);
    s.layout->setSpacing(0);
    s.songsHeader = new KugouBrowseSectionHeader(QStringLiteral("热门歌曲"), true, s.view);
    connect(s.songsHeader, &KugouBrowseSectionHeader::clicked, this, actions.openSongs);
    s.layout->addWidget(s.songsHeader);
    s.layout->addSpacing(14);
    s.songsEmpty = new StateView(kugouStateLook(), nullptr, StateView::Shown::empty, s.view);
    // The empty texts are set once here; showBrowseState afterwards only switches their
    // visibility.
    s.songsEmpty->showEmpty(QStringLiteral("暂无热门歌曲"));
    s.layout->addWidget(s.songsEmpty);
    s.songStrip = new KugouSongColumnsStrip(s.view);
    // The count is a function asked at each tap, not a number fixed now, so the check follows the
    // current list: with three songs, index 3 is dropped. The callbacks are copied because actions
    // is only a reference to the caller's object.
    connect(s.songStrip, &KugouSongColumnsStrip::tapped, this, [count = actions.songCount, play = actions.playSong](int i) {
        if (i >= 0 && i < count())
            play(i);
    });
    connect(s.songStrip, &KugouSongColumnsStrip::moreRequested, this, [count = actions.songCount, more = actions.songMore](int i) {
        if (i >= 0 && i < count())
            more(i);
    });
    s.layout->addWidget(s.songStrip);
    s.layout->addSpacing(26);
    s.albumsHeader = new KugouBrowseSectionHeader(albumsTitle, true, s.view);
    connect(s.albumsHeader, &KugouBrowseSectionHeader::clicked, this, actions.openAlbums);
    s.layout->addWidget(s.albumsHeader);
    s.layout->addSpacing(14);
    s.albumsEmpty = new StateView(kugouStateLook(), nullptr, StateView::Shown::empty, s.view);
    s.albumsEmpty->showEmpty(QStringLiteral("暂无专辑"));
    s.layout->addWidget(s.albumsEmpty);
    return s;
}

void KugouDetailFrame::showBrowseState(const BrowseSections &s, bool loading, const std::optional<QString> &failure, bool content, bool hasSongs,
                                       bool hasAlbums)
{
    // Content already on screen outranks both other states: a reload or a failure with songs or
    // albums present leaves the sections visible. With no content, loading outranks an older
    // failure, so a retry replaces the error with the spinner.
    const bool spinner = loading && !content;
    const bool failed = !spinner && failure && !content;
    s.status->setVisible(spinner || failed);
    if (spinner)
        s.status->showSpinner();
    else if (failed)
        s.status->showError(*failure);
    s.view->setVisible(!spinner && !failed);
    s.songsEmpty->setVisible(!hasSongs);
    s.songStrip->setVisible(hasSongs);
    s.albumsEmpty->setVisible(!hasAlbums);
}

void KugouDetailFrame::finishFrame()
{
    placeContent();
    // Qt stacks a newer child above its older siblings, so the bar is created after the content
    // has been placed.
    m_bar = new KugouDetailPinnedBar(this);
    connect(m_bar, &KugouDetailPinnedBar::backRequested, this, [this] { closePage(); });
    setPinnedBar(m_bar);
}

// Needs the bar, so finishFrame must have run before the base page reports a pinned change.
void KugouDetailFrame::pinnedChanged(bool pinned) { m_bar->setShown(pinned); }

void KugouDetailFrame::firstExposed()
{
    // The report runs detached, so showing the page does not wait for it; the log tag marks its
    // task.
    if (m_exposurePage)
        runDetached(KugouBiReportService::instance().reportPageExposure(*m_exposurePage), m_logTag + QStringLiteral(" exposure"));
}

QCoro::Task<ServiceResult<void>> KugouDetailFrame::_ensureRuntimeAuthReady() { return m_authService->restoreRuntimeAuthFor(this, m_runtimeAuthReady); }

QCoro::Task<std::optional<KugouFavoriteState>>
KugouDetailFrame::favoriteAfterAuth(std::function<QCoro::Task<ServiceResult<KugouFavoriteState>>()> call, QString failureLog)
{
    QPointer<KugouDetailFrame> self(this);
    const ServiceResult<void> ready = co_await _ensureRuntimeAuthReady();
    // The page can be destroyed while the sign-in is awaited, so the guarded pointer is tested
    // before the service call starts.
    if (!self)
        co_return std::nullopt;
    // A failed sign-in is turned into a failed favourite result: call is then not run, and both
    // kinds of failure share the log line and the empty answer below.
    const ServiceResult<KugouFavoriteState> state = ready ? co_await call() : ServiceResult<KugouFavoriteState>(ready.failure());
    if (!state) {
        LogUtils::w(m_logTag + QLatin1Char(' ') + failureLog + state.failure().message);
        co_return std::nullopt;
    }
    if (!self)
        co_return std::nullopt;
    co_return state.value();
}

// The parameters are taken by value because a coroutine keeps such copies in its frame; references
// to a caller's temporaries would dangle once it suspends.
QCoro::Task<> KugouDetailFrame::_sendWhenKnown(QString id, QString missing,
                                               std::function<QCoro::Task<std::optional<nlohmann::ordered_json>>()> command,
                                               QString fallback)
{
    // An id made only of spaces counts as blank too, and command is not invoked for it, so nothing
    // is sent.
    if (id.trimmed().isEmpty()) {
        _showHint(missing);
        co_return;
    }
    co_await KugouPageMessages::tellDeviceFailure(this, command(), fallback, [this](const QString &text) { _showHint(text); });
}

void KugouDetailFrame::_showHint(const QString &text) { KugouPageMessages::hint(this, text); }

// The song list page

KugouSongListPage::KugouSongListPage(bool withSort, const QString &logTag, QWidget *parent)
    : QWidget(parent)
{
    // Without a focus policy the page could not take focus by Tab or click, and Esc reaches
    // keyPressEvent only through focus.
    setFocusPolicy(Qt::StrongFocus);
    m_frame = new KugouListPageFrame(withSort, this);
    m_rows = new KugouSongRowsView(KugouSongRowsView::Style::playlist, this);
    m_frame->setContent(m_rows);
    connect(m_frame, &KugouListPageFrame::backRequested, this, [this] { closePage(); });
    // loadPage is virtual and is called from the signal handlers, after construction, so the
    // derived page's version runs; a direct call in this constructor would not reach it. True
    // reloads from the start, false asks for the next page.
    connect(m_frame, &KugouListPageFrame::retryRequested, this, [this] { loadPage(true); });
    connect(m_frame, &KugouListPageFrame::nearEnd, this, [this] { loadPage(false); });
    connect(m_frame, &KugouListPageFrame::refreshRequested, this, [this, logTag] {
        // The callback ends the frame's refresh indicator. logTag is captured by value, since the
        // constructor's reference is gone by the time the signal fires.
        kugouRefresh(this, loadPage(true), [this] { m_frame->setRefreshing(false); }, logTag + QStringLiteral(" refresh"));
    });
}

void KugouSongListPage::showLoadFailure(const ServiceFailure &failure)
{
    // The failure is stored first, since refreshView takes the text from m_paging.
    m_paging.fail(kugouFailureText(failure));
    refreshView();
}

void KugouSongListPage::refreshView()
{
    // The values are matched by position, so their order must follow the state's fields; two
    // neighbouring flags swapped would still compile.
    m_frame->setState({m_paging.loading(), m_paging.loadingMore(), hasSongs(), m_paging.failure(), QStringLiteral("暂无歌曲"), false});
}

MusicProvider *KugouSongListPage::music() const { return AppScope::find<MusicProvider>(this); }

void KugouSongListPage::showHint(const QString &text) { KugouPageMessages::hint(this, text); }

void KugouSongListPage::closePage() { AppNavigator::maybePopNestedNavigator(Navigator::of(this)); }

void KugouSongListPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The constructor gives the page no layout, so the frame is stretched over it by hand at every
    // resize, before the mini player is placed.
    m_frame->setGeometry(rect());
    m_miniPlayer.place();
}

void KugouSongListPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_miniPlayer.show();
}

void KugouSongListPage::keyPressEvent(QKeyEvent *event)
{
    // Esc is used up here; other keys go to QWidget, which passes unhandled ones on to the parent.
    if (event->key() == Qt::Key_Escape) {
        closePage();
        return;
    }
    QWidget::keyPressEvent(event);
}
