/*
 * Shows the DAC's state on a scrolling column and sends the user's changes back to the provider.
 * Display flows one way: the provider or the theme signals a change and _rebuild() repaints the
 * cards from the provider's current values. A dragged volume and a pending sheet choice are the
 * two things kept locally, and they are dropped once the DAC's reply is in. Commands are
 * coroutines that may outlive the page, so they hold weak pointers and test them after an await
 * before touching members.
 */
#include "screens/dac_home/dac_home_screen.h"
#include "kit/widgets/common/content_column.h"

#include "core/localization/hardcoded_ui_text.h"
#include "core/utils/task_utils.h"
#include "kit/navigation/app_scope.h"
#include "kit/navigation/navigator.h"
#include "screens/dac_home/dac_home_rules.h"
#include "screens/dac_home/dac_home_sheets.h"
#include "screens/dac_home/dac_home_widgets.h"
#include "screens/shell/bottom_chrome_scope.h"
#include "screens/shell/main_tab_view.h"
#include "kit/theme/theme_palette.h"
#include "kit/widgets/common/bottom_sheet.h"
#include "kit/widgets/common/snack_bar.h"
#include "providers/dac_device_provider.h"
#include "providers/theme_provider.h"
#include "kit/theme/pixel_font.h"
#include "kit/theme/text_colour.h"

#include <QtCore/QEvent>
#include <QtCore/QTimer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace {
constexpr int kMaxColumnWidth = ContentColumn::kMaxWidth;
constexpr int kExtraBottom = 24;
} // namespace

void DacHomeScreen::registerInShell()
{
    // Stores a factory, so no page is created until the shell asks for one.
    MainTabView::setRootPageBuilder(MainTabView::RootPage::dacHome, [] { return new DacHomeScreen; });
}

