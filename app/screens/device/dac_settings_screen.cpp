/*
 * Shows and edits the settings of one DAC in four stacked pages, with a sheet for renaming and a
 * dialog for firmware updates. The rows are built without data; load fills DacSettingsProvider,
 * whose changed signal leads to _refresh, which finds the rows by object name and writes them
 * anew. Where DacDeviceProvider is connected to the same device, its live values win over the
 * loaded ones. Longer actions run as detached coroutines, which hold a QPointer to the screen or
 * sheet and test it before going on after a co_await, because the widget can be closed while they
 * wait.
 */
#include "screens/device/dac_settings_screen.h"
#include "kit/widgets/common/focus_frame.h"
#include "kit/widgets/common/content_column.h"
#include "screens/shell/bottom_chrome_scope.h"

#include "core/localization/hardcoded_ui_text.h"
#include "core/utils/task_utils.h"
#include "generated/l10n/app_localizations.h"
#include "kit/navigation/app_navigator.h"
#include "kit/navigation/app_scope.h"
#include "kit/navigation/navigator.h"
#include "screens/device/device_screen_hooks.h"
#include "kit/theme/theme_palette.h"
#include "kit/widgets/common/app_assets.h"
#include "kit/widgets/common/app_button.h"
#include "kit/widgets/common/app_dialog.h"
#include "kit/widgets/common/bottom_sheet.h"
#include "kit/widgets/common/snack_bar.h"
#include "providers/dac_device_provider.h"
#include "providers/dac_settings_provider.h"
#include "providers/theme_provider.h"
#include "kit/theme/pixel_font.h"
#include "kit/theme/text_colour.h"

#include <QtCore/QPropertyAnimation>
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QGraphicsOpacityEffect>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QLayout>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

namespace {

constexpr int kMaxColumnWidth = ContentColumn::kMaxWidth;
constexpr int kRowHeight = 56;
constexpr int kFadeMs = 180;
constexpr int kMessageMs = 2000;
const QColor kSignalGreen = QColor::fromRgba(0xFF31ED60);

QString tr_(const QString &text) { return localizeHardcodedUiText(text); }

enum class RowIcon { none, rename, network, bluetooth, info };

// The box is taken as square: w also serves for heights. The painter is saved and restored so that
// the row can go on with its own pen and brush.
void paintRowIcon(QPainter &p, const QRectF &r, RowIcon icon, const QColor &color)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(color, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const double x = r.x(), y = r.y(), w = r.width();
    switch (icon) {
    case RowIcon::none: break;
    case RowIcon::rename: AppAssets::paintEdit(p, r, color); break;
    case RowIcon::network:
        // Three arcs share one centre, at 0.78 of the height, and span 90 degrees around the top.
        // For a box of 22 their diameters are 6.6, 13.2 and 19.8; the dot below sits on that same
        // centre.
        for (int i = 0; i < 3; ++i) {
            const double s = w * (0.30 + 0.30 * i);
            p.drawArc(QRectF(x + (w - s) / 2, y + w * 0.78 - s / 2, s, s), 45 * 16, 90 * 16);
        }
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(QPointF(x + w / 2, y + w * 0.78), w * 0.07, w * 0.07);
        break;
    case RowIcon::bluetooth: {
        QPainterPath path;
        path.moveTo(x + w * 0.30, y + w * 0.32);
        path.lineTo(x + w * 0.70, y + w * 0.66);
        path.lineTo(x + w * 0.50, y + w * 0.86);
        path.lineTo(x + w * 0.50, y + w * 0.14);
        path.lineTo(x + w * 0.70, y + w * 0.34);
        path.lineTo(x + w * 0.30, y + w * 0.68);
        p.drawPath(path);
        break;
    }
    case RowIcon::info:
        p.drawEllipse(r.adjusted(w * 0.12, w * 0.12, -w * 0.12, -w * 0.12));
        p.drawLine(QPointF(x + w / 2, y + w * 0.46), QPointF(x + w / 2, y + w * 0.70));
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(QPointF(x + w / 2, y + w * 0.32), w * 0.055, w * 0.055);
        break;
    }
    p.restore();
}

// With pointsStart the tip points left on the screen, whatever the layout direction, so callers
// work the direction out first: rows pass rtl, the back button passes its opposite. In a box of 20
// the arms reach 5.6 up and down and 3.36 to either side of the centre.
void paintChevron(QPainter &p, const QRectF &r, const QColor &color, bool pointsStart)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const double cx = r.center().x(), cy = r.center().y(), h = r.height() * 0.28;
    const double dx = pointsStart ? h * 0.6 : -h * 0.6;
    QPainterPath path;
    path.moveTo(cx + dx, cy - h);
    path.lineTo(cx - dx, cy);
    path.lineTo(cx + dx, cy + h);
    p.drawPath(path);
    p.restore();
}

// A rounded card holding rows, with hairlines between them.
class SettingsCard : public QWidget {
public:
    explicit SettingsCard(QWidget *parent = nullptr)
        : QWidget(parent)
        , m_rows(new QVBoxLayout(this))
    {
        m_rows->setContentsMargins(0, 0, 0, 0);
        m_rows->setSpacing(0);
    }
    void add(QWidget *row) { m_rows->addWidget(row); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const ThemePalette t = ThemePalette::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        QColor fill = t.card;
        // The fill is partly transparent, so the page picture shows through the card, less on the
        // white theme than on the others.
        fill.setAlphaF(t.theme == AppTheme::white ? 0.92 : 0.72);
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(rect()), 12, 12);
        p.setPen(QPen(t.divider, 1));
        // Counting starts at 1 because a line marks the top edge of a row that has another above
        // it; a hidden row gets none. The lines are painted on the card, under the rows, so a row
        // must leave that edge unpainted, as SettingsRow does by insetting its hover fill by 2.
        for (int i = 1; i < m_rows->count(); ++i) {
            const QWidget *row = m_rows->itemAt(i)->widget();
            if (row && row->isVisible())
                p.drawLine(QPointF(16, row->y() + 0.5), QPointF(width() - 16, row->y() + 0.5));
        }
    }

