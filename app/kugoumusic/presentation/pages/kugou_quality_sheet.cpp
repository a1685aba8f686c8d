/*
 * Turns the server's list of Kugou music qualities into rows of a modal bottom sheet and reports
 * which one the user picked. Raw options pass through visibleOptions, which swaps known keys for
 * built-in entries and drops hidden ones; the caller then hands a list of choices to
 * showKugouQualitySheet. That coroutine pushes the sheet on the root navigator, and a click on a
 * row travels as the chosen signal to a pop carrying the row's index, which is turned back into a
 * choice when the await resumes. An empty optional means nothing was picked. A presenter set by
 * tests replaces the whole sheet, navigator included.
 */
#include "kugoumusic/presentation/pages/kugou_quality_sheet.h"

#include "generated/l10n/app_localizations.h"
#include "kugoumusic/presentation/widgets/kugou_style.h"
#include "kugoumusic/presentation/widgets/kugou_widget_kit.h"
#include "kit/navigation/app_scope.h"
#include "kit/navigation/navigator.h"
#include "kit/theme/pixel_font.h"
#include "kit/widgets/common/bottom_sheet.h"
#include "kit/widgets/common/focus_frame.h"
#include "kit/widgets/common/ui_text.h"
#include "providers/theme_provider.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QVBoxLayout>