// Builds the widgets with placeholder values, as the provider is looked up later in _firstShown().
DacHomeScreen::DacHomeScreen(QWidget *parent)
    : QWidget(parent)
    , m_scroll(new QScrollArea(this))
    , m_column(new QWidget)
    , m_layout(new QVBoxLayout(m_column))
    , m_model(new QLabel(m_column))
    , m_decode(new DacDecodeInfoCard(m_column))
    , m_input(new DacHomeControlCard(QStringLiteral("输入源"), DacHomeControlCard::Accent::input, m_column))
    , m_output(new DacHomeControlCard(QStringLiteral("输出端口"), DacHomeControlCard::Accent::output, m_column))
    , m_volume(new DacVolumeControl(m_column))
{
    setObjectName(QStringLiteral("dacHomeScreen"));
    m_scroll->setObjectName(QStringLiteral("dac-home-scroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The holder follows the viewport's width, which the centring below depends on.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setAttribute(Qt::WA_TranslucentBackground);
    // The scroll area, its viewport and the column leave their backgrounds unpainted, so what lies
    // behind the page shows through.
    m_scroll->viewport()->setAutoFillBackground(false);
    m_column->setAutoFillBackground(false);
    m_model->setObjectName(QStringLiteral("dac-home-model"));
    m_model->setTextFormat(Qt::PlainText);
    _alignModel();
    m_decode->setObjectName(QStringLiteral("dac-home-decode"));
    m_input->setObjectName(QStringLiteral("dac-home-input"));
    m_output->setObjectName(QStringLiteral("dac-home-output"));
    m_volume->setObjectName(QStringLiteral("dac-home-volume"));
    m_input->setToolTip(localizeHardcodedUiText(QStringLiteral("输入源选择")));
    m_output->setToolTip(localizeHardcodedUiText(QStringLiteral("输出端口选择")));
    m_volume->speaker()->setToolTip(localizeHardcodedUiText(QStringLiteral("音量")));

    m_layout->setContentsMargins(16, 16, 16, 16);
    m_layout->setSpacing(16);
    m_layout->addWidget(m_model);
    m_layout->addWidget(m_decode);
    auto *row = new QHBoxLayout;
    row->setSpacing(16);
    row->addWidget(m_input, 1);
    row->addWidget(m_output, 1);
    m_layout->addLayout(row);
    m_layout->addWidget(m_volume);
    m_layout->addStretch(1);

    // The column sits centred in a full-width holder, so the background stays full-bleed.
    auto *holder = new QWidget;
    holder->setAutoFillBackground(false);
    auto *centre = new QHBoxLayout(holder);
    centre->setContentsMargins(0, 0, 0, 0);
    // The column takes the width until it reaches its maximum; beyond that the two stretches share
    // the rest equally and keep it centred.
    centre->addStretch(0);
    centre->addWidget(m_column, 1);
    centre->addStretch(0);
    m_column->setMaximumWidth(kMaxColumnWidth);
    m_scroll->setWidget(holder);

    // The slots are plain functions, so the coroutine is started detached, with a text naming the
    // task.
    connect(m_input, &QAbstractButton::clicked, this, [this] { runDetached(_showInputSourceSheet(), QStringLiteral("DAC input sheet")); });
    connect(m_output, &QAbstractButton::clicked, this, [this] { runDetached(_showOutputPortSheet(), QStringLiteral("DAC output sheet")); });
    connect(m_volume, &DacVolumeControl::muteToggled, this, &DacHomeScreen::_toggleMuted);
    connect(m_volume->track(), &DacVolumeTrack::changed, this, [this](double v) {
        // The preview is set before the rebuild so that the control keeps the finger's position
        // instead of jumping back to the DAC's last value.
        m_previewVolume = v;
        _rebuild();
    });
    connect(m_volume->track(), &DacVolumeTrack::changeEnded, this,
            [this](double v) { runDetached(_commitVolume(v), QStringLiteral("DAC volume commit")); });

    _rebuild();
    // The app-wide objects are found once the page sits in the shell; the first reads start after the first frame.
    QTimer::singleShot(0, this, &DacHomeScreen::_firstShown);
}

// Runs once from the event loop, after the page has been given its place in the widget tree; the
// scope look-ups walk from this widget and depend on that.
void DacHomeScreen::_firstShown()
{
    m_provider = AppScope::find<DacDeviceProvider>(this);
    if (auto *theme = AppScope::find<ThemeProvider>(this))
        connect(theme, &ThemeProvider::changed, this, &DacHomeScreen::_rebuild);
    if (auto *scope = BottomChromeScope::of(this))
        connect(scope, &BottomChromeScope::changed, this, &DacHomeScreen::_layoutColumn);
    MainTabView::watchScrollArea(m_scroll);
    _layoutColumn();
    // Theme and bottom inset are already connected at this point, so a page without a provider
    // still follows them with its placeholders.
    if (!m_provider)
        return;
    // Connected before the reads start, so a change they cause is not missed. The rebuild first
    // shows what the provider already knows.
    connect(m_provider, &DacDeviceProvider::changed, this, &DacHomeScreen::_rebuild);
    _rebuild();
    runDetached(m_provider->refreshPlayback(), QStringLiteral("DAC home refresh"));
    // The source list is read when it is empty and no read is running, which avoids a second
    // request beside one already started.
    if (m_provider->sourceModes().isEmpty() && !m_provider->isRefreshingSourceModes())
        runDetached(m_provider->refreshSourceModes(), QStringLiteral("DAC home source list"));
}

void DacHomeScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The scroll area is in no layout, so its geometry has to be set by hand at each resize.
    m_scroll->setGeometry(rect());
    _layoutColumn();
}

void DacHomeScreen::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange)
        _alignModel();
}

void DacHomeScreen::_alignModel()
{
    // The model name is Latin text: aligned by its own direction it would keep to the left in a
    // right-to-left language, so it takes the page's leading edge explicitly.
    m_model->setAlignment(Qt::AlignVCenter | Qt::AlignAbsolute | (layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft));
}

