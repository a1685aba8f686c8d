/*
 * Shows the user's own tab: profile, liked and recent songs, playback quality and four
 * collections. The body is a snapshot of the provider: rebuild() reads it, makes a new widget tree
 * and puts it in the scroll area, once at construction and again on the provider's changed signal,
 * so no label is updated in place. Taps push list pages with the counts of that snapshot, or start
 * _showPlaybackQualitySheet(), which waits for a choice and passes it to the provider. Quality
 * texts, sheet order and badge level come from plain functions in two namespaces that the widgets
 * call.
 */
#include "neteasemusic/presentation/pages/netease_mine_tab.h"
#include "kit/theme/pixel_font.h"
#include "kit/widgets/common/scroll_end_inset.h"

#include "core/utils/log_utils.h"
#include "core/utils/task_utils.h"
#include "generated/l10n/app_localizations.h"
#include "neteasemusic/presentation/netease_native_image.h"
#include "neteasemusic/presentation/pages/netease_elided_label.h"
#include "neteasemusic/presentation/pages/netease_mine_album_collection_page.h"
#include "neteasemusic/presentation/pages/netease_mine_artist_collection_page.h"
#include "neteasemusic/presentation/pages/netease_mine_playlist_collection_page.h"
#include "neteasemusic/presentation/pages/netease_mine_recent_play_page.h"
#include "neteasemusic/presentation/pages/netease_page_kit.h"
#include "neteasemusic/presentation/pages/netease_tab_support.h"
#include "neteasemusic/presentation/pages/netease_tap_tile.h"
#include "neteasemusic/presentation/state/netease_mine_provider.h"
#include "neteasemusic/presentation/widgets/netease_playback_marks.h"
#include "neteasemusic/presentation/widgets/netease_style.h"
#include "kit/navigation/app_navigator.h"
#include "kit/navigation/navigator.h"
#include "kit/widgets/common/app_assets.h"
#include "kit/widgets/common/bottom_sheet.h"
#include "kit/widgets/common/pull_to_refresh.h"
#include "kit/widgets/common/toast_utils.h"
#include "kit/widgets/music/streaming_service_page.h"

#include <QtCore/QRegularExpression>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

using Preference = NetEasePlaybackQualityPreference;

namespace NetEasePlaybackQualityText {

QString displayName(Preference preference, const S &s)
{
    switch (preference) {
    case Preference::standard: return s.neteasePlaybackQualityStandard();
    case Preference::exhigh: return s.neteasePlaybackQualityExhigh();
    case Preference::lossless: return s.neteasePlaybackQualityLossless();
    case Preference::hires: return s.neteasePlaybackQualityHires();
    case Preference::jyeffect: return s.neteasePlaybackQualityJyeffect();
    case Preference::sky: return s.neteasePlaybackQualitySky();
    case Preference::dolby: return s.neteasePlaybackQualityDolby();
    case Preference::vivid: return s.neteasePlaybackQualityVivid();
    case Preference::jymaster: return s.neteasePlaybackQualityJymaster();
    }
    // The switch has no default label, so a compiler can warn when a quality is added without a
    // name here. A value outside the enum gives an empty text.
    return QString();
}

QString description(Preference preference, const S &s)
{
    switch (preference) {
    case Preference::standard: return s.neteasePlaybackQualityStandardDescription();
    case Preference::exhigh: return s.neteasePlaybackQualityExhighDescription();
    case Preference::lossless: return s.neteasePlaybackQualityLosslessDescription();
    case Preference::hires: return s.neteasePlaybackQualityHiresDescription();
    case Preference::jyeffect: return s.neteasePlaybackQualityJyeffectDescription();
    case Preference::sky: return s.neteasePlaybackQualitySkyDescription();
    case Preference::dolby: return s.neteasePlaybackQualityDolbyDescription();
    case Preference::vivid: return s.neteasePlaybackQualityVividDescription();
    case Preference::jymaster: return s.neteasePlaybackQualityJymasterDescription();
    }
    return QString();
}

QString iconAssetPath(Preference preference)
{
    // The file name is built from the wire value, so a new quality needs a picture named after it.
    // The path is not checked here; AssetIcon paints a note when there is no such picture.
    return QStringLiteral("assets/images/netease_quality/quality_") + NetEasePlaybackQuality::wireValue(preference) + QStringLiteral(".png");
}

QList<Preference> sheetOptions(const QList<Preference> &supported)
{
    // The display order of the sheet, whatever order the provider reports. A quality that is
    // missing from this list is never offered, even if it is supported.
    static const QList<Preference> order{Preference::dolby,    Preference::vivid,    Preference::jymaster,
                                         Preference::sky,      Preference::jyeffect, Preference::hires,
                                         Preference::lossless, Preference::exhigh,   Preference::standard};
    QList<Preference> out;
    // Walking the fixed order and not the input sorts the result and drops duplicates: supported
    // standard, dolby, lossless becomes dolby, lossless, standard.
    for (Preference p : order)
        if (supported.contains(p))
            out.append(p);
    return out;
}

} // namespace NetEasePlaybackQualityText