private:
    QVBoxLayout *m_rows;
};

// A tappable row: icon, translated title, optional value, chevron.
class SettingsRow : public QAbstractButton {
public:
    SettingsRow(const QString &name, RowIcon icon, const QString &title, QWidget *parent = nullptr)
        : QAbstractButton(parent)
        , m_icon(icon)
    {
        setObjectName(name);
        setFixedHeight(kRowHeight);
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
        setText(tr_(title));
    }
    void setValue(const QString &value)
    {
        // _refresh writes the values again on each notification, so an unchanged one is dropped
        // here without a repaint.
        if (value == m_value)
            return;
        m_value = value;
        update();
    }
    QString value() const { return m_value; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const ThemePalette t = ThemePalette::of(this);
        QPainter p(this);
        if (isDown() || underMouse()) {
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(isDown() ? t.rowPressed : t.rowHover);
            p.drawRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), 10, 10);
        }
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // Positions are worked out for left to right and flipped about the row's middle when
        // needed: in a row 400 wide the icon at 16 to 38 moves to 362 to 384.
        auto mirrored = [&](QRectF r) { return rtl ? QRectF(width() - r.right(), r.y(), r.width(), r.height()) : r; };
        paintRowIcon(p, mirrored(QRectF(16, (height() - 22) / 2.0, 22, 22)), m_icon, t.primaryText);
        paintChevron(p, mirrored(QRectF(width() - 36, (height() - 20) / 2.0, 20, 20)), t.iconSecondary, rtl);
        QFont body = pixelFont(t.bodyFont(), 16);
        p.setFont(body);
        const QFontMetrics fm(body);
        // The title takes its own width up to a cap. In a row 400 wide the cap is 290 / 2 + 40 =
        // 185; the value then starts at 251 and gets 105, ending 8 before the chevron's box.
        const int titleWidth = std::min(fm.horizontalAdvance(text()), (width() - 110) / 2 + 40);
        p.setPen(t.primaryText);
        p.drawText(mirrored(QRectF(50, 0, titleWidth + 2, height())), Qt::AlignVCenter | Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft),
                   fm.elidedText(text(), Qt::ElideRight, titleWidth + 2));
        if (!m_value.isEmpty()) {
            QFont small = pixelFont(body, 14);
            p.setFont(small);
            p.setPen(t.secondaryText);
            const QRectF area = mirrored(QRectF(50 + titleWidth + 16, 0, width() - 44 - (50 + titleWidth + 16), height()));
            p.drawText(area, Qt::AlignVCenter | Qt::AlignAbsolute | (rtl ? Qt::AlignLeft : Qt::AlignRight),
                       QFontMetrics(small).elidedText(m_value, Qt::ElideRight, int(area.width())));
        }
    }

private:
    RowIcon m_icon;
    QString m_value;
};

// A row of information: translated label at the start, the value as given at the end.
class InfoRow : public QWidget {
public:
    InfoRow(const QString &name, const QString &label, QWidget *parent = nullptr)
        : QWidget(parent)
        , m_label(tr_(label))
    {
        setObjectName(name);
        setFixedHeight(kRowHeight);
    }
    // Without a colour the value goes back to the secondary text colour, so a colour from an
    // earlier call does not linger. The tooltip carries the whole value because paintEvent may cut
    // it short.
    void setValue(const QString &value, std::optional<QColor> color = std::nullopt)
    {
        m_value = value;
        m_color = color;
        setToolTip(value);
        update();
    }
    QString value() const { return m_value; }
    // A switch look at the end in place of a value; it takes no input.
    void setSwitch(std::optional<bool> on)
    {
        m_switch = on;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const ThemePalette t = ThemePalette::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        auto mirrored = [&](QRectF r) { return rtl ? QRectF(width() - r.right(), r.y(), r.width(), r.height()) : r; };
        QFont body = pixelFont(t.bodyFont(), 16);
        const QFontMetrics fm(body);
        const int labelWidth = std::min(fm.horizontalAdvance(m_label) + 2, width() / 2);
        p.setFont(body);
        p.setPen(t.primaryText);
        p.drawText(mirrored(QRectF(16, 0, labelWidth, height())), Qt::AlignVCenter | Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft),
                   fm.elidedText(m_label, Qt::ElideRight, labelWidth));
        if (m_switch) {
            const QRectF track = mirrored(QRectF(width() - 16 - 46, (height() - 26) / 2.0, 46, 26));
            p.setPen(Qt::NoPen);
            QColor off = t.iconDisabled;
            p.setBrush(*m_switch ? t.accent : off);
            p.drawRoundedRect(track, 13, 13);
            p.setBrush(*m_switch ? QColor(Qt::white) : t.surface);
            // knobEnd stands for the right end of the track. Switched on, the knob is right in a
            // left-to-right layout and left in a right-to-left one, as true != true gives false;
            // off is the reverse. Its centre lies 13 from the end and its radius is 10, which
            // leaves a rim of 3.
            const bool knobEnd = *m_switch != rtl;
            p.drawEllipse(QPointF(knobEnd ? track.right() - 13 : track.left() + 13, track.center().y()), 10, 10);
            return;
        }
        QFont small = pixelFont(body, 14);
        p.setFont(small);
        p.setPen(m_color.value_or(t.secondaryText));
        const QRectF area = mirrored(QRectF(16 + labelWidth + 16, 0, width() - 32 - labelWidth - 16, height()));
        p.drawText(area, Qt::AlignVCenter | Qt::AlignAbsolute | (rtl ? Qt::AlignLeft : Qt::AlignRight),
                   QFontMetrics(small).elidedText(m_value, Qt::ElideRight, int(area.width())));
    }

