/*
 * Shows the search bar and the stored earlier queries, and opens the results for a query that is
 * submitted or picked from the list. The repository holds the history; coroutines change or read
 * it, then _loadSearchHistory() copies it into the list model and _refreshBody() picks the
 * loading, empty or history page. Two flags steer the view: m_loading keeps the loading page up
 * during the first load, and m_searchMode tells whether the bar is a plain hint or an editable
 * field. The coroutines can outlive the screen, so after a co_await they check a QPointer before
 * touching members.
 */
#include "screens/search/search_screen.h"
#include "kit/widgets/common/content_column.h"

#include "core/utils/error_text.h"
#include "core/utils/log_redaction.h"
#include "core/utils/log_utils.h"
#include "core/utils/preferences_utils.h"
#include "data/repositories/search_repository.h"
#include "generated/l10n/app_localizations.h"
#include "screens/library/music_library_recent_lists_screen.h"
#include "screens/search/search_results_screen.h"
#include "screens/shell/main_tab_view.h"
#include "kit/theme/theme_palette.h"
#include "kit/widgets/common/app_button.h"
#include "kit/widgets/common/app_dialog.h"
#include "kit/widgets/common/common_state_widgets.h"
#include "kit/widgets/common/focus_frame.h"
#include "kit/widgets/common/keyboard_dismiss_focus_synchronizer.h"
#include "kit/widgets/common/snack_bar.h"
#include "kit/widgets/common/themed_label.h"
#include "kit/widgets/music/music_icons.h"
#include "kit/widgets/music/smooth_list_view.h"
#include "kit/widgets/music/track_list_model.h"
#include "kit/widgets/music/track_row_delegate.h"

#include <QtCore/QPointer>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace {

// Held as an int because std::min() in resizeEvent() needs both arguments to have the type of
// width().
constexpr int kMaxColumn = ContentColumn::kMaxWidth;

} // namespace

QVariant SearchHistoryListModel::data(const QModelIndex &index, int role) const
{
    // With three entries, row 3 is already out of range and gives an empty value.
    if (!index.isValid() || index.row() >= m_entries.size())
        return {};
    // The keyword also answers the track list's title role, since the history is drawn by a track
    // row delegate rather than a plain text one.
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole || role == TrackListModel::TitleRole)
        return m_entries.at(index.row()).keyword;
    if (role == TrackListModel::AvailabilityRole)
        return true;
    return {};
}

void SearchHistoryListModel::setEntries(QList<SearchHistoryModel> entries)
{
    // The swap has to stay between begin and end: attached views drop their selection and read all
    // rows again. References taken from entries() before the call must not be used after it.
    beginResetModel();
    m_entries = std::move(entries);
    endResetModel();
}