namespace {

constexpr quint32 kAccent = 0xFFE6B07A;
// Strip at the trailing edge of a row kept free for the tick whether or not the row is selected,
// so titles elide at the same width in both states.
constexpr int kCheckWidth = 36;

// Handed out by reference so the test setter can assign through it. It starts empty, and an empty
// function is what makes showKugouQualitySheet build the real sheet.
KugouQualitySheetPresenter &qualityPresenter()
{
    static KugouQualitySheetPresenter presenter;
    return presenter;
}

// The quality sheet's route: the page's 55 % black barrier in place of the theme's scrim.
class QualitySheetRoute : public ModalBottomSheetRoute {
public:
    using ModalBottomSheetRoute::ModalBottomSheetRoute;
    QColor barrierColor() const override { return QColor(0, 0, 0, 140); }
};

// The small quality mark: a lilac crown tile for the top qualities, a gold note tile otherwise.
void paintQualityBadge(QPainter &p, const QRectF &r, bool ultra)
{
    QLinearGradient fill(r.topLeft(), r.bottomRight());
    fill.setColorAt(0, ultra ? QColor(0xF1, 0xE0, 0xFF) : QColor::fromRgba(KugouColors::goldLight));
    fill.setColorAt(1, ultra ? QColor(0x9B, 0x7B, 0xD8) : QColor::fromRgba(KugouColors::goldDeep));
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(r, 4, 4);
    p.setPen(QPen(QColor::fromRgba(KugouColors::onGold), 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    const QPointF c = r.center();
    // The glyphs are drawn on a 16-unit grid scaled to the tile's height: a 16 px tile gives u =
    // 1, so the crown spans 10 px across and 7 px down around the centre.
    const double u = r.height() / 16.0;
    if (ultra) {
        p.drawPolyline(QPolygonF({c + QPointF(-5 * u, 3 * u), c + QPointF(-5 * u, -3 * u), c + QPointF(-2.5 * u, 0), c + QPointF(0, -4 * u),
                                  c + QPointF(2.5 * u, 0), c + QPointF(5 * u, -3 * u), c + QPointF(5 * u, 3 * u), c + QPointF(-5 * u, 3 * u)}));
    } else {
        p.drawLine(c + QPointF(1.5 * u, -4 * u), c + QPointF(1.5 * u, 2.5 * u));
        p.drawLine(c + QPointF(1.5 * u, -4 * u), c + QPointF(4.5 * u, -2.5 * u));
        p.setBrush(QColor::fromRgba(KugouColors::onGold));
        p.drawEllipse(c + QPointF(-0.5 * u, 2.5 * u), 2 * u, 1.6 * u);
    }
}

} // namespace

namespace KugouQualityChoices {

const QList<KugouQualityChoice> &_builtInQualityOptions()
{
    static const QList<KugouQualityChoice> options{
        {QStringLiteral("dsd"), QStringLiteral("DSD"), QStringLiteral("原生无损DSD硬解 听见音乐细节"), true, true},
        {QStringLiteral("tape_192khz"), QStringLiteral("192khz超母带"), QStringLiteral("高精度采样，专业级标杆听感"), true, true},
        {QStringLiteral("tape_96khz"), QStringLiteral("96khz母带"), QStringLiteral("精准解析，呈现本真细节"), true, true},
        {QStringLiteral("hires2"), QStringLiteral("Hi-Res"), QStringLiteral("48-192kHz/24bit"), true, true},
        {QStringLiteral("flac"), QStringLiteral("无损（FLAC）"), QStringLiteral("44.1kHz/16bit"), true, true},
        {QStringLiteral("high"), QStringLiteral("高品音质"), QStringLiteral("高品质压缩音频"), false, true},
        {QStringLiteral("standard"), QStringLiteral("标准音质"), QStringLiteral("流畅播放，节省网络流量"), false, true},
    };
    return options;
}

// For a known key the whole built-in entry wins and the server's label is ignored. The match is
// case-sensitive after trimming: " flac " finds the built-in entry, "FLAC" does not. An unknown
// key keeps its label, or shows the key itself when the label is empty, and counts as premium with
// no subtitle.
KugouQualityChoice _mapRemoteQualityOption(const KugouMusicQualityOption &option)
{
    const QString key = option.key.trimmed();
    for (const KugouQualityChoice &builtIn : _builtInQualityOptions())
        if (builtIn.key == key)
            return builtIn;
    return KugouQualityChoice{key, option.label.isEmpty() ? key : option.label, QString(), true, false};
}

// Checks the key without regard to case, then the title, so an entry with an unfamiliar key is
// still hidden when its label names one of these formats. The title tested is the untranslated
// one, so the outcome doesn't depend on the interface language.
bool _isHiddenQualityOption(const KugouQualityChoice &option)
{
    const QString key = option.key.trimmed().toLower();
    if (key == QLatin1String("dolby") || key == QLatin1String("viper_atmos"))
        return true;
    const QString title = option.title.trimmed();
    return title.contains(QStringLiteral("杜比")) || title.contains(QStringLiteral("全景声"));
}

// Keeps the server's order and any repeated keys. An option whose key is blank after trimming is
// dropped even if it has a label.
QList<KugouQualityChoice> visibleOptions(const QList<KugouMusicQualityOption> &options)
{
    QList<KugouQualityChoice> kept;
    for (const KugouMusicQualityOption &option : options) {
        const KugouQualityChoice mapped = _mapRemoteQualityOption(option);
        if (!mapped.key.isEmpty() && !_isHiddenQualityOption(mapped))
            kept.append(mapped);
    }
    return kept;
}

QString _localizedQualityTitle(const QWidget *context, const KugouQualityChoice &option)
{
    // Server-supplied text is shown as it came; only built-in wording is translated.
    if (!option.isBuiltIn)
        return option.title;
    if (option.key == QLatin1String("high"))
        return S::of(context).kugouQualityHigh();
    if (option.key == QLatin1String("standard"))
        return S::of(context).kugouQualityStandard();
    return localizedUiText(context, option.title);
}

QString _localizedQualitySubtitle(const QWidget *context, const KugouQualityChoice &option)
{
    if (!option.isBuiltIn)
        return option.subtitle;
    if (option.key == QLatin1String("high"))
        return S::of(context).kugouQualityHighDescription();
    if (option.key == QLatin1String("standard"))
        return S::of(context).kugouQualityStandardDescription();
    return localizedUiText(context, option.subtitle);
}

bool usesUltraBadge(const QString &key) { return key == QLatin1String("dsd") || key == QLatin1String("tape_192khz"); }

} // namespace KugouQualityChoices

KugouQualityOptionTile::KugouQualityOptionTile(const KugouQualityChoice &option, bool selected, bool showTrialBadge, QWidget *parent)
    : KugouEnterButton(parent)
    , m_option(option)
    , m_selected(selected)
    , m_trial(showTrialBadge && option.isPremium)
{
    m_title = KugouQualityChoices::_localizedQualityTitle(this, option);
    m_subtitle = KugouQualityChoices::_localizedQualitySubtitle(this, option);
    setText(m_title);
    setAccessibleName(m_title);
    setAccessibleDescription(m_subtitle);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::StrongFocus);
    // KugouQualityPickerSheet::sizeHint counts 68 px per row; change both together.
    setFixedHeight(68);
}

void KugouQualityOptionTile::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (underMouse() || FocusFrame::shows(this))
        p.fillRect(rect(), QColor(255, 255, 255, 20));
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Lay out as left-to-right, then mirror each piece's x for right-to-left.
    const int w = width();
    // Example: in a 480 px row, a piece at x 20 and 100 wide moves to 480 - 120 = 360.
    auto place = [rtl, w](const QRectF &r) { return rtl ? QRectF(w - r.right(), r.top(), r.width(), r.height()) : r; };
    // The side is already chosen here, so AlignAbsolute stops Qt from swapping left and right a
    // second time in a right-to-left layout.
    const Qt::Alignment lead = Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft);

    const QFont title = pixelFont(font(), 15, m_selected ? QFont::DemiBold : QFont::Normal);
    const QFontMetrics tm(title);
    const QFont tag = pixelFont(font(), 10, QFont::DemiBold);
    const QFontMetrics gm(tag);
    const QString trial = S::of(this).audition();
    const double badgeW = 22;
    const double trialW = m_trial ? gm.horizontalAdvance(trial) + 10 : 0;
    const double left = 20;
    const double right = w - 20 - kCheckWidth;
    // The title gets what is left once the badges are paid for. In a 480 px row the span is 20 to
    // 424, so 404 - 22 - 6 = 376 px, less the tag and its gap when there is one. The floor at zero
    // covers very narrow rows.
    const double room = qMax(0.0, right - left - badgeW - 6 - (m_trial ? trialW + 6 : 0));
    const QString shown = tm.elidedText(m_title, Qt::ElideRight, int(room));
    const double titleW = tm.horizontalAdvance(shown);
    const double top = 12;
    p.setFont(title);
    p.setPen(m_selected ? QColor::fromRgba(kAccent) : QColor(Qt::white));
    p.drawText(place(QRectF(left, top, titleW + 1, 22)), Qt::AlignVCenter | lead, shown);
    // The badges follow the elided title's real width, not the reserved room, so they sit right
    // after a short title.
    double x = left + titleW + 6;
    paintQualityBadge(p, place(QRectF(x, top + 3, badgeW, 16)), KugouQualityChoices::usesUltraBadge(m_option.key));
    x += badgeW + 6;
    if (m_trial) {
        const QRectF pill = place(QRectF(x, top + 3, trialW, 16));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xFF, 0x8A, 0x3D));
        p.drawRoundedRect(pill, 4, 4);
        p.setFont(tag);
        p.setPen(Qt::white);
        p.drawText(pill, Qt::AlignCenter, trial);
    }
    QFont sub = font();
    sub.setPixelSize(12);
    p.setFont(sub);
    p.setPen(QColor::fromRgba(KugouColors::grey));
    const QRectF subRect = place(QRectF(left, top + 24, right - left, 20));
    p.drawText(subRect, Qt::AlignVCenter | lead, QFontMetrics(sub).elidedText(m_subtitle, Qt::ElideRight, int(subRect.width())));
    if (m_selected) {
        const double cx = rtl ? 20 + 8 : w - 20 - kCheckWidth + 12;
        paintKugouCheck(p, QPointF(cx, height() / 2.0), QColor::fromRgba(kAccent));
    }
}