void DacHomeScreen::_layoutColumn()
{
    // Keeps the end of the column clear of the bottom chrome: an inset of 80 gives a margin of
    // 104, and no inset gives 24.
    const int bottom = BottomChromeScope::contentBottomInsetOf(this) + kExtraBottom;
    const QMargins margins = m_layout->contentsMargins();
    // Unchanged margins are not set again, which spares a needless layout pass, as this also runs
    // at each resize.
    if (margins.bottom() != bottom)
        m_layout->setContentsMargins(margins.left(), margins.top(), margins.right(), bottom);
}

// Repaints everything from current values and can be called at any time, including from the
// constructor. Callers that change a preview or a pending value have to call it themselves.
void DacHomeScreen::_rebuild()
{
    const ThemePalette p = ThemePalette::of(this);
    QFont headline = pixelFont(p.headlineFont(), 24, QFont::Bold);
    m_model->setFont(headline);
    setTextColour(m_model, p.primaryText);

    // Placeholders for a page without a provider. The slider rests in the middle, at 0.5, unless a
    // drag preview exists.
    if (!m_provider) {
        m_model->setText(QStringLiteral("DAC"));
        m_decode->setState(std::nullopt, false);
        m_input->setValue(QStringLiteral("--"), QString());
        m_output->setValue(QStringLiteral("--"), QString());
        m_volume->setState(m_previewVolume.value_or(0.5), DacPlaybackState().volumeDbLabel(), false);
        return;
    }
    const DacPlaybackState &playback = m_provider->playback();
    const QString model = DacHomeRules::_displayDeviceModel(*m_provider);
    // The 32 are the column's left and right margins of 16 each: a column 400 wide leaves 368 for
    // the name. The floor of 40 covers a column that is still very narrow, and the tooltip keeps
    // the full name.
    m_model->setText(QFontMetrics(headline).elidedText(model, Qt::ElideRight, std::max(40, m_column->width() - 32)));
    m_model->setToolTip(model);
    m_decode->setState(playback.audioInfo, m_provider->bluetoothConnected().value_or(false));
    const DacCurrentInputSource input = DacHomeRules::_currentInputSource(*m_provider);
    m_input->setValue(input.label, input.kind ? input.kind->homeIcon() : QString());
    // A port that is not reported yields no kind, so the card shows "--" without an icon.
    const std::optional<DacOutputKind> output = DacOutputKind::fromPort(playback.outputPort);
    m_output->setValue(output ? output->label() : QStringLiteral("--"), output ? output->homeIcon() : QString());
    // The label follows the DAC's value (reported or just applied), not the finger.
    m_volume->setState(m_previewVolume.value_or(playback.volumePercent()), playback.volumeDbLabel(), playback.muted);
    if (m_inputSheet)
        m_inputSheet->update();
}

void DacHomeScreen::_toggleMuted()
{
    // Without a connected device there is nothing to address, and the tap is ignored.
    if (!m_provider || !m_provider->connectedDevice())
        return;
    // Sends the opposite of the DAC's last known state; no mute state is kept on the page.
    runDetached(m_provider->setMuted(*m_provider->connectedDevice(), !m_provider->playback().muted), QStringLiteral("DAC mute"));
}

// Sends the final volume of a gesture and then decides whether the preview may go. The preview
// stays during the wait, so the slider does not fall back to the old value.
QCoro::Task<> DacHomeScreen::_commitVolume(double fraction)
{
    QPointer<DacHomeScreen> self(this);
    // Numbers the commits. If commit 4 returns after commit 5 has started, its number no longer
    // matches and it leaves the preview to commit 5.
    const int generation = ++m_volumeCommitGeneration;
    QPointer<DacDeviceProvider> provider = m_provider;
    if (provider)
        co_await provider->setNetRemoteVolumePercent(fraction);
    // The page is tested first, since the other two conditions read its members.
    if (!self || m_volumeCommitGeneration != generation || m_volume->track()->gestureValue())
        co_return;
    // Only the newest commit lets the preview go, and not while the next gesture is under way;
    // the control then shows the DAC's volume.
    m_previewVolume.reset();
    _rebuild();
}