private:
    QString m_label;
    QString m_value;
    std::optional<QColor> m_color;
    // Empty means the row shows m_value; with true or false the switch is drawn in its place and
    // m_value is not painted.
    std::optional<bool> m_switch;
};

// The header's back button: a chevron pointing to the start.
class BackButton : public QAbstractButton {
public:
    explicit BackButton(QWidget *parent = nullptr)
        : QAbstractButton(parent)
    {
        setObjectName(QStringLiteral("dac-settings-back"));
        setFixedSize(40, 40);
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const ThemePalette t = ThemePalette::of(this);
        QPainter p(this);
        if (underMouse() || isDown()) {
            p.setRenderHint(QPainter::Antialiasing);
            FocusFrame::paintDisc(p, this, isDown() ? t.rowPressed : t.rowHover);
        }
        paintChevron(p, QRectF(10, 10, 20, 20), t.primaryText, layoutDirection() != Qt::RightToLeft);
    }
};

// The clear button at the end of the rename field.
class ClearButton : public QAbstractButton {
public:
    explicit ClearButton(QWidget *parent = nullptr)
        : QAbstractButton(parent)
    {
        setObjectName(QStringLiteral("dac-rename-clear"));
        setFixedSize(28, 28);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const ThemePalette t = ThemePalette::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(t.iconDisabled);
        p.drawEllipse(QRectF(5, 5, 18, 18));
        p.setPen(QPen(t.card, 1.8, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(10.5, 10.5), QPointF(17.5, 17.5));
        p.drawLine(QPointF(17.5, 10.5), QPointF(10.5, 17.5));
    }
};

// The small progress ring below the main page's cards while the settings load.
class LoadingRing : public QWidget {
public:
    explicit LoadingRing(QWidget *parent = nullptr)
        : QWidget(parent)
        , m_timer(new QTimer(this))
    {
        setFixedSize(28, 28);
        m_timer->setInterval(16);
        connect(m_timer, &QTimer::timeout, this, [this] {
            // Eight degrees per tick of 16 ms make a full turn in 45 ticks, about 0.72 seconds.
            m_angle = (m_angle + 8) % 360;
            update();
        });
    }

protected:
    // The timer runs only while the ring is shown, so _refresh starts and stops it simply through
    // setVisible.
    void showEvent(QShowEvent *) override { m_timer->start(); }
    void hideEvent(QHideEvent *) override { m_timer->stop(); }
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(ThemePalette::of(this).accent, 2.5, Qt::SolidLine, Qt::RoundCap));
        p.drawArc(QRectF(rect()).adjusted(3, 3, -3, -3), -m_angle * 16, 270 * 16);
    }

private:
    QTimer *m_timer;
    int m_angle = 0;
};

// Joins address, port and serial number with colons into the text that open() stores in the
// route's settings. A device without a serial still gives a key, which then ends in the colon.
QString pageKeyFor(const ServiceInfo &device)
{
    return device.address + u':' + QString::number(device.port) + u':' + device.trimmedSn().value_or(QString());
}

} // namespace

// ---- Rename sheet.

DacRenameSheet::DacRenameSheet(QPointer<DacSettingsProvider> provider, const QString &initialName,
                               std::function<void(const QString &)> onError, std::function<void()> onSaved, QWidget *parent)
    : QWidget(parent)
    , m_provider(std::move(provider))
    , m_onError(std::move(onError))
    , m_onSaved(std::move(onSaved))
    , m_field(new QLineEdit(this))
    , m_clear(new ClearButton(m_field))
    , m_back(new AppButton(S::of(this).lyricsBackToModify(), AppButton::Kind::secondary, this))
    , m_save(new AppButton(tr_(QStringLiteral("保存")), AppButton::Kind::primary, this))
{
    setObjectName(QStringLiteral("dac-rename-sheet"));
    const ThemePalette t = ThemePalette::of(parent ? parent : this);
    auto *column = new QVBoxLayout(this);
    // Room for the on-screen keyboard, which the desktop does not have, plus the sheet's margin.
    column->setContentsMargins(20, 8, 20, 42);
    column->setSpacing(16);
    auto *title = new QLabel(S::of(this).dialogTitleRenameDevice(), this);
    title->setObjectName(QStringLiteral("dac-rename-title"));
    title->setTextFormat(Qt::PlainText);
    title->setAlignment(Qt::AlignCenter);
    QFont titleFont = t.titleFont();
    title->setFont(titleFont);
    column->addWidget(title);

    m_field->setObjectName(QStringLiteral("dac-rename-field"));
    m_field->setText(initialName);
    m_field->setMinimumHeight(44);
    // The right margin keeps typed text off the clear button: its disc lies between 13 and 31
    // pixels from the field's right end, and the text stops at 32.
    m_field->setTextMargins(8, 0, 32, 0);
    column->addWidget(m_field);
    m_back->setObjectName(QStringLiteral("dac-rename-back"));
    m_save->setObjectName(QStringLiteral("dac-rename-save"));
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    buttons->addWidget(m_back, 1);
    buttons->addWidget(m_save, 1);
    column->addLayout(buttons);

    connect(m_clear, &QAbstractButton::clicked, this, [this] {
        m_field->clear();
        m_field->setFocus();
    });
    connect(m_field, &QLineEdit::textChanged, this, &DacRenameSheet::_refresh);
    connect(m_field, &QLineEdit::returnPressed, this, [this] {
        if (m_save->isEnabled())
            runDetached(_save(), QStringLiteral("DAC rename save"));
    });
    connect(m_back, &QAbstractButton::clicked, this, &DacRenameSheet::_close);
    connect(m_save, &QAbstractButton::clicked, this, [this] { runDetached(_save(), QStringLiteral("DAC rename save")); });
    if (m_provider)
        connect(m_provider, &DacSettingsProvider::changed, this, &DacRenameSheet::_refresh);
    // The name was put into the field before textChanged was connected, so the clear button and
    // the save text need this first call.
    _refresh();
}