// A null history falls back to the shared repository. The screen keeps the pointer without
// deleting it, so a repository passed in must outlive the screen and its running coroutines.
SearchScreen::SearchScreen(SearchHistoryRepository *history, QWidget *parent)
    : QWidget(parent)
    , m_history(history ? history : &SearchHistoryRepository::instance())
    , m_column(new QWidget(this))
    , m_model(new SearchHistoryListModel(this))
{
    setObjectName(QStringLiteral("searchScreen"));
    const S &s = S::of(this);
    const ThemePalette pal = ThemePalette::of(this);
    auto *column = new QVBoxLayout(m_column);
    column->setContentsMargins(16, 12, 16, 0);
    column->setSpacing(12);

    m_title = new ThemedLabel(s.search(), ThemedLabel::Role::headline, m_column);
    m_title->setObjectName(QStringLiteral("searchTitle"));
    column->addWidget(m_title);

    auto *bar = new QHBoxLayout;
    m_box = new QWidget(m_column);
    m_box->setObjectName(QStringLiteral("searchBox"));
    m_box->setAttribute(Qt::WA_StyledBackground);
    m_box->setCursor(Qt::IBeamCursor);
    m_box->setStyleSheet(QStringLiteral("#searchBox { background: %1; border-radius: 24px; }").arg(pal.surfaceAlt.name(QColor::HexArgb)));
    m_box->setMinimumHeight(48);
    // Clicks on the box arrive in eventFilter(), which turns the first one into search mode.
    m_box->installEventFilter(this);
    auto *boxRow = new QHBoxLayout(m_box);
    boxRow->setContentsMargins(18, 0, 14, 0);
    m_hint = new QLabel(s.searchInputHint(), m_box);
    m_hint->setObjectName(QStringLiteral("searchHint"));
    m_hint->setStyleSheet(QStringLiteral("color: %1; font-size: 15px;").arg(pal.secondaryText.name()));
    // The hint fills most of the box. Letting the mouse through makes the box itself the target of
    // the click, which the event filter depends on; the magnifier does the same.
    m_hint->setAttribute(Qt::WA_TransparentForMouseEvents);
    boxRow->addWidget(m_hint, 1);
    m_field = new QLineEdit(m_box);
    m_field->setObjectName(QStringLiteral("searchField"));
    m_field->setFrame(false);
    m_field->setPlaceholderText(s.searchInputHintTyping());
    m_field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; color: %1; font-size: 15px; }").arg(pal.primaryText.name()));
    m_field->hide();
    boxRow->addWidget(m_field, 1);
    auto *magnifier = new QLabel(m_box);
    magnifier->setFixedSize(22, 22);
    magnifier->setAttribute(Qt::WA_TransparentForMouseEvents);
    {
        // The pixmap is sized in device pixels but painted in logical ones: at a ratio of 2 it
        // holds 44 x 44 pixels and the icon is still drawn into a 22 x 22 rectangle.
        const qreal dpr = devicePixelRatioF();
        QPixmap pixmap(QSize(22, 22) * dpr);
        pixmap.setDevicePixelRatio(dpr);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        MusicIcons::paint(p, MusicIcons::Icon::search, QRectF(0, 0, 22, 22), pal.secondaryText);
        // Painting has to end before the pixmap is handed on, because a pixmap must not be copied
        // while a painter is active on it.
        p.end();
        magnifier->setPixmap(pixmap);
    }
    boxRow->addWidget(magnifier);
    bar->addWidget(m_box, 1);
    auto *cancel = new AppButton(s.cancel(), AppButton::Kind::text, m_column);
    cancel->setObjectName(QStringLiteral("searchCancel"));
    cancel->hide();
    m_cancel = cancel;
    bar->addWidget(cancel);
    column->addLayout(bar);

    // The order of the three addWidget() calls fixes the page numbers used by _refreshBody() and
    // showsEmptyView(), so a new page belongs at the end.
    m_body = new QStackedWidget(m_column);
    // 0 loading, 1 empty, 2 history.
    m_body->addWidget(CommonStateWidgets::buildLoadingState(m_body));
    auto *empty = new QWidget(m_body);
    auto *emptyLayout = new QVBoxLayout(empty);
    // The stretches 2 and 3 place the message a little above the middle: of 100 spare pixels, 40
    // go above it and 60 below.
    emptyLayout->addStretch(2);
    QWidget *emptyState = CommonStateWidgets::buildEmptyState(empty, s.emptyStateTitleSearchMusic(), s.emptyStateSubtitleSearchFeatures());
    emptyState->setObjectName(QStringLiteral("searchEmptyState"));
    emptyLayout->addWidget(emptyState);
    emptyLayout->addStretch(3);
    m_body->addWidget(empty);
    auto *historyPage = new QWidget(m_body);
    auto *historyLayout = new QVBoxLayout(historyPage);
    historyLayout->setContentsMargins(0, 0, 0, 0);
    auto *header = new QHBoxLayout;
    header->addWidget(new ThemedLabel(s.labelSearchHistory(), ThemedLabel::Role::title, historyPage), 1);
    auto *clearAll = new QToolButton(historyPage);
    clearAll->setObjectName(QStringLiteral("searchClearAll"));
    clearAll->setAutoRaise(true);
    clearAll->setFixedSize(32, 32);
    clearAll->setAccessibleName(s.dialogTitleClearSearchHistory());
    clearAll->setIconSize(QSize(20, 20));
    // The button has no icon yet; _applyTheme() draws it when the screen is shown.
    m_clearAll = clearAll;
    header->addWidget(clearAll);
    historyLayout->addLayout(header);
    m_list = new SmoothListView(historyPage);
    m_list->setObjectName(QStringLiteral("searchHistoryList"));
    m_list->setModel(m_model);
    // The keyword on one line and a close icon at the trailing edge.
    auto *delegate = new TrackRowDelegate(TrackRowPainter(TrackRowPainter::Style::history), m_list);
    delegate->setHintWidth(TrackRowDelegate::kViewWidth);
    m_list->setItemDelegate(delegate);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setMouseTracking(true);
    m_list->setAttribute(Qt::WA_TranslucentBackground);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Room below the last entry for the shell's bottom bar and mini player.
    static_cast<SmoothListView *>(m_list)->setListMargins(0, 0, 0, 132);
    historyLayout->addWidget(m_list, 1);
    m_body->addWidget(historyPage);
    column->addWidget(m_body, 1);

    // The row is checked against the current entries, as a reload can shorten the list at any time
    // between events.
    connect(delegate, &TrackRowDelegate::closeTapped, this, [this](int row) {
        if (row < m_model->entries().size())
            QCoro::connect(_deleteSearchHistory(m_model->entries().at(row).keyword), this, [] {});
    });
    connect(delegate, &TrackRowDelegate::tapped, this, [this](int row) {
        if (row < m_model->entries().size())
            _navigateToSearchResults(m_model->entries().at(row).keyword);
    });
    // Covers entries opened through the view itself, for example with the Enter key, where the
    // delegate sees no tap.
    connect(m_list, &QAbstractItemView::activated, this, [this](const QModelIndex &index) {
        if (index.row() < m_model->entries().size())
            _navigateToSearchResults(m_model->entries().at(index.row()).keyword);
    });
    connect(clearAll, &QAbstractButton::clicked, this, &SearchScreen::_showClearAllConfirmDialog);
    connect(cancel, &QAbstractButton::clicked, this, &SearchScreen::_exitSearchMode);
    connect(m_field, &QLineEdit::returnPressed, this, &SearchScreen::_submit);

    _keyboardFocusSynchronizer = new KeyboardDismissFocusSynchronizer(m_field, this);
    _keyboardFocusSynchronizer->attach();
    // A coroutine of this kind runs at once up to its first real wait, so _initializeData() below
    // already switches to the loading page inside this constructor. The widgets it touches must
    // therefore exist by now.
    _refreshBody();
    QCoro::connect(_initializeData(), this, [] {});
}

