/*
 * Shows a player's details as a picture, a model and version row, badges and a column of cards,
 * and lets the user rename the player. onProviderChanged() reads the provider's snapshot, the text
 * helpers turn it into display strings, and the widgets keep those strings and paint from them. A
 * tap on the name card opens a dialog whose string result starts the _rename() coroutine. That
 * sends the name, polls the provider for an outcome and, on success, updates the snapshot, the
 * stored preferences and the older provider. Cards are addressed by position, so their creation
 * order is part of the contract.
 */
#include "screens/device_settings/device_info_screen.h"

#include "kit/navigation/route.h"
#include "screens/device_settings/device_info_pages_hooks.h"

#include "core/config/app_config.h"
#include "core/localization/hardcoded_ui_text.h"
#include "core/utils/device_model_image_resolver.h"
#include "core/utils/log_utils.h"
#include "core/utils/preferences_utils.h"
#include "core/utils/task_utils.h"
#include "generated/l10n/app_localizations.h"
#include "kit/navigation/app_scope.h"
#include "kit/navigation/navigator.h"
#include "screens/device/device_rename_dialog.h"
#include "kit/theme/theme_palette.h"
#include "kit/widgets/common/app_assets.h"
#include "kit/widgets/common/app_button.h"
#include "kit/widgets/common/app_dialog.h"
#include "kit/widgets/common/themed_label.h"
#include "kit/widgets/common/toast_utils.h"
#include "providers/device_provider.h"
#include "providers/device_settings_provider.h"
#include "providers/mdns_device_provider.h"

#include <QCoro/QCoroTimer>
#include <QtCore/QElapsedTimer>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QTextLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

namespace {

// With the default wait of 5000 ms this gives at most about 200 looks at the result.
constexpr int kRenamePollMs = 25;
constexpr int kToastMs = 2000;

// The placeholder is returned untranslated; the callers pass it through localizeHardcodedUiText()
// before it reaches the screen.
QString unknownLiteral()
{
    return QStringLiteral("未知");
}

// Text of a group field; the reader's Chinese placeholders are shown in the active language.
QString shown(const std::optional<QString> &text)
{
    // An absent value becomes an empty string here, not a placeholder, so callers that want a
    // fallback text must choose it themselves.
    return text ? localizeHardcodedUiText(*text) : QString();
}

QColor markTint(const ThemePalette &p)
{
    // The mark has to contrast with the card: black on the white theme, white on the others.
    return p.isWhite ? QColor(Qt::black) : QColor(Qt::white);
}

// At most two lines of text in width, the second cut with an ellipsis.
QStringList twoLines(const QString &text, const QFont &font, int width)
{
    QStringList out;
    const QStringList paragraphs = text.split(u'\n');
    const QFontMetrics fm(font);
    for (const QString &paragraph : paragraphs) {
        // Once two lines exist, later paragraphs are left out. The ellipsis below marks only text
        // cut from the paragraph that supplied the second line.
        if (out.size() == 2)
            break;
        QTextLayout layout(paragraph, font);
        layout.beginLayout();
        int start = 0;
        while (out.size() < 2) {
            QTextLine line = layout.createLine();
            // createLine() gives an invalid line when the paragraph is used up, which ends the
            // loop for a paragraph shorter than the lines still free.
            if (!line.isValid())
                break;
            line.setLineWidth(width);
            // Kept past the loop, because the ellipsis test needs the offset at which the last
            // line taken began.
            start = line.textStart();
            out.append(paragraph.mid(start, line.textLength()).trimmed());
        }
        layout.endLayout();
        // Text is left over when the last line ends before its paragraph does. With 30 characters
        // and a second line that starts at 12 and holds 10, 12 + 10 = 22 is below 30, so
        // everything from 12 on is elided into one line that replaces the wrapped one. Two short
        // paragraphs give start 0 and the full length, so neither is cut.
        if (out.size() == 2 && start + out.last().size() < paragraph.size())
            out.last() = fm.elidedText(paragraph.mid(start), Qt::ElideRight, width);
        if (paragraph.isEmpty() && out.size() < 2)
            out.append(QString());
    }
    if (out.isEmpty())
        out.append(QString());
    return out;
}

} // namespace