void DacRenameSheet::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Placed by hand because the button is a child of the field and in no layout; the field's size
    // is settled only once the sheet is shown.
    m_clear->move(m_field->width() - m_clear->width() - 8, (m_field->height() - m_clear->height()) / 2);
    // Focus is asked for one event loop turn after the show, with the field as context so that the
    // call is dropped if the sheet is gone by then. end(false) puts the cursor behind the name
    // without selecting it.
    QTimer::singleShot(0, m_field, [field = m_field] {
        field->setFocus(Qt::OtherFocusReason);
        field->end(false);
    });
}

void DacRenameSheet::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        _close();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Runs after an edit and after a provider change. The provider's isSavingName alone decides the
// save button's text and state, and a sheet whose provider is gone counts as not saving.
void DacRenameSheet::_refresh()
{
    m_clear->setVisible(!m_field->text().isEmpty());
    m_clear->move(m_field->width() - m_clear->width() - 8, (m_field->height() - m_clear->height()) / 2);
    const bool saving = m_provider && m_provider->state().isSavingName;
    m_save->setText(tr_(saving ? QStringLiteral("保存中") : QStringLiteral("保存")));
    m_save->setEnabled(!saving);
}

// Pops the navigator only while this sheet, or a page that contains it, is the top route. With
// anything else on top nothing happens, so a second call after the sheet was popped does not take
// away the page underneath.
void DacRenameSheet::_close()
{
    Navigator *navigator = Navigator::of(this);
    Route *top = navigator ? navigator->currentRoute() : nullptr;
    if (top && top->page() && (top->page() == this || top->page()->isAncestorOf(this)))
        navigator->pop();
}

QCoro::Task<> DacRenameSheet::_save()
{
    // Both pointers are local copies: after the co_await the sheet may be deleted, and then its
    // members can no longer be read.
    QPointer<DacRenameSheet> self(this);
    QPointer<DacSettingsProvider> provider = m_provider;
    if (!provider || provider->state().isSavingName)
        co_return;
    const QString text = m_field->text();
    const bool ok = co_await provider->rename(text);
    if (!self)
        co_return;
    if (ok) {
        // The callback is copied before _close, because popping the route may delete the sheet and
        // m_onSaved with it.
        auto onSaved = m_onSaved;
        _close();
        if (onSaved)
            onSaved();
        co_return;
    }
    // The reason comes from the provider's state; if the provider is gone, or the message is empty
    // or blank, the fixed text for a failed save is shown.
    const std::optional<QString> error = provider ? provider->state().errorMessage : std::nullopt;
    if (m_onError)
        m_onError(error && !error->trimmed().isEmpty() ? *error : QStringLiteral("保存失败"));
}

// ---- Screen.

void DacSettingsScreen::registerInDeviceTab()
{
    // Puts a function into the device screens' hook, through which this page can be opened with a
    // context, a device and a callback. It has to run before the hook is first used to reach this
    // screen.
    DeviceScreenHooks::openDacSettings() = [](QWidget *context, const ServiceInfo &device, std::function<void()> onClosed) {
        DacSettingsScreen::open(context, device, std::move(onClosed));
    };
}

RouteFuture DacSettingsScreen::open(QWidget *context, const ServiceInfo &entry, std::function<void()> onClosed,
                                    DacNetRemoteSettingsService service)
{
    const RouteFuture closed = AppNavigator::push(
        context,
        [entry, service]() -> QWidget * {
            auto *page = new DacSettingsScreen(entry, {}, service);
            // Set after construction because the function needs the page's own pointer. The page
            // owns the function it is captured in. With no navigator above the page, going back
            // from the main page does nothing.
            page->m_onBack = [page] {
                if (Navigator *navigator = Navigator::of(page))
                    navigator->maybePop();
            };
            return page;
        },
        AppPushOptions()
            .withRootNavigator(true)
            .withBottomBarBehavior(BottomBarBehavior::hideOnScroll)
            .withSettings({QString::fromLatin1(kRouteName), pageKeyFor(entry)}));
    if (onClosed)
        closed.then(context, [onClosed = std::move(onClosed)](const QVariant &) { onClosed(); });
    return closed;
}