KugouQualityPickerSheet::KugouQualityPickerSheet(const QList<KugouQualityChoice> &options, const QString &selectedKey, bool showTrialBadges,
                                                 QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("kugou-quality-sheet"));
    setMaximumWidth(560);
    // The Kugou pages are dark in every theme; the sheet's frame is drawn on the dark card.
    AppScope::publish(this, new ThemeProvider(this));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 16);
    column->setSpacing(0);
    for (int i = 0; i < options.size(); ++i) {
        const KugouQualityChoice option = options.at(i);
        auto *row = new KugouQualityOptionTile(option, option.key == selectedKey, showTrialBadges, this);
        row->setObjectName(QStringLiteral("kugou-quality-row-%1").arg(i));
        // The option is captured by value because the loop's copy is gone by the time a click
        // arrives.
        connect(row, &QAbstractButton::clicked, this, [this, option] { Q_EMIT chosen(option); });
        m_rows.append(row);
        column->addWidget(row);
    }
}

// Repeats the layout's 8 px top and 16 px bottom margins: seven rows give 8 + 476 + 16 = 500.
QSize KugouQualityPickerSheet::sizeHint() const { return QSize(480, 8 + int(m_rows.size()) * 68 + 16); }

void KugouQualityPickerSheet::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paintKugouSheetPanel(p, this);
}