// ---- Pieces of the page.

class _ProductPicture : public QWidget {
public:
    explicit _ProductPicture(QWidget *parent)
        : QWidget(parent)
    {
        setFixedHeight(120);
    }
    void setPicture(const QString &asset)
    {
        // Provider notifications often bring the same model again; returning early saves a repaint
        // for those.
        if (asset == m_asset)
            return;
        m_asset = asset;
        update();
    }
    // The chosen picture when it can be drawn, else the generic one.
    QString shown() const
    {
        // Tries the same 200 x 80 picture and the same fallback as paintEvent(), so the name
        // reported matches what is drawn. The two must be changed together.
        if (!AppAssets::pixmap(m_asset, QSize(200, 80), 1.0).isNull())
            return m_asset;
        return DeviceModelImageResolver::kDefaultPicture;
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const qreal dpr = devicePixelRatioF();
        QPixmap pixmap = AppAssets::pixmap(m_asset, QSize(200, 80), dpr);
        if (pixmap.isNull())
            pixmap = AppAssets::pixmap(DeviceModelImageResolver::kDefaultPicture, QSize(200, 80), dpr);
        // Centres the picture in the row: at a width of 400 it starts at x = 100, and with the
        // fixed height of 120 at y = 20.
        const QRect box((width() - 200) / 2, (height() - 80) / 2, 200, 80);
        if (!pixmap.isNull())
            painter.drawPixmap(box, pixmap);
    }

private:
    QString m_asset;
};

// Two equal columns, each with a small label over a larger value. Text that does not fit is
// elided, so the fixed height is enough for any input.
class _ModelVersionRow : public QWidget {
public:
    explicit _ModelVersionRow(QWidget *parent)
        : QWidget(parent)
    {
        setFixedHeight(52);
    }
    void set(const QString &model, const QString &version)
    {
        m_model = model;
        m_version = version;
        update();
    }
    QString model() const { return m_model; }
    QString version() const { return m_version; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const ThemePalette p = ThemePalette::of(this);
        const S &s = S::of(this);
        QPainter painter(this);
        // Each column is 8 px narrower than its half, which keeps neighbouring texts apart. At a
        // width of 400 the columns start at 0 and 200 and are 192 wide.
        const int half = width() / 2;
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        auto column = [&](int x, const QString &label, const QString &value) {
            const QRect labelRect(x, 0, half - 8, 20);
            const QRect valueRect(x, 24, half - 8, 24);
            painter.setFont(infoPageFont(p, 13));
            painter.setPen(p.secondaryText);
            painter.drawText(labelRect, Qt::AlignHCenter | Qt::AlignVCenter,
                             painter.fontMetrics().elidedText(label, Qt::ElideRight, labelRect.width()));
            painter.setFont(infoPageFont(p, 16, QFont::Medium));
            painter.setPen(p.primaryText);
            painter.drawText(valueRect, Qt::AlignHCenter | Qt::AlignVCenter,
                             painter.fontMetrics().elidedText(value, Qt::ElideRight, valueRect.width()));
        };
        // The columns swap sides for right-to-left languages, so the model stays first in reading
        // order.
        column(rtl ? half : 0, s.deviceInfoModel(), m_model);
        column(rtl ? 0 : half, s.deviceInfoSoftwareVersion(), m_version);
    }

private:
    QString m_model;
    QString m_version;
};

// The two badges side by side: 60 x 40 and 60 x 60.
class _BadgeRow : public QWidget {
public:
    explicit _BadgeRow(QWidget *parent)
        : QWidget(parent)
    {
        setFixedHeight(64);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // The pair takes 60 + 24 + 60 = 144 px and is centred as one. At a width of 344 the badges
        // start at 100 and 184, since 84 is the first badge plus the gap. Tops of 12 and 2 put
        // both middles at y = 32, half of the fixed height.
        const int x = (width() - 60 - 24 - 60) / 2;
        device_info_art::paint(painter, QStringLiteral("assets/images/icon_devices_res.png"), QRectF(x, 12, 60, 40), QColor());
        device_info_art::paint(painter, QStringLiteral("assets/images/icon_device_mqa.png"), QRectF(x + 84, 2, 60, 60), QColor());
    }
};