DacSettingsScreen::DacSettingsScreen(ServiceInfo entry, std::function<void()> onBack, DacNetRemoteSettingsService service,
                                     QWidget *parent)
    : QWidget(parent)
    , m_entry(std::move(entry))
    , m_onBack(std::move(onBack))
    , m_settings(new DacSettingsProvider(std::move(service), this))
    , m_back(new BackButton(this))
    , m_title(new QLabel(this))
    , m_stack(new QStackedWidget(this))
    , m_loading(nullptr)
{
    setObjectName(QStringLiteral("dacSettingsScreen"));
    setFocusPolicy(Qt::StrongFocus);
    m_title->setObjectName(QStringLiteral("dac-settings-title"));
    m_title->setTextFormat(Qt::PlainText);
    m_title->setAlignment(Qt::AlignCenter);

    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *column = new QWidget(this);
    column->setMaximumWidth(kMaxColumnWidth);
    // The column sits centred; the background stays full-bleed.
    outer->addStretch(0);
    outer->addWidget(column, 1);
    outer->addStretch(0);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(8, 8, 8, 0);
    layout->setSpacing(8);
    auto *header = new QGridLayout;
    header->setContentsMargins(0, 0, 0, 0);
    // Title and back button share one grid cell, so the title is centred on the whole column and
    // not on the space beside the button. Its margins of 48 on both sides keep it off the button,
    // which is 40 wide.
    header->addWidget(m_title, 0, 0, Qt::AlignCenter);
    header->addWidget(m_back, 0, 0, Qt::AlignLeading | Qt::AlignVCenter);
    header->setColumnMinimumWidth(0, 40);
    m_title->setContentsMargins(48, 0, 48, 0);
    layout->addLayout(header);
    layout->addWidget(m_stack, 1);

    // showPage uses int(page) as the stack index, so the pages must be added in the order of the
    // Page values. All four must exist before the first _refresh, which uses their rows without
    // testing for null.
    m_stack->addWidget(_scrolled(_buildMain()));
    m_stack->addWidget(_scrolled(_buildBluetooth()));
    m_stack->addWidget(_scrolled(_buildNetwork()));
    m_stack->addWidget(_scrolled(_buildInfo()));

    connect(m_back, &QAbstractButton::clicked, this, &DacSettingsScreen::goBack);
    connect(m_settings, &DacSettingsProvider::changed, this, &DacSettingsScreen::_refresh);
    runDetached(m_settings->load(m_entry), QStringLiteral("DAC settings load"));
    _refresh();
    // The lookups in AppScope start from this widget, and open() builds it without a parent, so
    // they wait one event loop turn until the page has its place in the widget tree.
    QTimer::singleShot(0, this, &DacSettingsScreen::_firstShown);
}

DacSettingsScreen::~DacSettingsScreen()
{
    m_closed = true;
}

void DacSettingsScreen::_firstShown()
{
    m_dac = AppScope::find<DacDeviceProvider>(this);
    if (m_dac)
        connect(m_dac, &DacDeviceProvider::changed, this, &DacSettingsScreen::_refresh);
    if (auto *theme = AppScope::find<ThemeProvider>(this))
        connect(theme, &ThemeProvider::changed, this, [this] {
            _refresh();
            update();
        });
    // Without focus the screen would not get the Escape and Back keys it handles in keyPressEvent.
    setFocus(Qt::OtherFocusReason);
    _refresh();
}

QWidget *DacSettingsScreen::_scrolled(QWidget *content)
{
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setAttribute(Qt::WA_TranslucentBackground);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setWidget(content);
    // Set after setWidget, which turns it on: the page's background shows through.
    content->setAutoFillBackground(false);
    // The last control scrolls above the shell's bottom chrome.
    if (QLayout *layout = content->layout()) {
        const int base = layout->contentsMargins().bottom();
        // The new margin is reckoned from the page's own base, not from the current margin, so
        // repeated calls do not add up: with a base of 24, an inset of 80 gives 104 and a later 0
        // gives 24 again.
        BottomChromeScope::followContentBottomInset(scroll, [layout, base](int inset) {
            const QMargins m = layout->contentsMargins();
            layout->setContentsMargins(m.left(), m.top(), m.right(), base + inset);
        });
    }
    return scroll;
}

// The object names are the link to _refresh and rowValue, which look rows up by them. The order of
// the rows here is free; it need not match the order of the pages in the stack.
QWidget *DacSettingsScreen::_buildMain()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("dac-settings-main"));
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(8, 8, 8, 24);
    layout->setSpacing(16);
    auto *first = new SettingsCard(page);
    auto *rename = new SettingsRow(QStringLiteral("dac-row-rename"), RowIcon::rename, QStringLiteral("重命名"), first);
    first->add(rename);
    auto *second = new SettingsCard(page);
    auto *network = new SettingsRow(QStringLiteral("dac-row-network"), RowIcon::network, QStringLiteral("网络状态"), second);
    auto *bluetooth = new SettingsRow(QStringLiteral("dac-row-bluetooth"), RowIcon::bluetooth, QStringLiteral("蓝牙"), second);
    auto *info = new SettingsRow(QStringLiteral("dac-row-info"), RowIcon::info, QStringLiteral("设备信息"), second);
    second->add(network);
    second->add(bluetooth);
    second->add(info);
    layout->addWidget(first);
    layout->addWidget(second);
    m_loading = new LoadingRing(page);
    m_loading->setObjectName(QStringLiteral("dac-settings-loading"));
    layout->addWidget(m_loading, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    connect(rename, &QAbstractButton::clicked, this, [this] { runDetached(_showRenameSheet(), QStringLiteral("DAC rename sheet")); });
    connect(network, &QAbstractButton::clicked, this, [this] { showPage(Page::network); });
    connect(bluetooth, &QAbstractButton::clicked, this, [this] { showPage(Page::bluetooth); });
    connect(info, &QAbstractButton::clicked, this, [this] { showPage(Page::info); });
    return page;
}