namespace NetEaseMineBadge {

// Gives a level from 1 to 7, the range levelWord() has words for. A positive vipLevel is used
// first, capped at 7, so 9 gives 7. Otherwise the first run of digits in the badge text counts:
// "VIP5" gives 5 and "SVIP12" gives 7. Without digits, or with "VIP0", the level is 1.
int resolveVipLevel(const NetEaseMineProfile &profile)
{
    if (profile.vipLevel > 0)
        return std::min(profile.vipLevel, 7);
    const QRegularExpressionMatch digits = QRegularExpression(QStringLiteral("(\\d+)")).match(profile.vipBadgeText);
    if (digits.hasMatch()) {
        // toLongLong() reports an overflow through ok and returns 0, so without the flag a very
        // long run of digits would be read as level 0 and end as 1.
        bool ok = false;
        const qlonglong value = digits.captured(1).toLongLong(&ok);
        // A run too long for a number is still a level above 7.
        if (!ok || value > 7)
            return 7;
        if (value > 0)
            return int(value);
    }
    return 1;
}

// The words are parts of asset file names, so spellings such as "twe" and "fore" have to stay as
// they are or the picture is not found. The default serves level 7 and also any number outside 1
// to 7.
QString levelWord(int level)
{
    switch (level) {
    case 1: return QStringLiteral("one");
    case 2: return QStringLiteral("twe");
    case 3: return QStringLiteral("three");
    case 4: return QStringLiteral("fore");
    case 5: return QStringLiteral("five");
    case 6: return QStringLiteral("sex");
    default: return QStringLiteral("seven");
    }
}

// Upper-casing first makes the test ignore case, so "svip 3" counts too. An empty badge text is
// not SVIP.
bool isSvip(const NetEaseMineProfile &profile) { return profile.vipBadgeText.toUpper().contains(QLatin1String("SVIP")); }

// Joins the two findings into a path: badge text "SVIP3" with vipLevel 0 gives
// assets/images/cloudmusic/icon_net_svip_three.png. Whether the file exists is left to VipBadge,
// which falls back to text.
QString resolveBadgeAssetPath(const NetEaseMineProfile &profile)
{
    LogUtils::d(QStringLiteral("[NetEaseMineTab] _resolveBadgeAssetPath enter"));
    const bool svip = isSvip(profile);
    const int level = resolveVipLevel(profile);
    const QString suffix = levelWord(level);
    const QString path = QStringLiteral("assets/images/cloudmusic/icon_net_") + (svip ? QStringLiteral("svip") : QStringLiteral("vip"))
                         + QStringLiteral("_") + suffix + QStringLiteral(".png");
    LogUtils::d(QStringLiteral("[NetEaseMineTab] _resolveBadgeAssetPath resolved: isSvip=") + (svip ? QStringLiteral("true") : QStringLiteral("false"))
                + QStringLiteral(", level=") + QString::number(level) + QStringLiteral(", suffix=") + suffix + QStringLiteral(", path=") + path);
    return path;
}

} // namespace NetEaseMineBadge