// One centred line in the accent colour. The text is neither wrapped nor elided, so it should be
// short enough for the column.
class _AccentLine : public QWidget {
public:
    explicit _AccentLine(QWidget *parent)
        : QWidget(parent)
    {
        setFixedHeight(28);
    }
    void setText(const QString &text)
    {
        m_text = text;
        update();
    }
    QString text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const ThemePalette p = ThemePalette::of(this);
        QPainter painter(this);
        painter.setFont(infoPageFont(p, 14));
        painter.setPen(p.accent);
        painter.drawText(rect(), Qt::AlignCenter, m_text);
    }

private:
    QString m_text;
};

// ---- The card.

namespace {
constexpr int kCardPadding = 16;
constexpr int kLabelHeight = 18;
constexpr int kValueLineHeight = 22;
} // namespace

// The trailing picture's size is fixed here because the width left for the value, and with it the
// card's height, depends on it. The edit mark is only a drawing; whether the card reacts to a tap
// is set separately with setTappable().
_DeviceInfoCard::_DeviceInfoCard(const QString &label, const QString &trailingAsset, QSize trailingSize, bool editMark, QWidget *parent)
    : _TapArea(parent)
    , m_label(label)
    , m_trailing(trailingAsset)
    , m_trailingSize(trailingSize)
    , m_editMark(editMark)
{
    setAccessibleName(label);
    setWashRadius(12, 12);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Lets the layout ask heightForWidth(), since a narrower column can wrap the value onto a
    // second line and make the card taller.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// A new value may need one line where the old one took two, so the layout is told through
// updateGeometry() as well as the card being repainted. An unchanged value returns early and costs
// no new layout.
void _DeviceInfoCard::setValue(const QString &value)
{
    if (value == m_value)
        return;
    m_value = value;
    setAccessibleDescription(value);
    updateGeometry();
    update();
}

// The area for two value lines in left-to-right coordinates; paintEvent() mirrors it when needed.
// A 370 px card with a 24 px picture leaves 370 - 32 - 36 = 302 px, and one with a 64 px picture
// leaves 262. The floor of 40 keeps the wrapping width positive while the card is still very
// narrow.
QRect _DeviceInfoCard::valueRect(int width) const
{
    const int trailing = m_trailingSize.width() + 12;
    return QRect(kCardPadding, kCardPadding + kLabelHeight + 6, std::max(40, width - 2 * kCardPadding - trailing), 2 * kValueLineHeight);
}

int _DeviceInfoCard::heightForWidth(int width) const
{
    // Must use the same font size and width as paintEvent(), or the lines counted here would
    // differ from the lines drawn.
    const QStringList lines = twoLines(m_value, infoPageFont(ThemePalette::of(this), 16), valueRect(width).width());
    // One line gives 32 + 18 + 6 + 22 = 78 px, two give 100.
    return kCardPadding * 2 + kLabelHeight + 6 + int(lines.size()) * kValueLineHeight;
}

QSize _DeviceInfoCard::sizeHint() const
{
    // Before the first layout there may be no real width, so 370 stands in for it when the lines
    // are counted.
    return QSize(370, heightForWidth(width() > 0 ? width() : 370));
}

void _DeviceInfoCard::paintEvent(QPaintEvent *)
{
    const ThemePalette p = ThemePalette::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(p.card);
    painter.drawRoundedRect(QRectF(rect()), 12, 12);
    // Painted after the card's background and before the texts, so the wash tints the card without
    // covering what is written on it.
    paintWash(painter);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QRect value = valueRect(width());
    // right() is the last pixel inside the rectangle, hence the extra 1. In a 370 px card a box
    // from 16 with width 302 has right() = 317 and moves to 370 - 317 - 1 = 52, which leaves the
    // 16 px padding on the other side.
    auto mirrored = [&](const QRect &r) { return rtl ? QRect(width() - r.right() - 1, r.top(), r.width(), r.height()) : r; };

    painter.setFont(infoPageFont(p, 13));
    painter.setPen(p.secondaryText);
    const QRect labelRect = mirrored(QRect(kCardPadding, kCardPadding, value.width(), kLabelHeight));
    // The 20 px held back are the 6 px gap and the 14 px mark, so even an elided label leaves room
    // for the mark beside it.
    const QString label = painter.fontMetrics().elidedText(m_label, Qt::ElideRight, labelRect.width() - (m_editMark ? 20 : 0));
    painter.drawText(labelRect, Qt::AlignVCenter | Qt::AlignLeading, label);
    if (m_editMark) {
        // Measured with the label's font still set on the painter and on the elided text, so the
        // mark follows what is actually shown. It has to stay ahead of the switch to the value
        // font.
        const int advance = painter.fontMetrics().horizontalAdvance(label) + 6;
        const QRectF mark(rtl ? labelRect.right() - advance - 14 : labelRect.left() + advance, labelRect.top() + 2, 14, 14);
        device_info_art::paint(painter, QStringLiteral("assets/images/icon_devices_update.png"), mark, p.accent);
    }

    const QFont valueFont = infoPageFont(p, 16);
    painter.setFont(valueFont);
    painter.setPen(p.primaryText);
    const QStringList lines = twoLines(m_value, valueFont, value.width());
    for (int i = 0; i < lines.size(); ++i)
        painter.drawText(mirrored(QRect(value.left(), value.top() + i * kValueLineHeight, value.width(), kValueLineHeight)),
                         Qt::AlignVCenter | Qt::AlignLeading, lines[i]);

    // The trailing picture sits at the far end of the reading direction and is centred over the
    // whole height, so it moves down when the value takes a second line.
    const QRectF mark(rtl ? kCardPadding : width() - kCardPadding - m_trailingSize.width(),
                      (height() - m_trailingSize.height()) / 2.0, m_trailingSize.width(), m_trailingSize.height());
    device_info_art::paint(painter, m_trailing, mark, markTint(p));
}

// ---- The rename dialog.

namespace {

// Draws the field as an underlined line and lets Esc cancel from inside it.
class UnderlinedField : public QObject {
public:
    UnderlinedField(QLineEdit *field, std::function<void()> cancel)
        : QObject(field)
        , m_field(field)
        , m_cancel(std::move(cancel))
    {
        field->setFrame(false);
        field->installEventFilter(this);
        restyle();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The filter is installed on the field alone; anything else passes through untouched.
        if (watched != m_field)
            return false;
        // The colours and font come from the theme found through the field's place in the widget
        // tree, so they are read again when it is shown and when its palette changes.
        if (event->type() == QEvent::Show || event->type() == QEvent::PaletteChange)
            restyle();
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
            // The callback may close the dialog that holds the field, so no member is used after
            // it. Returning true keeps the key from also reaching the field.
            m_cancel();
            return true;
        }
        if (event->type() == QEvent::Paint) {
            // The field's own text first, then its underline: accent while focused.
            m_field->removeEventFilter(this);
            // The filter is taken off around this call, because sending the paint event to the
            // field would otherwise land here again without end. Returning true afterwards stops
            // the field from painting a second time over the underline.
            QCoreApplication::sendEvent(m_field, event);
            m_field->installEventFilter(this);
            const ThemePalette p = ThemePalette::of(m_field);
            QPainter painter(m_field);
            const int thickness = m_field->hasFocus() ? 2 : 1;
            painter.fillRect(QRect(0, m_field->height() - thickness, m_field->width(), thickness),
                             m_field->hasFocus() ? p.accent : p.divider);
            return true;
        }
        return false;
    }

private:
    void restyle()
    {
        // setPalette() makes the field send a palette change at once, which comes back through
        // eventFilter(). The flag breaks that loop.
        if (m_styling)
            return;
        m_styling = true;
        const ThemePalette p = ThemePalette::of(m_field);
        QPalette palette = m_field->palette();
        palette.setColor(QPalette::Base, Qt::transparent);
        palette.setColor(QPalette::Text, p.primaryText);
        palette.setColor(QPalette::PlaceholderText, p.secondaryText);
        m_field->setPalette(palette);
        m_field->setFont(infoPageFont(p, 16));
        m_styling = false;
    }

    QLineEdit *m_field;
    std::function<void()> m_cancel;
    bool m_styling = false;
};

} // namespace