SearchScreen::~SearchScreen()
{
    // The synchronizer and the field are children of this screen, so both are still alive here;
    // QWidget's destructor deletes them afterwards.
    if (_keyboardFocusSynchronizer->isAttached())
        _keyboardFocusSynchronizer->detach();
}

bool SearchScreen::showsEmptyView() const { return m_body->currentIndex() == 1; }

void SearchScreen::_refreshBody()
{
    // Loading wins over the entries. During the first load _loadSearchHistory() also calls this,
    // and the loading page stays until _initializeData() clears the flag.
    if (m_loading)
        m_body->setCurrentIndex(0);
    else
        m_body->setCurrentIndex(m_model->entries().isEmpty() ? 1 : 2);
}

QCoro::Task<> SearchScreen::_initializeData()
{
    // Becomes null when the screen is destroyed during a wait. Members may be used after a
    // co_await only once this has been checked.
    QPointer<SearchScreen> self(this);
    m_loading = true;
    _refreshBody();
    SearchHistoryRepository *history = m_history;
    std::optional<QString> failure;
    try {
        PreferencesUtils::instance().init();
        m_deviceSn = PreferencesUtils::instance().getDeviceSn();
        // The serial number goes through maskedLogValue() first, so the raw value is not what is
        // passed to the log.
        LogUtils::d(QStringLiteral("SearchScreen: 使用的SN码: ") + maskedLogValue(m_deviceSn));
        // The repository is initialized before the history is read from it.
        co_await history->initialize();
        if (self)
            co_await self->_loadSearchHistory();
    } catch (const std::exception &error) {
        failure = errorText(error);
    }
    // Logging uses only local values, so it comes before the check on self and a failure is
    // recorded even if the screen is gone.
    if (failure)
        LogUtils::w(QStringLiteral("SearchScreen: 初始化失败 - ") + *failure);
    if (!self)
        co_return;
    // Reached after a failure too, so the loading page does not stay up; with no entries the empty
    // page follows.
    m_loading = false;
    _refreshBody();
}