namespace {

// One picker for the whole process, made on first use and empty until setSheetPickerForTesting()
// fills it. While it is empty, _showPlaybackQualitySheet() opens the real sheet. A picker once set
// stays for later tabs until it is replaced.
NetEaseMineTab::SheetPicker &sheetPicker()
{
    static NetEaseMineTab::SheetPicker picker;
    return picker;
}

QLabel *text(const QString &value, int pixels, QFont::Weight weight, const QColor &colour, QWidget *parent)
{
    return StreamingServicePage::label(value, pixels, weight, colour, parent);
}

// An asset picture fitted in its box: the asset, else the fallback asset, else a grey note.
class AssetIcon : public QWidget {
public:
    AssetIcon(const QString &asset, const QString &fallback, int width, int height, QWidget *parent, QColor missingColour = QColor())
        : QWidget(parent)
        , m_asset(asset)
        , m_fallback(fallback)
        , m_missing(missingColour)
    {
        setFixedSize(width, height);
        // The icon sits inside tappable tiles, so it lets mouse events through to them.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // Which picture shows: the asset, the fallback or the note.
    QString shown() const
    {
        if (AppAssets::exists(m_asset))
            return m_asset;
        if (!m_fallback.isEmpty() && AppAssets::exists(m_fallback))
            return m_fallback;
        return QString();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QString asset = shown();
        if (!asset.isEmpty()) {
            const QPixmap picture = neteaseCachedAsset(asset, size(), devicePixelRatioF());
            if (!picture.isNull()) {
                // Sizes are compared in logical pixels: a picture of 64 x 32 pixels at ratio 2
                // counts as 32 x 16. In a box of 32 x 32 it keeps that size and is drawn 8 below
                // the top, centred and not stretched.
                const QSizeF logical = QSizeF(picture.size()) / picture.devicePixelRatio();
                const QSizeF fitted = logical.scaled(QSizeF(size()), Qt::KeepAspectRatio);
                p.drawPixmap(QRectF(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted), picture,
                             QRectF(picture.rect()));
                return;
            }
        }
        // Reached when neither asset exists, and also when one exists but gives no picture. The
        // note takes 90% of the box's width and is centred.
        const double side = width() * 0.9;
        AppAssets::paintMusicNote(p, QRectF((width() - side) / 2, (height() - side) / 2, side, side),
                                  m_missing.isValid() ? m_missing : QColor::fromRgba(0xFF8D8E91));
    }

private:
    QString m_asset;
    QString m_fallback;
    QColor m_missing;
};

// A dark rounded card.
class Card : public NetEaseTapTile {
public:
    explicit Card(QWidget *parent, bool tappable)
        : NetEaseTapTile(parent, 16)
    {
        setLit(tappable);
        // A card that is not tappable either holds tiles of its own or waits for a change to
        // finish, so it takes neither keyboard focus nor the pointer shape of a tile.
        if (!tappable) {
            setCursor(Qt::ArrowCursor);
            setFocusPolicy(Qt::NoFocus);
        }
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 16, 16);
        p.fillPath(path, NetEaseStyle::current().card);
        // Only one painter may be active on a widget, so this one ends before the base class
        // paints. The base paints last, so what it draws lies over the card's fill.
        p.end();
        NetEaseTapTile::paintEvent(event);
    }
};

class Chevron : public QWidget {
public:
    explicit Chevron(QWidget *parent)
        : QWidget(parent)
    {
        setFixedSize(8, 14);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(NetEaseStyle::current().grey, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // The arrow points to the end side, so right to left it is the mirror image: within the
        // width of 8, x values 1.5 and 6.5 change places.
        if (isRightToLeft())
            p.drawPolyline(QPolygonF{QPointF(6.5, 1.5), QPointF(1.5, 7), QPointF(6.5, 12.5)});
        else
            p.drawPolyline(QPolygonF{QPointF(1.5, 1.5), QPointF(6.5, 7), QPointF(1.5, 12.5)});
    }
};

// The progress ring of a quality change in flight.
class Ring : public QWidget {
public:
    explicit Ring(QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("netease-quality-ring"));
        setFixedSize(18, 18);
        // The timer belongs to the widget and ends with it. The ring exists only in a tree built
        // while a change is running, so no code has to stop it.
        startTimer(50);
    }

protected:
    void timerEvent(QTimerEvent *) override
    {
        // A step of 30 degrees each 50 ms makes a full turn in 12 steps, about 600 ms; the
        // remainder keeps the angle below 360.
        m_angle = (m_angle + 30) % 360;
        update();
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(NetEasePageKit::accent(), 2, Qt::SolidLine, Qt::RoundCap));
        // Qt takes arc angles in sixteenths of a degree and counts counter-clockwise, so the
        // negative start makes the ring turn clockwise. The arc covers 270 degrees and leaves a
        // gap of a quarter.
        p.drawArc(QRectF(1, 1, 16, 16), -m_angle * 16, 270 * 16);
    }

private:
    int m_angle = 0;
};

// The membership badge: the level's picture, or the badge text in a red box.
class VipBadge : public QWidget {
public:
    VipBadge(const NetEaseMineProfile &profile, QWidget *parent)
        : QWidget(parent)
        , m_text(profile.vipBadgeText)
    {
        setObjectName(QStringLiteral("netease-vip-badge"));
        LogUtils::d(QStringLiteral("[NetEaseMineTab] _MineVipBadge.build enter: badgeText=") + profile.vipBadgeText + QStringLiteral(", vipLevel=")
                    + QString::number(profile.vipLevel));
        m_asset = NetEaseMineBadge::resolveBadgeAssetPath(profile);
        LogUtils::d(QStringLiteral("[NetEaseMineTab] _MineVipBadge.build assetPath=") + m_asset);
        m_picture = AppAssets::pixmap(m_asset, QSize(48, 16), 2.0);
        setAccessibleName(m_text);
        // The size is settled once here for whichever form is painted, and paintEvent() makes the
        // same null test, so the two must agree.
        if (!m_picture.isNull()) {
            const QSizeF logical = QSizeF(m_picture.size()) / m_picture.devicePixelRatio();
            // The height is fixed at 16 and the width follows the picture's proportions: 90 x 30
            // pixels at ratio 2 is 45 x 15, which gives 45 * 16 / 15 = 48. Rounding up keeps a
            // fraction from narrowing the badge.
            setFixedSize(int(std::ceil(logical.width() * 16.0 / logical.height())), 16);
        } else {
            // The font has to be set before the next line measures the text with it. The 12 and
            // the 4 added there leave 6 at either side and 2 above and below.
            setPixelFont(this, 9, QFont::DemiBold);
            setFixedSize(fontMetrics().horizontalAdvance(m_text) + 12, fontMetrics().height() + 4);
        }
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (!m_picture.isNull()) {
            p.drawPixmap(rect(), m_picture);
            return;
        }
        QPainterPath box;
        // The inset of 0.4 is half the pen's width of 0.8, so the outline stays inside the widget
        // and is not cut at the edge.
        box.addRoundedRect(QRectF(rect()).adjusted(0.4, 0.4, -0.4, -0.4), 3, 3);
        p.fillPath(box, QColor::fromRgba(0xFF2C1114));
        p.setPen(QPen(QColor::fromRgba(0xFFD6282F), 0.8));
        p.drawPath(box);
        p.setPen(QColor::fromRgba(0xFFFF4B54));
        p.drawText(rect(), Qt::AlignCenter, m_text);
    }

private:
    QString m_text;
    QString m_asset;
    QPixmap m_picture;
};