// Pops the sheet's route when that route is on top. If the user has closed the sheet or something
// else lies above it, a pop would take away the wrong page, so nothing happens.
void DacHomeScreen::_closeSheet(const QPointer<DacOptionSheet> &sheet)
{
    if (!sheet)
        return;
    Navigator *navigator = Navigator::of(sheet);
    Route *top = navigator ? navigator->currentRoute() : nullptr;
    if (top && top->page() && top->page()->isAncestorOf(sheet))
        navigator->pop();
}

QCoro::Task<> DacHomeScreen::_showInputSourceSheet()
{
    QPointer<DacHomeScreen> self(this);
    QPointer<DacDeviceProvider> provider = m_provider;
    if (!provider)
        co_return;
    // Fetches the list on demand if the first read left it empty. While another read is running it
    // does not wait, and an empty list then ends in the message below.
    if (provider->sourceModes().isEmpty() && !provider->isRefreshingSourceModes())
        co_await provider->refreshSourceModes();
    // The read may have outlasted the page or the provider.
    if (!self || !provider)
        co_return;
    const QList<DacInputSourceOption> options = DacHomeRules::_inputSourceOptions(provider->sourceModes());
    if (options.isEmpty()) {
        SnackBar::show(this, localizeHardcodedUiText(QStringLiteral("没有可切换的输入源")));
        co_return;
    }
    // Called by the sheet for its tiles' current look. It reads the provider afresh but keeps the
    // options copied at opening, so an index tapped later still means the same source even if the
    // DAC's list has changed.
    auto reader = [self, provider, options]() {
        QList<DacSheetOptionTile::Look> looks;
        if (!self || !provider)
            return looks;
        const ThemePalette p = ThemePalette::of(self);
        const std::optional<int> sourceId = provider->playback().sourceId;
        const std::optional<DacInputKind> current = DacHomeRules::_currentInputSource(*provider).kind;
        for (const DacInputSourceOption &o : options) {
            DacSheetOptionTile::Look look;
            look.label = o.kind.label();
            look.icon = o.kind.icon();
            look.selectedIcon = o.kind.selectedIcon();
            look.checkIcon = QStringLiteral("assets/images/svg/dac_input_check.svg");
            look.accent = p.accent;
            // Matching by kind as well covers a DAC playing through another mode of the same kind:
            // with source id 3 read as Wi-Fi and the entry holding key 11, the keys differ but the
            // entry is still ticked.
            look.selected = sourceId == o.mode.key || current == o.kind;
            // An empty pending value equals no key, so no tile is busy when nothing is being
            // changed.
            look.busy = self->m_pendingSourceKey == o.mode.key;
            looks.append(look);
        }
        return looks;
    };
    RouteFuture closed = showAppBottomSheet(this, [self, reader, options]() -> QWidget * {
        auto *sheet = new DacOptionSheet(QStringLiteral("输入源选择"), reader);
        sheet->setObjectName(QStringLiteral("dac-input-sheet"));
        // The change can outlast the sheet, so it gets a weak pointer and not the sheet itself.
        QPointer<DacOptionSheet> guard(sheet);
        // The sheet is the context object, so the connection ends with it. The index is checked
        // against the copied options before use.
        QObject::connect(sheet, &DacOptionSheet::chosen, sheet, [self, guard, options](int index) {
            if (self && index >= 0 && index < options.size())
                runDetached(self->_changeFromSheet(guard, self->m_pendingSourceKey, options[index].mode.key, &DacDeviceProvider::setSource,
                                                   QStringLiteral("输入源切换失败")),
                            QStringLiteral("DAC source tap"));
        });
        if (self)
            self->m_inputSheet = sheet;
        return sheet;
    });
    // Waits for the sheet to close and touches no member afterwards, so the page may be gone by
    // then.
    co_await closed;
}