QWidget *_buildDeviceNameDialog(const QString &currentName, QWidget *toastContext)
{
    // The dialog's callback can run after the page is gone, so the toast target is held by a
    // guarded pointer and the message is dropped once it is null.
    QPointer<QWidget> context(toastContext);
    auto *dialog = new DeviceRenameDialog(currentName, [context](const QString &message) {
        if (context)
            ToastUtils::show(context, message, kToastMs);
    });
    dialog->setObjectName(QStringLiteral("deviceNameDialog"));
    // Takes the first ThemedLabel found in the dialog as its title, so a label placed ahead of it
    // in the dialog would get this text instead.
    if (auto *title = dialog->findChild<ThemedLabel *>())
        title->setText(S::of(toastContext).deviceInfoEditDeviceName());
    // Esc goes through the cancel button's own click, so both ways of leaving run the same code.
    QPointer<QAbstractButton> cancel(dialog->cancelButton());
    new UnderlinedField(dialog->field(), [cancel] {
        if (cancel)
            cancel->click();
    });
    return dialog;
}

// ---- The page.

DeviceInfoScreen::DeviceInfoScreen(QWidget *parent)
    : _InfoPage(QStringLiteral("deviceInfoScreen"), S::of(nullptr).deviceInfoTitle(), parent)
{
    // The base class gets its title through S::of(nullptr), as this widget is not built yet at
    // that point. The title is set again here, now looked up from the page itself.
    const S &s = S::of(this);
    setTitle(s.deviceInfoTitle());
    QVBoxLayout *column = content();
    column->setSpacing(12);
    m_picture = new _ProductPicture(this);
    column->addWidget(m_picture);
    m_modelRow = new _ModelVersionRow(this);
    column->addWidget(m_modelRow);
    column->addWidget(new _BadgeRow(this));

    struct CardSpec {
        const char *name;
        QString label;
        const char *asset;
        QSize size;
    };
    // The order is fixed: onProviderChanged() fills these by index, from 0 for the name to 6 for
    // the memory, and hides 3 and 4. A card added or moved here needs the same change there.
    const CardSpec specs[] = {
        {"name", s.deviceNameLabel(), "assets/images/icon_xinghao.png", {24, 24}},
        {"network", s.deviceInfoNetworkInfo(), "globe", {24, 24}},
        {"mainChip", s.deviceInfoMainChip(), "assets/images/icon_devices_arm.png", {64, 32}},
        {"audioChip", s.deviceInfoAudioChip(), "assets/images/icon_devices_chip.png", {40, 40}},
        {"decoderChip", s.deviceInfoDecoderChip(), "assets/images/icon_device_decoding_chip.png", {40, 40}},
        {"storage", s.deviceInfoInternalStorage(), "assets/images/icon_cunchu.png", {24, 24}},
        {"ram", s.deviceInfoRam(), "assets/images/icon_neicun.png", {24, 24}},
    };
    for (const CardSpec &spec : specs) {
        const bool isName = qstrcmp(spec.name, "name") == 0;
        auto *card = new _DeviceInfoCard(spec.label, QString::fromLatin1(spec.asset), spec.size, isName, this);
        card->setObjectName(QStringLiteral("deviceInfoCard_") + QString::fromLatin1(spec.name));
        // Only the name card reacts to a tap; the others just show their value.
        card->setTappable(isName);
        if (isName)
            connect(card, &QAbstractButton::clicked, this, &DeviceInfoScreen::_showEditDeviceNameDialog);
        column->addWidget(card);
        m_cards.append(card);
    }
    m_web = new _AccentLine(this);
    column->addWidget(m_web);
    column->addStretch(1);
    // followProvider() takes effect once the page is shown, so the direct call after it fills the
    // cards before that. It writes to the widgets created above and must therefore stay at the
    // end.
    followProvider(true);
    onProviderChanged();
}