// Errors end here and the old entries stay in the list. Callers that delete or clear first
// therefore still report success when only the reload after it failed.
QCoro::Task<> SearchScreen::_loadSearchHistory()
{
    QPointer<SearchScreen> self(this);
    SearchHistoryRepository *history = m_history;
    try {
        QList<SearchHistoryModel> entries = co_await history->getSearchHistory();
        if (self) {
            m_model->setEntries(std::move(entries));
            _refreshBody();
        }
    } catch (const std::exception &error) {
        LogUtils::w(QStringLiteral("加载搜索历史失败: ") + errorText(error));
    }
}

// Swaps the title and hint for the field and the cancel button. Calling it again in search mode
// changes nothing, not even the focus.
void SearchScreen::_enterSearchMode()
{
    if (m_searchMode)
        return;
    m_searchMode = true;
    m_title->hide();
    m_hint->hide();
    m_field->show();
    m_cancel->show();
    m_field->setFocus(Qt::OtherFocusReason);
}

void SearchScreen::_exitSearchMode()
{
    // The focus is dropped before the field is hidden, because Qt moves it to another widget when
    // the focused one is hidden. The second check catches focus elsewhere on the screen, such as
    // on the cancel button.
    m_field->clearFocus();
    if (QWidget *focused = QApplication::focusWidget(); focused && isAncestorOf(focused))
        focused->clearFocus();
    m_searchMode = false;
    m_field->hide();
    m_cancel->hide();
    m_title->show();
    m_hint->show();
    m_field->clear();
}

void SearchScreen::_submit()
{
    // The text is copied before _exitSearchMode() clears the field. "  jazz " is searched as
    // "jazz", while blanks alone leave search mode open and start nothing.
    const QString query = m_field->text().trimmed();
    if (query.isEmpty())
        return;
    _exitSearchMode();
    _navigateToSearchResults(query);
}

void SearchScreen::_navigateToSearchResults(const QString &query)
{
    // The callback may run long after this call, so it holds a QPointer instead of this and skips
    // the reload if the screen no longer exists.
    QPointer<SearchScreen> self(this);
    SearchHistoryScreen::open(this, query, [self] {
        if (self)
            QCoro::connect(self->_loadSearchHistory(), self.data(), [] {});
    });
}

// The keyword is taken by value: it comes from an entry in the model, and the reload replaces
// those entries before the message at the end uses it.
QCoro::Task<> SearchScreen::_deleteSearchHistory(QString keyword)
{
    QPointer<SearchScreen> self(this);
    SearchHistoryRepository *history = m_history;
    std::optional<QString> failure;
    try {
        co_await history->deleteSearchHistory(keyword);
        if (self)
            co_await self->_loadSearchHistory();
    } catch (const std::exception &error) {
        failure = errorText(error);
    }
    if (failure)
        LogUtils::w(QStringLiteral("删除搜索历史失败: ") + *failure);
    // The message needs a living screen as its parent and for its translation, so nothing is shown
    // without one.
    if (!self)
        co_return;
    const S &s = S::of(this);
    SnackBar::show(this, failure ? s.toastDeleteFailed(*failure) : s.toastSearchRecordDeleted(keyword), QString(), {}, 2000);
}

void SearchScreen::_showClearAllConfirmDialog()
{
    const S &s = S::of(this);
    AppDialogSpec spec;
    spec.title = s.dialogTitleClearSearchHistory();
    spec.actions = {AppDialogAction{s.cancel(), false, AppDialogAction::Kind::secondary},
                    AppDialogAction{s.confirm(), true, AppDialogAction::Kind::primary}};
    // Only the confirm action carries true. Cancel gives false, and an empty value also converts
    // to false, so neither starts the clearing.
    showAppDialog(this, spec).then(this, [this](const QVariant &value) {
        if (value.toBool())
            QCoro::connect(_clearAllSearchHistory(), this, [] {});
    });
}