QWidget *DacSettingsScreen::_buildNetwork()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("dac-settings-network"));
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(8, 8, 8, 24);
    auto *card = new SettingsCard(page);
    card->add(new InfoRow(QStringLiteral("dac-info-network-type"), QStringLiteral("网络连接"), card));
    card->add(new InfoRow(QStringLiteral("dac-info-ssid"), QStringLiteral("网络名称"), card));
    card->add(new InfoRow(QStringLiteral("dac-info-ip"), QStringLiteral("IP"), card));
    card->add(new InfoRow(QStringLiteral("dac-info-mac"), QStringLiteral("MAC地址"), card));
    card->add(new InfoRow(QStringLiteral("dac-info-signal"), QStringLiteral("信号强度"), card));
    layout->addWidget(card);
    layout->addStretch(1);
    return page;
}

QWidget *DacSettingsScreen::_buildBluetooth()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("dac-settings-bluetooth"));
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(8, 8, 8, 24);
    layout->setSpacing(16);
    auto *first = new SettingsCard(page);
    auto *toggle = new InfoRow(QStringLiteral("dac-info-bluetooth-switch"), S::of(this).audioPortBluetoothShort(), first);
    first->add(toggle);
    auto *second = new SettingsCard(page);
    second->add(new InfoRow(QStringLiteral("dac-info-bluetooth-name"), QStringLiteral("蓝牙名称"), second));
    second->add(new InfoRow(QStringLiteral("dac-info-bluetooth-status"), QStringLiteral("连接状态"), second));
    layout->addWidget(first);
    layout->addWidget(second);
    layout->addStretch(1);
    return page;
}

QWidget *DacSettingsScreen::_buildInfo()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("dac-settings-info"));
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(8, 8, 8, 24);
    layout->setSpacing(24);
    auto *card = new SettingsCard(page);
    card->add(new InfoRow(QStringLiteral("dac-info-firmware"), QStringLiteral("固件版本"), card));
    card->add(new InfoRow(QStringLiteral("dac-info-model"), QStringLiteral("设备型号"), card));
    layout->addWidget(card);
    auto *check = new AppButton(QStringLiteral("检查更新"), AppButton::Kind::primary, page);
    check->setObjectName(QStringLiteral("dac-firmware-check"));
    check->setMinimumHeight(48);
    // Kept so that _refresh can disable the button and change its text while a check runs, which
    // bars a second click meanwhile.
    m_checkButton = check;
    layout->addWidget(check);
    layout->addStretch(1);
    connect(check, &QAbstractButton::clicked, this,
            [this] { runDetached(_handleFirmwareUpdateCheck(), QStringLiteral("DAC firmware check")); });
    return page;
}

// Three answers: true or false from the live link, or no value when that link is absent or belongs
// to another device. On no value _refresh falls back to the status texts in the loaded settings.
std::optional<bool> DacSettingsScreen::_bluetoothConnected() const
{
    if (m_dac && m_dac->isConnectedTo(m_entry))
        return m_dac->bluetoothConnected();
    return std::nullopt;
}

QString DacSettingsScreen::_firmwareVersion() const
{
    // The live identity counts only if it comes from this very device; another connected DAC must
    // not lend its version to this page. A missing or blank one falls back to the loaded state: a
    // version of two spaces trims to nothing and is passed over.
    if (m_dac && m_dac->isConnectedTo(m_entry) && m_dac->playback().identity
        && !m_dac->playback().identity->firmwareVersion.trimmed().isEmpty())
        return m_dac->playback().identity->firmwareVersion;
    return m_settings->state().firmwareVersion;
}

QString DacSettingsScreen::_modelName() const
{
    if (m_dac && m_dac->isConnectedTo(m_entry) && m_dac->playback().identity
        && !m_dac->playback().identity->modelName.trimmed().isEmpty())
        return m_dac->playback().identity->modelName;
    return m_settings->state().modelName;
}

QString DacSettingsScreen::title() const
{
    switch (m_page) {
    case Page::main: return m_settings->state().deviceName;
    case Page::bluetooth: return S::of(this).audioPortBluetoothShort();
    case Page::network: return tr_(QStringLiteral("网络状态"));
    case Page::info: return S::of(this).deviceInfoTitle();
    }
    return QString();
}

QString DacSettingsScreen::rowValue(const QString &name) const
{
    // The row classes have no Q_OBJECT of their own, so findChild matches the name and the Qt
    // base: a button for SettingsRow, any widget for InfoRow. The button is therefore asked for
    // first, and a row's name must be used once in the screen. A name that is not found gives an
    // empty string.
    if (auto *row = findChild<SettingsRow *>(name))
        return row->value();
    if (auto *row = findChild<InfoRow *>(name))
        return row->value();
    return QString();
}