QString DeviceInfoScreen::_getDeviceImagePath(const std::optional<QString> &model)
{
    // Several model names may share one picture. Names in the table must be upper case, because
    // the model is upper-cased before the lookup: "corvi-r5" finds the CORVI-R5PRO picture, while
    // an unlisted name gets the default one.
    static const QList<std::pair<QStringList, QString>> table{
        {{QStringLiteral("CORVI-R4"), QStringLiteral("CORVI-R4PRO"), QStringLiteral("CORVI-R4PLUS")}, QStringLiteral("assets/images/icon_corvi_r4.png")},
        {{QStringLiteral("CORVI-R5PRO"), QStringLiteral("CORVI-R5")}, QStringLiteral("assets/images/icon_corvi_r5pro.png")},
        {{QStringLiteral("CORVI-R3PRO")}, QStringLiteral("assets/images/icon_corvi_r3.png")},
        {{QStringLiteral("CORVI-R6PRO")}, QStringLiteral("assets/images/icon_corvi-R6pro.png")},
        {{QStringLiteral("CORVI-40PRO"), QStringLiteral("ULVA40")}, QStringLiteral("assets/images/icon_ulva40.png")},
    };
    if (model) {
        // Exact names only: a blank around the name is another name.
        const QString upper = model->toUpper();
        for (const auto &[names, picture] : table)
            if (names.contains(upper))
                return picture;
    }
    return DeviceModelImageResolver::kDefaultPicture;
}