// One option of the quality sheet.
class QualityOption : public NetEaseTapTile {
public:
    QualityOption(Preference value, bool selected, QWidget *parent)
        : NetEaseTapTile(parent, 12)
        , m_selected(selected)
    {
        const S &s = S::of(parent);
        const NetEaseStyle &style = NetEaseStyle::current();
        setObjectName(QStringLiteral("netease-quality-option"));
        setProperty("wire", NetEasePlaybackQuality::wireValue(value));
        setProperty("selected", selected);
        setAccessibleName(NetEasePlaybackQualityText::displayName(value, s));
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(14, 14, 14, 14);
        row->setSpacing(12);
        row->addWidget(new AssetIcon(NetEasePlaybackQualityText::iconAssetPath(value), QString(), 32, 32, this, NetEasePageKit::accent()));
        auto *texts = new QVBoxLayout;
        texts->setSpacing(4);
        texts->addWidget(new NetEaseElidedLabel(NetEasePlaybackQualityText::displayName(value, s), 15, QFont::DemiBold, style.primaryText, this));
        auto *about = text(NetEasePlaybackQualityText::description(value, s), 12, QFont::Normal, style.grey, this);
        about->setWordWrap(true);
        texts->addWidget(about);
        row->addLayout(texts, 1);
        // Keeps the texts clear of the radio mark, which is painted and so unknown to the layout.
        // With the margin of 14 this frees 36 at the end, and the mark reaches 14 + 18 = 32
        // inwards.
        row->addSpacing(22);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        if (m_selected) {
            p.fillPath(path, QColor::fromRgba(0x26E5484D));
            p.setPen(QPen(NetEasePageKit::accent(), 1));
            p.drawPath(path);
        } else {
            p.fillPath(path, QColor(255, 255, 255, 13));
        }
        // The radio mark at the end.
        const bool rtl = isRightToLeft();
        // The mark is placed by hand, so the mirroring that the layout does for its widgets right
        // to left has to be repeated here.
        const QRectF mark(rtl ? 14 : width() - 14 - 18, (height() - 18) / 2.0, 18, 18);
        if (m_selected) {
            p.setPen(QPen(NetEasePageKit::accent(), 2));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(mark.adjusted(1, 1, -1, -1));
            p.setBrush(NetEasePageKit::accent());
            p.setPen(Qt::NoPen);
            // Inset by 5 on all sides, the box of 18 leaves a dot of 8 inside the ring.
            p.drawEllipse(mark.adjusted(5, 5, -5, -5));
        } else {
            p.setPen(QPen(NetEaseStyle::current().grey, 1.5));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(mark.adjusted(1, 1, -1, -1));
        }
        // As in Card, this painter must end before the base class opens its own on the same
        // widget.
        p.end();
        NetEaseTapTile::paintEvent(event);
    }

private:
    bool m_selected;
};

// One of the two quick entries: the icon above its label.
NetEaseTapTile *quickEntry(const QString &asset, const QString &label, const QString &name, QWidget *parent)
{
    auto *tile = new NetEaseTapTile(parent, 14);
    tile->setObjectName(name);
    tile->setAccessibleName(label);
    auto *column = new QVBoxLayout(tile);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addStretch(1);
    column->addWidget(new AssetIcon(asset, QString(), 32, 32, tile), 0, Qt::AlignHCenter);
    QLabel *caption = text(label, 14, QFont::Normal, NetEaseStyle::current().primaryText, tile);
    caption->setAlignment(Qt::AlignCenter);
    column->addWidget(caption, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return tile;
}

class Divider : public QWidget {
public:
    Divider(QWidget *parent, bool vertical, int alpha)
        : QWidget(parent)
        , m_alpha(alpha)
    {
        if (vertical)
            setFixedWidth(1);
        else
            setFixedHeight(1);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(255, 255, 255, m_alpha));
    }

private:
    int m_alpha;
};

} // namespace

// Quality sheet