// Works like the deletion of one entry; after success the reload finds no entries, which moves the
// body from the history page to the empty page.
QCoro::Task<> SearchScreen::_clearAllSearchHistory()
{
    QPointer<SearchScreen> self(this);
    SearchHistoryRepository *history = m_history;
    std::optional<QString> failure;
    try {
        co_await history->clearAllSearchHistory();
        if (self)
            co_await self->_loadSearchHistory();
    } catch (const std::exception &error) {
        failure = errorText(error);
    }
    if (failure)
        LogUtils::w(QStringLiteral("清除所有搜索历史失败: ") + *failure);
    if (!self)
        co_return;
    const S &s = S::of(this);
    SnackBar::show(this, failure ? s.toastClearFailed(*failure) : s.toastSearchHistoryCleared(), QString(), {}, 2000);
}

bool SearchScreen::eventFilter(QObject *watched, QEvent *event)
{
    // Only the release that opens search mode is consumed. In search mode events go on as usual.
    if (watched == m_box && event->type() == QEvent::MouseButtonRelease && !m_searchMode) {
        _enterSearchMode();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void SearchScreen::keyPressEvent(QKeyEvent *event)
{
    // The slash is a shortcut only while the field lacks the focus, so that a query such as
    // "AC/DC" can be typed.
    const bool find = event->matches(QKeySequence::Find) || (event->key() == Qt::Key_Slash && !m_field->hasFocus());
    if (find) {
        _enterSearchMode();
        // Needed when search mode is already on: _enterSearchMode() then returns early and would
        // leave the focus where it was.
        m_field->setFocus(Qt::ShortcutFocusReason);
        return;
    }
    // Outside search mode Escape goes to the base class, which leaves it for a parent widget to
    // handle.
    if (event->key() == Qt::Key_Escape && m_searchMode) {
        _exitSearchMode();
        return;
    }
    QWidget::keyPressEvent(event);
}

void SearchScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Centres the column and caps its width. If the cap were 600, a screen 1000 wide would put the
    // column at x = 200, and one 400 wide would fill it from x = 0.
    const int w = std::min(width(), kMaxColumn);
    m_column->setGeometry((width() - w) / 2, 0, w, height());
}

void SearchScreen::showEvent(QShowEvent *event)
{
    // Runs on every show, so a theme that changed while the page was hidden is picked up.
    QWidget::showEvent(event);
    _applyTheme();
}

void SearchScreen::_applyTheme()
{
    const ThemePalette pal = ThemePalette::of(this);
    // The white theme uses black at alpha 0x14, which is 20 of 255 or about 8 percent, in place of
    // the palette colour.
    const QColor box = pal.theme == AppTheme::white ? QColor::fromRgba(0x14000000) : pal.surfaceAlt;
    // HexArgb keeps the alpha, giving "#14000000"; the plain name() would give "#000000", a solid
    // black box.
    m_box->setStyleSheet(QStringLiteral("#searchBox { background: %1; border-radius: 24px; }").arg(box.name(QColor::HexArgb)));
    m_hint->setStyleSheet(QStringLiteral("color: %1; font-size: 15px;").arg(pal.secondaryText.name()));
    m_field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; color: %1; font-size: 15px; }").arg(pal.primaryText.name()));
    // The clear-all icon is drawn in the colour of the window's theme, known once the page is shown.
    const qreal dpr = devicePixelRatioF();
    // At a device ratio of 1.5 this holds 30 x 30 pixels for an icon of 20 x 20.
    QPixmap pixmap(QSize(20, 20) * dpr);
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    MusicIcons::paint(p, MusicIcons::Icon::remove, QRectF(0, 0, 20, 20), pal.theme == AppTheme::white ? pal.primaryText : pal.secondaryText);
    p.end();
    m_clearAll->setIcon(QIcon(pixmap));
}

void SearchScreen::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintHomeBackground(painter, this);
}

void SearchScreen::registerInShell()
{
    // The builder creates a screen with no parent and the default repository whenever it is
    // called.
    MainTabView::setRootPageBuilder(MainTabView::RootPage::search, [] { return new SearchScreen; });
}