bool DeviceInfoScreen::_isAbsentGroup(const DeviceAboutSettings &about)
{
    // A group counts as absent when it serialises exactly like an empty one, so a single field
    // that differs is enough to make it present.
    return about.toJson() == DeviceAboutSettings::empty().toJson();
}

bool DeviceInfoScreen::_isAbsentGroup(const DeviceNetWorkSettings &network)
{
    return network.toJson() == DeviceNetWorkSettings::empty().toJson();
}

QString DeviceInfoScreen::_versionText(const std::optional<DeviceSettingsInfo> &info, const QWidget *context)
{
    // Without any settings nothing is known yet.
    if (!info)
        return S::of(context).statusUnknown();
    const DeviceAboutSettings &about = info->data.about;
    // The order is the preference: the firmware version is used only when the software version is
    // missing or empty.
    for (const char *key : {"software_version", "firmware_version"}) {
        const std::optional<QString> v = about.text(key);
        if (v && !v->isEmpty())
            return localizeHardcodedUiText(*v);
    }
    return localizeHardcodedUiText(unknownLiteral());
}

QString DeviceInfoScreen::_networkText(const std::optional<DeviceSettingsInfo> &info, const QWidget *context)
{
    const QString notConnected = S::of(context).deviceInfoNotConnected();
    if (!info || _isAbsentGroup(info->data.network))
        return notConnected;
    const DeviceNetWorkSettings &n = info->data.network;
    // Each address falls back on its own, so a player with an IP but no MAC still shows the IP.
    auto orNot = [&](const char *key) {
        const QString v = n.text(key).value_or(QString());
        return v.isEmpty() ? notConnected : localizeHardcodedUiText(v);
    };
    // The line break makes two paragraphs, which the card shows as one line each as long as the
    // first fits its width.
    return QStringLiteral("IP：") + orNot("ipAddress") + QStringLiteral("\nMAC：") + orNot("ethMacAddress");
}

QString DeviceInfoScreen::_storageText(const std::optional<DeviceSettingsInfo> &info, const QWidget *context)
{
    if (!info || _isAbsentGroup(info->data.about))
        return QStringLiteral("0G/0GB");
    const DeviceAboutSettings &about = info->data.about;
    // The fallback moves on only when a key has no value at all; an empty total_storage is kept as
    // it is.
    QString total = about.text("total_storage").value_or(about.text("storage").value_or(unknownLiteral()));
    if (total == S::of(context).statusUnknown())
        total = QStringLiteral("0");
    return shown(about.text("use_storage")) + QStringLiteral("G/") + localizeHardcodedUiText(total) + QStringLiteral("GB");
}