// One change of a kind at a time, also across a sheet closed and opened again.
template <typename T>
QCoro::Task<> DacHomeScreen::_changeFromSheet(QPointer<DacOptionSheet> sheet, std::optional<T> &pending, T value,
                                              QCoro::Task<bool> (DacDeviceProvider::*send)(T), QString failure)
{
    // A tap during a pending change is dropped, not queued.
    if (pending || !m_provider)
        co_return;
    QPointer<DacHomeScreen> self(this);
    QPointer<DacDeviceProvider> provider = m_provider;
    // pending refers to a member of the page, so setting it marks the tile as busy for this sheet
    // and for one opened later. The refresh has to follow it, because the reader looks at this
    // value.
    pending = value;
    _rebuild();
    if (sheet)
        sheet->refresh();
    const bool ok = co_await (provider->*send)(value);
    // Has to come before pending is touched: the reference points into the page and is void once
    // the page is destroyed.
    if (!self)
        co_return;
    // Cleared on success and on failure alike, otherwise later taps would be ignored. The sheet
    // may have been closed by now, hence the test before its refresh.
    pending.reset();
    _rebuild();
    if (sheet)
        sheet->refresh();
    // A failure leaves the sheet open for another try, while success closes it.
    if (!ok)
        SnackBar::show(this, localizeHardcodedUiText(failure));
    else
        _closeSheet(sheet);
}

// Follows the same pattern as the input sheet, but the choices are the fixed output kinds, so no
// list has to be read and there is no empty case.
QCoro::Task<> DacHomeScreen::_showOutputPortSheet()
{
    QPointer<DacHomeScreen> self(this);
    QPointer<DacDeviceProvider> provider = m_provider;
    if (!provider)
        co_return;
    auto reader = [self, provider]() {
        QList<DacSheetOptionTile::Look> looks;
        if (!self || !provider)
            return looks;
        const ThemePalette p = ThemePalette::of(self);
        // With no reported port there is no current kind, and no tile is ticked.
        const std::optional<DacOutputKind> current = DacOutputKind::fromPort(provider->playback().outputPort);
        for (const DacOutputKind &kind : DacOutputKind::all()) {
            DacSheetOptionTile::Look look;
            look.label = kind.label();
            look.icon = kind.unselectedIcon();
            look.selectedIcon = kind.selectedIcon();
            look.checkIcon = QStringLiteral("assets/images/svg/dac_output_check.svg");
            look.accent = p.outputAccent;
            look.selected = current == kind;
            // The pending value is a port, not a kind, so it is compared with the kind's port.
            look.busy = self->m_pendingOutputPort == kind.port();
            looks.append(look);
        }
        return looks;
    };
    RouteFuture closed = showAppBottomSheet(this, [self, reader]() -> QWidget * {
        auto *sheet = new DacOptionSheet(QStringLiteral("输出端口选择"), reader);
        sheet->setObjectName(QStringLiteral("dac-output-sheet"));
        QPointer<DacOptionSheet> guard(sheet);
        QObject::connect(sheet, &DacOptionSheet::chosen, sheet, [self, guard](int index) {
            // Read from the same fixed list as the tiles, so the index matches the tile that was
            // tapped.
            const QList<DacOutputKind> kinds = DacOutputKind::all();
            if (self && index >= 0 && index < kinds.size())
                runDetached(self->_changeFromSheet(guard, self->m_pendingOutputPort, kinds[index].port(), &DacDeviceProvider::setOutputPort,
                                                   QStringLiteral("输出端口切换失败")),
                            QStringLiteral("DAC output tap"));
        });
        return sheet;
    });
    co_await closed;
}