void DacSettingsScreen::_refresh()
{
    const DacSettingsState &s = m_settings->state();
    const ThemePalette t = ThemePalette::of(this);
    QFont titleFont = pixelFont(t.titleFont(), 18, QFont::DemiBold);
    m_title->setFont(titleFont);
    setTextColour(m_title, t.primaryText);
    const QString titleText = title();
    // 120 pixels are left for the back button and the margins, and the text keeps at least 80 in a
    // narrow window: a width of 500 gives the title 380. The tooltip holds the full title.
    m_title->setText(m_title->fontMetrics().elidedText(titleText, Qt::ElideRight, std::max(80, width() - 120)));
    m_title->setToolTip(titleText);

    const std::optional<bool> linked = _bluetoothConnected();
    const QString linkText = linked ? tr_(*linked ? QStringLiteral("已连接") : QStringLiteral("未连接")) : QString();
    if (auto *row = findChild<SettingsRow *>(QStringLiteral("dac-row-bluetooth")))
        row->setValue(linked ? linkText : tr_(s.bluetoothStatus));
    const QString firmware = _firmwareVersion();
    // Only the unknown placeholder is translated; a real version is shown as reported, even if its
    // text matches a phrase in the translations. The network name, the addresses and the model
    // below follow the same rule.
    const QString firmwareText = firmware == DacSettingsState::kUnknown ? tr_(firmware) : firmware;
    if (auto *row = findChild<SettingsRow *>(QStringLiteral("dac-row-info")))
        row->setValue(firmwareText);
    // The result is used without a null test, so the names asked for below must belong to rows
    // built in the constructor; renaming one there means renaming it here.
    auto info = [this](const char *name) { return findChild<InfoRow *>(QString::fromLatin1(name)); };
    info("dac-info-network-type")->setValue(tr_(s.networkType));
    info("dac-info-ssid")->setValue(s.ssid == DacSettingsState::kUnknown ? tr_(s.ssid) : s.ssid);
    info("dac-info-ip")->setValue(s.ipAddress == DacSettingsState::kUnknown ? tr_(s.ipAddress) : s.ipAddress);
    info("dac-info-mac")->setValue(s.macAddress == DacSettingsState::kUnknown ? tr_(s.macAddress) : s.macAddress);
    const bool unknownSignal = s.signalStrength == DacSettingsState::kUnknown;
    // A known strength is painted green, with the tone chosen by theme; an unknown one passes no
    // colour and so drops back to the secondary text colour.
    info("dac-info-signal")->setValue(tr_(s.signalStrength),
                                      unknownSignal ? std::nullopt
                                                    : std::optional<QColor>(t.theme == AppTheme::white ? t.signalGood : kSignalGreen));
    info("dac-info-bluetooth-switch")->setSwitch(s.bluetoothEnabled);
    info("dac-info-bluetooth-name")->setValue(s.bluetoothName == DacSettingsState::kUnknown ? tr_(s.bluetoothName) : s.bluetoothName);
    info("dac-info-bluetooth-status")->setValue(linked ? linkText : tr_(s.bluetoothConnectionStatus));
    info("dac-info-firmware")->setValue(firmwareText);
    const QString model = _modelName();
    info("dac-info-model")->setValue(model == DacSettingsState::kUnknown ? tr_(model) : model);
    if (m_checkButton) {
        const bool checking = m_settings->isCheckingFirmware();
        m_checkButton->setText(tr_(checking ? QStringLiteral("检查中") : QStringLiteral("检查更新")));
        m_checkButton->setEnabled(!checking);
    }
    if (m_loading)
        m_loading->setVisible(s.isLoading);
}

void DacSettingsScreen::showPage(Page page)
{
    if (page == m_page)
        return;
    // A short cross-fade: the page that goes is laid over the new one and fades out.
    QWidget *current = m_stack->currentWidget();
    if (current && current->isVisible() && isVisible()) {
        auto *shot = new QLabel(m_stack);
        shot->setObjectName(QStringLiteral("dac-settings-fade"));
        shot->setAttribute(Qt::WA_TransparentForMouseEvents);
        // The picture is taken before the index changes, since the stack hides the old page then.
        // It is a loose child of the stack, not one of its pages, and lets mouse input through, so
        // the new page can be used during the fade.
        shot->setPixmap(current->grab());
        shot->setGeometry(current->geometry());
        auto *effect = new QGraphicsOpacityEffect(shot);
        shot->setGraphicsEffect(effect);
        auto *fade = new QPropertyAnimation(effect, "opacity", shot);
        fade->setDuration(kFadeMs);
        fade->setStartValue(1.0);
        fade->setEndValue(0.0);
        // Effect and animation are children of the picture, so deleting it when the fade ends
        // clears all three. deleteLater is needed because the signal comes from one of those
        // children.
        connect(fade, &QPropertyAnimation::finished, shot, &QObject::deleteLater);
        m_stack->setCurrentIndex(int(page));
        shot->show();
        shot->raise();
        fade->start();
    } else {
        m_stack->setCurrentIndex(int(page));
    }
    // Set before _refresh, because title() chooses by m_page.
    m_page = page;
    _refresh();
}

// Steps back one level: a sub-page returns to the main page, and the main page calls m_onBack if
// there is one. The back button, Escape and the Back key all end up here.
void DacSettingsScreen::goBack()
{
    if (m_page != Page::main) {
        showPage(Page::main);
        return;
    }
    if (m_onBack)
        m_onBack();
}

void DacSettingsScreen::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) {
        goBack();
        return;
    }
    QWidget::keyPressEvent(event);
}

void DacSettingsScreen::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const ThemePalette p = ThemePalette::of(this);
    // The colour goes down first and the theme's picture over it. Scroll areas and pages are set
    // not to fill their own background, so both show behind the cards.
    painter.fillRect(rect(), p.pageBackground);
    AppAssets::paintCovering(painter, ThemeProvider::pageBackgroundPictureFor(p.theme), size(), devicePixelRatioF());
}