NetEasePlaybackQualitySheet::NetEasePlaybackQualitySheet(const QList<Preference> &options, Preference current, QWidget *parent)
    : QWidget(parent)
    , m_options(options)
{
    setObjectName(QStringLiteral("netease-quality-sheet"));
    setMaximumWidth(560);
    setFocusPolicy(Qt::StrongFocus);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 18, 0, 18);
    column->setSpacing(0);
    QLabel *title = text(S::of(this).neteasePlaybackQualityTitle(), 20, QFont::Bold, NetEaseStyle::current().primaryText, this);
    title->setContentsMargins(18, 0, 18, 14);
    column->addWidget(title);
    auto *scroll = NetEaseTabSupport::verticalScroll(this);
    auto *list = new QWidget(scroll);
    auto *rows = new QVBoxLayout(list);
    rows->setContentsMargins(18, 0, 18, 0);
    rows->setSpacing(10);
    for (int i = 0; i < options.size(); ++i) {
        auto *row = new QualityOption(options.at(i), options.at(i) == current, list);
        // The signal carries the position in the options given to the constructor, not the quality
        // itself, so the receiver must look it up in the same list. The sheet does not close
        // itself.
        connect(row, &NetEaseTapTile::tapped, this, [this, i] { Q_EMIT chosen(i); });
        rows->addWidget(row);
        m_rows.append(row);
        // The keyboard starts at the current quality. If current is not among the options, no row
        // is marked as selected.
        if (options.at(i) == current)
            m_focused = i;
    }
    rows->addStretch(1);
    scroll->setWidget(list);
    list->setAutoFillBackground(false);
    column->addWidget(scroll, 1);
}

// Returns null for an index outside the rows.
QWidget *NetEasePlaybackQualitySheet::optionRow(int index) const { return index >= 0 && index < m_rows.size() ? m_rows.at(index) : nullptr; }

QSize NetEasePlaybackQualitySheet::sizeHint() const
{
    const QWidget *top = window();
    // Asks for 82% of the window's height, for example 656 in a window of 800, so part of the page
    // behind stays in view.
    const int height = top ? int(top->height() * 0.82) : 600;
    return QSize(520, height);
}

void NetEasePlaybackQualitySheet::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The shape runs 20 past the bottom edge, which puts its lower round corners outside the
    // widget: the sheet looks round at the top and square at the bottom.
    path.addRoundedRect(QRectF(rect()).adjusted(0, 0, 0, 20), 20, 20);
    p.fillPath(path, NetEaseStyle::current().sheet);
}

void NetEasePlaybackQualitySheet::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Puts the focus on the remembered row when the sheet appears, so the arrow keys work at once.
    focusRow(m_focused);
}

void NetEasePlaybackQualitySheet::focusRow(int index)
{
    // Needed before the clamp, whose upper bound would be -1 without rows; std::clamp is undefined
    // when the upper bound is below the lower.
    if (m_rows.isEmpty())
        return;
    // Up on the first row and Down on the last stay where they are: with 3 rows, index 3 becomes 2
    // and -1 becomes 0. The selection does not wrap round.
    m_focused = std::clamp(index, 0, int(m_rows.size()) - 1);
    m_rows.at(m_focused)->setFocus(Qt::TabFocusReason);
}

// The focus is on a row, and Qt passes a key event the row ignores up to its parents, which is how
// it gets here.
void NetEasePlaybackQualitySheet::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        // Pops without an index, which _showPlaybackQualitySheet() takes as no choice made.
        if (Navigator *owner = Navigator::of(this))
            owner->pop();
        return;
    case Qt::Key_Up:
        focusRow(m_focused - 1);
        return;
    case Qt::Key_Down:
        focusRow(m_focused + 1);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!m_rows.isEmpty())
            Q_EMIT chosen(m_focused);
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

// Tab

void NetEaseMineTab::setSheetPickerForTesting(SheetPicker picker) { sheetPicker() = std::move(picker); }

// A missing or blank address is replaced by a bundled picture, so the avatar image is never given
// an empty one.
QString NetEaseMineTab::avatarAddress(const NetEaseMineProfile &profile)
{
    const QString url = profile.avatarUrl.trimmed();
    return url.isEmpty() ? QStringLiteral("assets/images/icon_heartbeat_face.png") : url;
}