QString DeviceInfoScreen::_ramText(const std::optional<DeviceSettingsInfo> &info)
{
    if (!info || _isAbsentGroup(info->data.about))
        return QStringLiteral("0GB");
    return shown(info->data.about.text("ram")) + QStringLiteral("GB");
}

void DeviceInfoScreen::onProviderChanged()
{
    const std::optional<DeviceSettingsInfo> none;
    // With no provider the reference binds to an empty value, so everything below has a single
    // case to handle: no settings.
    const std::optional<DeviceSettingsInfo> &info = settingsProvider() ? settingsProvider()->deviceSettingsInfo() : none;
    const bool hasAbout = info && !_isAbsentGroup(info->data.about);
    // An absent group yields no model, which leads to the default picture and an empty model text.
    const std::optional<QString> model = hasAbout ? info->data.about.text("device_model") : std::nullopt;
    m_picture->setPicture(_getDeviceImagePath(model));
    m_modelRow->set(model.value_or(QString()), _versionText(info, this));

    // Points into the snapshot and is null without one. It is used only within this call, since a
    // later read may replace the snapshot.
    const DeviceAboutSettings *about = info ? &info->data.about : nullptr;
    // A part the player does not have it reports as "none": the card says so in the user's words.
    const S &s = S::of(this);
    auto field = [&](const char *key) {
        const QString text = about ? shown(about->text(key)) : QString();
        // Blanks and case are ignored for this test only, so " None " counts as none while other
        // values are shown untrimmed.
        return text.trimmed().compare(QLatin1String("none"), Qt::CaseInsensitive) == 0 ? s.deviceInfoValueNone() : text;
    };
    // A missing flag counts as not connected. Both chip cards are still filled in that case, then
    // hidden together.
    const bool decoder = about && about->flag("decoder_connect").value_or(false);
    m_cards[0]->setValue(field("device_name"));
    m_cards[1]->setValue(_networkText(info, this));
    m_cards[2]->setValue(field("arm"));
    m_cards[3]->setValue(field("sound_chip"));
    m_cards[4]->setValue(field("decoder_chip"));
    m_cards[3]->setVisible(decoder);
    m_cards[4]->setVisible(decoder);
    m_cards[5]->setValue(_storageText(info, this));
    m_cards[6]->setValue(_ramText(info));
    m_web->setText(AppConfig::value(ConfigKeys::makerWebsite));
}

QString DeviceInfoScreen::shownPicture() const
{
    return m_picture->shown();
}

QString DeviceInfoScreen::modelText() const
{
    return m_modelRow->model();
}

QString DeviceInfoScreen::versionLine() const
{
    return m_modelRow->version();
}

QString DeviceInfoScreen::webAddress() const
{
    return m_web->text();
}

QList<_DeviceInfoCard *> DeviceInfoScreen::visibleCards() const
{
    QList<_DeviceInfoCard *> out;
    // isHidden() tells whether the card itself was hidden. isVisible() would be false for every
    // card while the page is not on screen.
    for (_DeviceInfoCard *card : m_cards)
        if (!card->isHidden())
            out.append(card);
    return out;
}

void DeviceInfoScreen::_showEditDeviceNameDialog()
{
    const std::optional<DeviceSettingsInfo> none;
    const std::optional<DeviceSettingsInfo> &info = settingsProvider() ? settingsProvider()->deviceSettingsInfo() : none;
    // The name goes into the dialog as the player reported it, not localised, because the user
    // edits the real value.
    const QString current = info ? info->data.about.text("device_name").value_or(QString()) : QString();
    QPointer<DeviceInfoScreen> self(this);
    const RouteFuture done = showAppDialogWith(
        this, [current, self]() -> QWidget * { return _buildDeviceNameDialog(current, self); }, true,
        RouteSettings{QStringLiteral("/device_info_rename"), {}});
    done.then(this, [this](const QVariant &value) {
        // A rename starts only when the dialog ends with a string; closing it with any other
        // result, or none, does nothing.
        if (value.typeId() == QMetaType::QString)
            runDetached(_rename(value.toString()), QStringLiteral("DeviceInfoScreen rename"));
    });
}