// With localizeMessage false the text is shown as passed, for callers that have already translated
// it. With nextFrame the message waits one event loop turn; the timer has the screen as its
// context, so the message is dropped if the screen is deleted first.
void DacSettingsScreen::_showMessage(const QString &text, bool localizeMessage, bool nextFrame)
{
    auto show = [this, text, localizeMessage] {
        if (m_closed)
            return;
        // SnackBar keeps one bar at a time.
        SnackBar::show(this, localizeMessage ? tr_(text) : text, QString(), {}, kMessageMs);
    };
    if (nextFrame)
        QTimer::singleShot(0, this, show);
    else
        show();
}

QCoro::Task<> DacSettingsScreen::_handleFirmwareUpdateCheck()
{
    QPointer<DacSettingsScreen> self(this);
    QPointer<DacSettingsProvider> settings = m_settings;
    const std::optional<DacFirmwareUpdateInfo> result = co_await settings->checkFirmwareUpdate();
    if (!self)
        co_return;
    // No value means there is no outcome to judge, and the provider's error text is shown if there
    // is one. A value carries the outcome, including a check that the result itself marks as
    // failed.
    if (!result) {
        const std::optional<QString> error = m_settings->state().errorMessage;
        // The error is translated here, hence false, so that it is not looked up twice.
        if (error && !error->trimmed().isEmpty())
            _showMessage(tr_(*error), false);
        else
            _showMessage(QStringLiteral("设备固件更新接口不可用"));
        co_return;
    }
    switch (result->state) {
    case DacFirmwareUpdateState::updateAvailable: co_await _showFirmwareUpdateDialog(*result); break;
    case DacFirmwareUpdateState::upToDate: _showMessage(QStringLiteral("当前已是最新固件")); break;
    case DacFirmwareUpdateState::checkFailed: _showMessage(QStringLiteral("设备固件检查失败")); break;
    default: _showMessage(QStringLiteral("设备未返回有效的固件检查结果")); break;
    }
}

// info is a copy held in the coroutine, so it stays valid across the waits. s is used only up to
// the first co_await; past that point the screen may be gone and self has to be tested first.
QCoro::Task<> DacSettingsScreen::_showFirmwareUpdateDialog(DacFirmwareUpdateInfo info)
{
    QPointer<DacSettingsScreen> self(this);
    const S &s = S::of(this);
    AppDialogSpec spec;
    spec.title = tr_(info.mandatory ? QStringLiteral("发现重要固件更新") : QStringLiteral("发现新固件"));
    QStringList parts;
    parts.append(s.version() + QStringLiteral(": ") + info.version.value_or(s.firmwareUpgradeVersionUnknown()));
    if (info.summary && !info.summary->trimmed().isEmpty())
        parts.append(*info.summary);
    parts.append(tr_(QStringLiteral("开始升级后设备将重启，请保持设备供电和网络连接。")));
    spec.message = parts.join(QStringLiteral("\n\n"));
    spec.actions = {{s.updateLater(), false, AppDialogAction::Kind::secondary}, {s.updateNow(), true, AppDialogAction::Kind::primary}};
    spec.settings = RouteSettings{QStringLiteral("/dac_firmware_update"), {}};
    const RouteFuture chosen = showAppDialog(this, spec);
    const QVariant answer = co_await chosen;
    // Closing the dialog any other way than Update is a no.
    if (!self || answer != QVariant(true))
        co_return;
    QPointer<DacSettingsProvider> settings = m_settings;
    const bool started = co_await settings->startFirmwareUpdate();
    if (!self)
        co_return;
    if (started) {
        _showMessage(QStringLiteral("设备已进入固件升级流程，即将重启"));
        co_return;
    }
    const std::optional<QString> error = m_settings->state().errorMessage;
    if (error && !error->trimmed().isEmpty())
        _showMessage(tr_(*error), false);
    else
        _showMessage(QStringLiteral("启动设备固件升级失败"));
}

QCoro::Task<> DacSettingsScreen::_showRenameSheet()
{
    QPointer<DacSettingsScreen> self(this);
    QPointer<DacSettingsProvider> settings = m_settings;
    // The name is read once, before the sheet opens, so a later change in the provider does not
    // overwrite what the user is typing.
    const QString name = m_settings->state().deviceName;
    // The sheet sits in a route of its own and may outlast the screen, so both callbacks go
    // through the QPointer.
    auto onError = [self](const QString &text) {
        if (self)
            self->_showMessage(text);
    };
    auto onSaved = [self] {
        if (self)
            self->_onRenamed();
    };
    const RouteFuture closed = showAppBottomSheet(this, [self, settings, name, onError, onSaved]() -> QWidget * {
        auto *sheet = new DacRenameSheet(settings, name, onError, onSaved);
        if (self)
            self->m_renameSheet = sheet;
        return sheet;
    });
    co_await closed;
}

void DacSettingsScreen::_onRenamed()
{
    _refresh();
    // The sheet has only just been told to close when this runs, so the message waits for the next
    // event loop turn, and so does the reload of the device list. The reload is skipped when no
    // DacDeviceProvider was found.
    _showMessage(QStringLiteral("保存成功"), true, true);
    QTimer::singleShot(0, this, [this] {
        if (m_dac)
            runDetached(m_dac->loadConfiguredDevices(), QStringLiteral("DAC list after rename"));
    });
}