// Focus starts on the current quality so keyboard movement begins there. With no matching key the
// sheet takes focus itself, so key presses still reach keyPressEvent.
void KugouQualityPickerSheet::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    for (KugouQualityOptionTile *row : m_rows) {
        if (row->isSelectedRow()) {
            row->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    setFocus(Qt::OtherFocusReason);
}

void KugouQualityPickerSheet::keyPressEvent(QKeyEvent *event)
{
    if (!kugouSheetKey(this, event, QList<QWidget *>(m_rows.begin(), m_rows.end())))
        QWidget::keyPressEvent(event);
}

// Passing an empty function brings the real sheet back.
void setKugouQualitySheetForTesting(KugouQualitySheetPresenter presenter) { qualityPresenter() = std::move(presenter); }

// The list and key are taken by value because the coroutine outlives the call; references could
// dangle once it suspends.
QCoro::Task<std::optional<KugouQualityChoice>> showKugouQualitySheet(QWidget *context, QList<KugouQualityChoice> options,
                                                                     QString selectedKey, bool showTrialBadges)
{
    if (qualityPresenter()) {
        auto answer = qualityPresenter()(context, options, selectedKey, showTrialBadges);
        co_return co_await std::move(answer);
    }
    Navigator *navigator = Navigator::rootOf(context);
    if (!navigator)
        co_return std::nullopt;
    RouteFuture future = navigator->push(new QualitySheetRoute(
        [options, selectedKey, showTrialBadges]() -> QWidget * {
            auto *sheet = new KugouQualityPickerSheet(options, selectedKey, showTrialBadges);
            // The sheet is built without a parent, so its navigator is looked up at click time,
            // when it is in place. Equal options resolve to the first one's index.
            QObject::connect(sheet, &KugouQualityPickerSheet::chosen, sheet, [sheet, options](const KugouQualityChoice &option) {
                if (Navigator *owner = Navigator::of(sheet))
                    owner->pop(int(options.indexOf(option)));
            });
            return sheet;
        },
        true, RouteSettings{QStringLiteral("/kugou_default_quality"), {}}));
    const QVariant result = co_await future;
    bool ok = false;
    const int index = result.toInt(&ok);
    // An invalid QVariant converts to 0, which would read as the first option, so validity and ok
    // are tested before the range check that guards options.at.
    if (!result.isValid() || !ok || index < 0 || index >= options.size())
        co_return std::nullopt;
    co_return options.at(index);
}