// The name is taken by value so that it lives in the coroutine's frame. A reference to the
// caller's temporary would dangle after the first wait.
QCoro::Task<> DeviceInfoScreen::_rename(QString name)
{
    QPointer<DeviceInfoScreen> self(this);
    QPointer<DeviceSettingsProvider> settings = settingsProvider();
    if (!settings) {
        ToastUtils::show(this, S::of(this).toastDeviceNameChangedFailed(), kToastMs);
        Q_EMIT renameFinished();
        co_return;
    }
    settings->updateDeviceName(name);
    // The answer comes in the HTTP result or later as a WebSocket reply: keep looking for it
    // until it comes or the wait is over. Polled, so this never ends inside the provider's own
    // notification.
    QElapsedTimer clock;
    clock.start();
    const qint64 limit = DeviceInfoPagesHooks::instance().renameOutcomeWait.count();
    // The page and the provider can both be destroyed during a wait, so they are tested before
    // anything else on each turn. An answer already there skips the wait, and a wait limit of 0
    // allows no sleep at all.
    while (self && settings && !settings->modifyDeviceNameResult() && clock.elapsed() < limit)
        co_await QCoro::sleepFor(std::chrono::milliseconds(kRenamePollMs));
    // After the waits, members may be touched only once self is known to be alive. A page that is
    // gone or no longer shown ends here, without a toast and without renameFinished.
    if (!self || !settings || !self->isShown())
        co_return;
    const std::optional<QString> outcome = settings->modifyDeviceNameResult();
    // An empty optional never equals a string, so a timeout takes the failure branch together with
    // a refusal.
    if (outcome == QStringLiteral("success")) {
        _applyRenameSuccess(name);
        ToastUtils::show(this, S::of(this).toastDeviceNameChangedSuccess(), kToastMs);
    } else {
        // A refusal, or no answer within the wait.
        LogUtils::w(QStringLiteral("[DeviceInfoScreen] 修改设备名称失败: ") + outcome.value_or(QStringLiteral("timeout")));
        ToastUtils::show(this, S::of(this).toastDeviceNameChangedFailed(), kToastMs);
    }
    // Done after the outcome has been copied and handled, so this answer does not stay behind for
    // a later rename to read. renameFinished comes last, when all of this is complete.
    settings->clearModifyDeviceNameResult();
    Q_EMIT renameFinished();
}

void DeviceInfoScreen::_applyRenameSuccess(const QString &name)
{
    // Puts the new name into the provider's snapshot directly, so readers see it without waiting
    // for a fresh read from the player.
    if (settingsProvider() && settingsProvider()->mutableDeviceSettingsInfo())
        settingsProvider()->mutableDeviceSettingsInfo()->data.about.setValue("device_name", name);
    DeviceProvider *legacy = AppScope::find<DeviceProvider>(this);
    std::optional<ServiceInfo> device = legacy ? legacy->currentDevice() : std::nullopt;
    // The connection manager knows the device when the older provider does not.
    if (!device)
        if (MdnsDeviceProvider *mdns = AppScope::find<MdnsDeviceProvider>(this))
            device = mdns->currentDevice();
    // Without a known device there is no address to store the name under, so only the snapshot has
    // changed.
    if (!device)
        return;
    PreferencesUtils &prefs = PreferencesUtils::instance();
    prefs.init();
    // A failed write is logged there; the player has the new name all the same.
    prefs.updateDeviceName(device->address, name, device->sn.value_or(QString()));
    // The device may have come from the mDNS provider, so the older one is asked again and updated
    // only if it has a current device itself.
    if (legacy && legacy->currentDevice())
        legacy->updateCurrentDeviceName(name);
}