NetEaseMineTab::NetEaseMineTab(NetEaseMineProvider *provider, QWidget *parent)
    : NetEaseRefreshableTab(parent)
    , m_provider(provider)
{
    setObjectName(QStringLiteral("netease-mine-tab"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_scroll = NetEaseTabSupport::verticalScroll(this);
    ScrollEndInset::followScrollArea(this, m_scroll);
    layout->addWidget(m_scroll);
    m_pull = new PullToRefresh(m_scroll);
    connect(m_pull, &PullToRefresh::refreshRequested, this, &NetEaseMineTab::refresh);
    // The tab also works without a provider: rebuild() then shows its default values and refresh()
    // does nothing.
    if (m_provider)
        connect(m_provider, &NetEaseMineProvider::changed, this, &NetEaseMineTab::rebuild);
    rebuild();
}

void NetEaseMineTab::refresh()
{
    if (!m_provider)
        return;
    // Nothing is redrawn from here. The new data comes into view through the provider's changed
    // signal, which calls rebuild().
    NetEaseTabSupport::reloadWithRing(m_pull, [this] { return m_provider->loadMineData(); }, QStringLiteral("[NetEaseMineTab] refresh"));
}

void NetEaseMineTab::openRecent(bool liked, int count)
{
    const NetEaseMineSongListType kind = liked ? NetEaseMineSongListType::liked : NetEaseMineSongListType::recent;
    // The count and kind are captured by value, so the builder does not depend on the tab's
    // widgets, which a rebuild may replace.
    AppNavigator::push(this, [count, kind] { return new NetEaseMineRecentPlayPage(count, kind); });
}

void NetEaseMineTab::rebuild()
{
    // Read before the body is replaced, so that a change in the provider does not throw the reader
    // back to the top.
    const int scrollValue = m_scroll->verticalScrollBar()->value();
    const S &s = S::of(this);
    const NetEaseStyle &style = NetEaseStyle::current();
    // The values from here on are what the tab shows without a provider: an empty profile and
    // summary, the dolby quality, no change running and no error.
    NetEaseMineProfile profile;
    NetEaseMineSummaryPayload summary;
    Preference preference = Preference::dolby;
    bool updating = false;
    std::optional<QString> error;
    if (m_provider) {
        profile = m_provider->profile();
        summary = m_provider->summary();
        preference = m_provider->playbackQualityPreference();
        updating = m_provider->isUpdatingPlaybackQuality();
        error = m_provider->errorMessage();
    }
    auto *content = new QWidget(m_scroll);
    content->setObjectName(QStringLiteral("netease-mine-content"));
    auto *column = new QVBoxLayout(content);
    // The last row ends at the top of the bottom chrome.
    column->setContentsMargins(14, 6, 14, ScrollEndInset::of(this));
    column->setSpacing(0);

    // Profile
    LogUtils::d(QStringLiteral("[NetEaseMineTab] profile vip ui state: showVipBadge=") + (profile.showVipBadge ? QStringLiteral("true") : QStringLiteral("false"))
                + QStringLiteral(", vipBadgeText=") + profile.vipBadgeText + QStringLiteral(", vipLevel=") + QString::number(profile.vipLevel)
                + QStringLiteral(", vipExpireText=") + profile.vipExpireText);
    auto *profileRow = new QWidget(content);
    profileRow->setObjectName(QStringLiteral("netease-mine-profile"));
    auto *line = new QHBoxLayout(profileRow);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(16);
    auto *avatar = new NetEaseNativeImage(profileRow);
    avatar->setObjectName(QStringLiteral("netease-mine-avatar"));
    NetEaseNativeImage::Style avatarStyle;
    // Half of the fixed size of 82, which makes the avatar round.
    avatarStyle.radius = 41;
    avatarStyle.background = style.placeholder;
    avatarStyle.iconSize = 34;
    avatar->setStyle(avatarStyle);
    avatar->setFixedSize(82, 82);
    avatar->setLogicalSize(82, 82);
    avatar->setUrl(avatarAddress(profile));
    line->addWidget(avatar);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addSpacing(4);
    auto *nameLine = new QHBoxLayout;
    nameLine->setSpacing(6);
    auto *nickname = new NetEaseElidedLabel(profile.nickname, 20, QFont::DemiBold, style.primaryText, profileRow);
    nickname->setObjectName(QStringLiteral("netease-mine-nickname"));
    // The name takes the width its text wants, up to 360, and the stretch at the end of the line
    // takes the rest. So the badge stands right after the name and not at the far edge.
    nickname->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    nickname->setMaximumWidth(360);
    nameLine->addWidget(nickname, 0);
    if (profile.showVipBadge)
        nameLine->addWidget(new VipBadge(profile, profileRow), 0, Qt::AlignVCenter);
    nameLine->addStretch(1);
    texts->addLayout(nameLine);
    texts->addSpacing(6);
    QLabel *expiry = text(profile.vipExpireText, 12, QFont::Normal, style.grey, profileRow);
    expiry->setObjectName(QStringLiteral("netease-mine-expiry"));
    texts->addWidget(expiry);
    texts->addStretch(1);
    line->addLayout(texts, 1);
    column->addWidget(profileRow);
    column->addSpacing(16);

    // Quick entries
    auto *quick = new Card(content, false);
    quick->setObjectName(QStringLiteral("netease-mine-quick"));
    quick->setFixedHeight(115);
    auto *halves = new QHBoxLayout(quick);
    halves->setContentsMargins(0, 0, 0, 0);
    halves->setSpacing(0);
    NetEaseTapTile *likedTile = quickEntry(QStringLiteral("assets/images/icon_net_heart.png"), s.neteaseMineLiked(),
                                           QStringLiteral("netease-mine-liked"), quick);
    // The counts are copied into plain numbers for the tap functions, since the summary is a local
    // that is gone by the time of a tap.
    const int likedCount = summary.likedSongCount;
    const int recentCount = summary.recentPlayCount;
    connect(likedTile, &NetEaseTapTile::tapped, this, [this, likedCount] { openRecent(true, likedCount); });
    halves->addWidget(likedTile, 1);
    auto *dividerBox = new QVBoxLayout;
    dividerBox->setContentsMargins(0, 18, 0, 18);
    dividerBox->addWidget(new Divider(quick, true, 26));
    halves->addLayout(dividerBox);
    NetEaseTapTile *recentTile = quickEntry(QStringLiteral("assets/images/icon_recently_play.png"), s.recentlyPlayed(),
                                            QStringLiteral("netease-mine-recent"), quick);
    connect(recentTile, &NetEaseTapTile::tapped, this, [this, recentCount] { openRecent(false, recentCount); });
    halves->addWidget(recentTile, 1);
    column->addWidget(quick);
    column->addSpacing(12);

    // Playback quality
    auto *qualityCard = new Card(content, !updating);
    qualityCard->setObjectName(QStringLiteral("netease-mine-quality"));
    qualityCard->setProperty("busy", updating);
    auto *qualityRow = new QHBoxLayout(qualityCard);
    qualityRow->setContentsMargins(16, 14, 16, 14);
    qualityRow->setSpacing(12);
    qualityRow->addWidget(new AssetIcon(NetEasePlaybackQualityText::iconAssetPath(preference), QString(), 32, 32, qualityCard, NetEasePageKit::accent()));
    auto *qualityTitle = new NetEaseElidedLabel(s.neteasePlaybackQualityTitle(), 16, QFont::Medium, style.primaryText, qualityCard);
    qualityRow->addWidget(qualityTitle, 1);
    if (updating) {
        qualityRow->addWidget(new Ring(qualityCard));
    } else {
        auto *current = new NetEaseElidedLabel(NetEasePlaybackQualityText::displayName(preference, s), 14, QFont::Normal, style.grey, qualityCard);
        current->setObjectName(QStringLiteral("netease-mine-quality-value"));
        current->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
        current->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        qualityRow->addWidget(current);
        connect(qualityCard, &NetEaseTapTile::tapped, this,
                [this] { runDetached(_showPlaybackQualitySheet(), QStringLiteral("[NetEaseMineTab] quality sheet")); });
    }
    // A negative spacer takes 6 off the row's spacing of 12, so the arrow stands 6 after the value
    // while the other items keep their 12.
    qualityRow->addSpacing(6 - 12);
    qualityRow->addWidget(new Chevron(qualityCard));
    column->addWidget(qualityCard);
    column->addSpacing(12);

    // Collections
    struct MenuData {
        QString title;
        int count;
        QString icon;
        QString fallback;
        std::function<void()> onTap;
    };
    const int created = summary.createdPlaylistCount;
    const int collected = summary.collectedPlaylistCount;
    const int artists = summary.collectedArtistCount;
    const int albums = summary.collectedAlbumCount;
    // The order here is the order on screen, and the row number also goes into the row's object
    // name, so moving an entry renames the rows after it. The second picture is used when the
    // first is not found; an empty one means there is no substitute.
    const QList<MenuData> menu{
        {s.neteaseMineCreatedPlaylists(), created, QStringLiteral("assets/images/icon_add_playlist.png"), QStringLiteral("assets/images/icon_playlist_add.png"),
         [this, created] { AppNavigator::push(this, [created] { return new NetEaseMinePlaylistCollectionPage(NetEaseMinePlaylistCollectionType::created, created); }); }},
        {s.neteaseMineCollectedPlaylists(), collected, QStringLiteral("assets/images/icon_collection_playlist.png"), QString(),
         [this, collected] { AppNavigator::push(this, [collected] { return new NetEaseMinePlaylistCollectionPage(NetEaseMinePlaylistCollectionType::collected, collected); }); }},
        {s.neteaseMineFollowedArtists(), artists, QStringLiteral("assets/images/icon_follow_artists.png"), QString(),
         [this, artists] { AppNavigator::push(this, [artists] { return new NetEaseMineArtistCollectionPage(artists); }); }},
        {s.neteaseMineCollectedAlbums(), albums, QStringLiteral("assets/images/icon_follow_album.png"), QString(),
         [this, albums] { AppNavigator::push(this, [albums] { return new NetEaseMineAlbumCollectionPage(albums); }); }},
    };
    auto *menuCard = new Card(content, false);
    menuCard->setObjectName(QStringLiteral("netease-mine-menu"));
    // The four rows share this height equally after the three lines of 1 between them: (268 - 3) /
    // 4, a little over 66 each. A fifth entry would squeeze them unless the height grows too.
    menuCard->setFixedHeight(268);
    auto *menuColumn = new QVBoxLayout(menuCard);
    menuColumn->setContentsMargins(0, 0, 0, 0);
    menuColumn->setSpacing(0);
    for (int i = 0; i < menu.size(); ++i) {
        const MenuData &data = menu.at(i);
        auto *row = new NetEaseTapTile(menuCard, 12);
        row->setObjectName(QStringLiteral("netease-mine-menu-row-%1").arg(i));
        row->setAccessibleName(data.title);
        auto *rowLine = new QHBoxLayout(row);
        rowLine->setContentsMargins(16, 14, 14, 14);
        rowLine->setSpacing(12);
        rowLine->addWidget(new AssetIcon(data.icon, data.fallback, 26, 26, row));
        rowLine->addWidget(new NetEaseElidedLabel(data.title, 16, QFont::Normal, style.primaryText, row), 1);
        QLabel *count = text(QString::number(data.count), 14, QFont::Normal, style.grey, row);
        count->setObjectName(QStringLiteral("netease-mine-menu-count"));
        rowLine->addWidget(count);
        rowLine->addSpacing(6 - 12);
        rowLine->addWidget(new Chevron(row));
        connect(row, &NetEaseTapTile::tapped, this, data.onTap);
        menuColumn->addWidget(row, 1);
        if (i + 1 < menu.size()) {
            auto *rule = new QHBoxLayout;
            // The line starts below the title and not below the icon: 16 of margin, 26 of icon and
            // 12 of spacing make 54.
            rule->setContentsMargins(54, 0, 0, 0);
            rule->addWidget(new Divider(menuCard, false, 15));
            menuColumn->addLayout(rule);
        }
    }
    column->addWidget(menuCard);

    // The error is added under the rest, so the data the provider still holds stays visible and
    // usable.
    if (error) {
        column->addSpacing(10);
        QLabel *message = text(*error, 12, QFont::Normal, NetEasePageKit::errorRed(), content);
        message->setObjectName(QStringLiteral("netease-mine-error"));
        message->setWordWrap(true);
        column->addWidget(message);
    }
    m_content = content;
    NetEaseTabSupport::endList(m_scroll, content, column);
    // Done once the new content is in the scroll area. The scroll bar limits the value to its
    // range, so a body that has become shorter ends at its bottom.
    m_scroll->verticalScrollBar()->setValue(scrollValue);
}

// Runs in two waits: first for the choice in the sheet, then for the provider to apply it. Each
// wait may outlast the tab or the provider, so both are held by guarded pointers and tested again
// before use.
QCoro::Task<> NetEaseMineTab::_showPlaybackQualitySheet()
{
    QPointer<NetEaseMineTab> self(this);
    QPointer<NetEaseMineProvider> provider = m_provider;
    if (!provider || provider->isUpdatingPlaybackQuality())
        co_return;
    const Preference current = provider->playbackQualityPreference();
    // The list is fixed before the sheet opens and the same one is used for the answer, so the
    // index still fits if the provider's supported qualities change meanwhile.
    const QList<Preference> options = NetEasePlaybackQualityText::sheetOptions(provider->supportedPlaybackQualities());
    std::optional<Preference> chosen;
    if (sheetPicker()) {
        auto pick = sheetPicker()(this, options, current);
        chosen = co_await std::move(pick);
    } else {
        // The builder holds copies of the options and the current quality, so it does not matter
        // when the route runs it.
        RouteFuture future = showAppBottomSheet(this, [options, current]() -> QWidget * {
            auto *sheet = new NetEasePlaybackQualitySheet(options, current);
            // The sheet is also the context of the connection, so the connection ends with it. The
            // chosen index becomes the result of the route.
            QObject::connect(sheet, &NetEasePlaybackQualitySheet::chosen, sheet, [sheet](int index) {
                if (Navigator *owner = Navigator::of(sheet))
                    owner->pop(index);
            });
            return sheet;
        }, true, RouteSettings{QStringLiteral("/netease_playback_quality"), {}});
        const QVariant result = co_await future;
        bool ok = false;
        const int index = result.toInt(&ok);
        // All the tests are needed: a sheet closed without a choice gives a value that toInt()
        // turns into 0, and 0 on its own would pick the first option.
        if (result.isValid() && ok && index >= 0 && index < options.size())
            chosen = options.at(index);
    }
    // Without a choice nothing is sent to the provider, and the quality stays as it was.
    if (!chosen || !self || !provider)
        co_return;
    auto change = provider->setPlaybackQualityPreference(*chosen);
    const bool done = co_await std::move(change);
    // Only a failure is reported, and only if the tab still exists to show it. After a success the
    // tab follows the provider's changed signal.
    if (!done && self)
        ToastUtils::show(self, S::of(self).neteasePlaybackQualitySetFailed());
}
