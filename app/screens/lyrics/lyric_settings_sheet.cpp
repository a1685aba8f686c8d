/*
 * Builds a settings sheet of four switches, a deep-search button and two cache rows, and keeps the
 * switches in step with settings fetched and stored over an asynchronous client. The constructor
 * lays out the cards and then starts loadSettings, whose reply overwrites the four flags and is
 * pushed to the pills by refreshSwitches. A click on a pill only asks for a change: setValue
 * writes the flag, refreshes the pills and saves. Row numbers 0 to 3 tie these steps together, so
 * the order in the constructor, refreshSwitches and setValue must stay the same. The cache rows
 * and the button close the sheet first and run their callback afterwards.
 */
#include "screens/lyrics/lyric_settings_sheet.h"

#include "data/services/lyrics_client.h"
#include "generated/l10n/app_localizations.h"
#include "kit/navigation/device_scope.h"
#include "screens/lyrics/lyric_candidate.h"
#include "screens/lyrics/lyric_loading_overlay.h"
#include "screens/lyrics/lyric_search_sheets.h"
#include "screens/lyrics/lyrics_button.h"
#include "screens/lyrics/lyrics_icons.h"
#include "kit/theme/theme_palette.h"
#include "kit/widgets/common/app_button.h"
#include "kit/widgets/common/focus_frame.h"

#include <QtCore/QTimer>
#include <QtCore/QVariantAnimation>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

using Json = nlohmann::ordered_json;
using namespace LyricSheetKit;

namespace {

constexpr QRgb kSwitchOn = 0xFF52C8FF;
constexpr QRgb kSwitchOff = 0xFF5A5A60;
// The top byte is the alpha: 0x14 is 20 of 255, so a card is a white veil of about 8 % over the
// sheet.
constexpr QRgb kCardFill = 0x14FFFFFF;

// A rounded card of the sheet.
class SheetCard : public QWidget {
public:
    explicit SheetCard(QWidget *parent)
        : QWidget(parent)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgba(kCardFill));
        p.drawRoundedRect(QRectF(rect()), 14, 14);
    }
};

// A line of the cache card: the whole row is a button.
class CacheLine : public LyricsButton {
public:
    // The painter runs at each repaint, long after this constructor has returned, so it holds its
    // own copies of the text and colour.
    CacheLine(const QString &text, const QColor &color, QWidget *parent)
        : LyricsButton([text, color](QPainter &p, LyricsButton *b) {
            QFont f = b->font();
            f.setPixelSize(15);
            p.setFont(f);
            p.setPen(color);
            // The 16 px margin on each side matches the 32 taken from the elision width: a row 300
            // wide leaves 268 for the text. The max keeps that width from going negative in a very
            // narrow row.
            p.drawText(QRectF(b->rect()).adjusted(16, 0, -16, 0), Qt::AlignLeft | Qt::AlignVCenter,
                       QFontMetrics(f).elidedText(text, Qt::ElideRight, std::max(0, b->width() - 32)));
        }, parent)
    {
        setRound(false);
        setFixedHeight(50);
        setAccessibleName(text);
        // LyricsButton takes focus by Tab only; a row here also takes it by click.
        setFocusPolicy(Qt::StrongFocus);
    }
};

// The hint bubble over the whole window.
class HintBubble : public QWidget {
public:
    // Measures the text, places the bubble above the anchor and shows itself at once. The widget
    // covers the whole window, so a press anywhere lands on it and closes it.
    HintBubble(QWidget *window, QWidget *anchor, const QString &text)
        : QWidget(window)
        , m_text(text)
    {
        setObjectName(QStringLiteral("lyric-static-hint"));
        // close() also frees the bubble, so nobody has to keep or delete it.
        setAttribute(Qt::WA_DeleteOnClose);
        setGeometry(window->rect());
        const QPoint top = anchor->mapTo(window, QPoint(anchor->width() / 2, 0));
        // A window 400 wide gives 352, one of 1000 gives 420. Below 268 the floor of 220 wins over
        // the margins.
        const int maxWidth = std::clamp(window->width() - 48, 220, 420);
        QFont f = font();
        f.setPixelSize(13);
        m_font = f;
        const QFontMetrics metrics(f);
        // The height of 10000 is just room to wrap in. The 24 and 20 added to the measured text
        // are the paddings of 12 and 10 on both sides that paintEvent takes off again; change them
        // together or the text will wrap differently from what was measured.
        const QRect textRect = metrics.boundingRect(QRect(0, 0, maxWidth - 24, 10000), Qt::TextWordWrap, text);
        const int w = std::min(maxWidth, textRect.width() + 24);
        const int h = textRect.height() + 20;
        int x = top.x() - w / 2;
        // Keeps 8 px free at the window's sides. With a window of 400, a bubble of 300 and an
        // anchor at 380, x goes from 230 to 92. The inner max is needed because std::clamp is
        // undefined when its upper bound is below the lower one.
        x = std::clamp(x, 8, std::max(8, window->width() - w - 8));
        m_bubble = QRect(x, top.y() - 10 - h, w, h);
        // The arrow stays on the anchor's centre even when the bubble has been pushed sideways.
        m_arrowX = top.x();
        m_fade = new QVariantAnimation(this);
        m_fade->setDuration(120);
        m_fade->setStartValue(0.0);
        m_fade->setEndValue(1.0);
        connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            m_opacity = v.toDouble();
            update();
        });
        m_fade->start();
        show();
        raise();
        // Without the focus, key presses would not reach keyPressEvent and could not close the
        // hint.
        setFocus(Qt::PopupFocusReason);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setOpacity(m_opacity);
        // Lighter than the sheet's cards, so it stands out above the row it covers.
        p.setPen(QPen(QColor(255, 255, 255, 40), 1));
        p.setBrush(QColor::fromRgba(0xFA3C3C46));
        p.drawRoundedRect(QRectF(m_bubble).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
        p.setPen(Qt::NoPen);
        // QRect::bottom() is the last row inside the bubble, so the arrow's base at +1 touches the
        // edge, and the tip at +7 ends 4 px above the anchor.
        const QPointF tip(m_arrowX, m_bubble.bottom() + 7);
        const QPointF poly[] = {QPointF(m_arrowX - 6, m_bubble.bottom() + 1), QPointF(m_arrowX + 6, m_bubble.bottom() + 1), tip};
        p.drawPolygon(poly, 3);
        p.setPen(Qt::white);
        p.setFont(m_font);
        p.drawText(m_bubble.adjusted(12, 10, -12, -10), Qt::TextWordWrap, m_text);
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        // Accepting stops the press here; otherwise it would go on to the window underneath.
        event->accept();
        close();
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        event->accept();
        close();
    }

private:
    QString m_text;
    QFont m_font;
    QRect m_bubble;
    int m_arrowX = 0;
    double m_opacity = 0;
    QVariantAnimation *m_fade;
};

} // namespace

// ---- Switch.

LyricPillSwitch::LyricPillSwitch(bool value, QWidget *parent)
    : QAbstractButton(parent)
    , m_value(value)
    , m_position(value ? 1 : 0)
    , m_animation(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("lyric-pill-switch"));
    setFixedSize(39, 20);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    m_animation->setDuration(180);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_position = v.toDouble();
        update();
    });
    // The click leaves m_value alone and only reports the opposite. The pill moves once the owner
    // calls setValue.
    connect(this, &QAbstractButton::clicked, this, [this] { Q_EMIT toggleRequested(!m_value); });
}

// Does nothing for an unchanged value, so refreshing a whole row of pills animates only the one
// that differs.
void LyricPillSwitch::setValue(bool value)
{
    if (value == m_value)
        return;
    m_value = value;
    setAccessibleDescription(value ? QStringLiteral("on") : QStringLiteral("off"));
    m_animation->stop();
    // Starts from where the knob is drawn now, so a change made halfway, say at 0.4, turns back
    // from there without a jump.
    m_animation->setStartValue(m_position);
    m_animation->setEndValue(value ? 1.0 : 0.0);
    // A hidden pill has nobody to animate for and takes its end position directly.
    if (isVisible())
        m_animation->start();
    else
        m_position = value ? 1 : 0;
    update();
}

void LyricPillSwitch::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(FocusFrame::shows(this) ? QPen(QColor(255, 255, 255, 140), 1) : Qt::NoPen);
    const QColor off = QColor::fromRgba(kSwitchOff);
    const QColor on = QColor::fromRgba(kSwitchOn);
    const double t = m_position;
    // Blends each channel linearly. Halfway, green is 90 + (200 - 90) * 0.5 = 145.
    const QColor track(int(off.red() + (on.red() - off.red()) * t), int(off.green() + (on.green() - off.green()) * t),
                       int(off.blue() + (on.blue() - off.blue()) * t));
    p.setBrush(track);
    // The half-pixel inset leaves room for the 1 px focus outline inside the 39 × 20 widget.
    p.drawRoundedRect(QRectF(0.5, 0.5, 38, 19), 9.5, 9.5);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    // The knob travels 19 px, from x = 2 to x = 21. Its right edge then ends at 37, which leaves
    // the same 2 px gap at both ends.
    p.drawEllipse(QRectF(2 + t * 19, 2, 16, 16));
}

// ---- Sheet.

int AiLyricsSettingsSheet::heightFor(int windowHeight) { return std::min(720, int(windowHeight * 0.86)); }

AiLyricsSettingsSheet::AiLyricsSettingsSheet(Inputs inputs, QWidget *parent)
    : QWidget(parent)
    , m_inputs(std::move(inputs))
{
    setObjectName(QStringLiteral("lyric-settings-sheet"));
    publishDarkSheetTheme(this);
    const ThemePalette theme = ThemePalette::of(this);
    const S &s = S::of(this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 0, 20, 20);
    column->setSpacing(0);
    column->addWidget(headerRow(this, s.lyricsAiSettingsTitle(), true));
    column->addSpacing(12);

    // Only the cards scroll; the header above and the action button below stay in place on a low
    // window.
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    // Has no parent yet: setWidget hands it to the scroll area, which then owns it.
    auto *body = new QWidget;
    auto *cards = new QVBoxLayout(body);
    cards->setContentsMargins(0, 0, 0, 0);
    cards->setSpacing(12);

    auto *switches = new SheetCard(body);
    auto *switchRows = new QVBoxLayout(switches);
    switchRows->setContentsMargins(16, 4, 16, 4);
    switchRows->setSpacing(0);
    // The second argument must equal the place of the call in this sequence, because buildItem
    // appends its pill to m_switches and refreshSwitches finds it by index.
    switchRows->addWidget(buildItem(&m_local, 0, s.lyricsSettingLocalLoad(), false));
    switchRows->addWidget(buildItem(&m_network, 1, s.lyricsSettingNetworkLoad(), false));
    switchRows->addWidget(buildItem(&m_ai, 2, s.lyricsSettingAiLoad(), false));
    switchRows->addWidget(buildItem(&m_static, 3, s.lyricsSettingAiStaticDisplay(), true));
    cards->addWidget(switches);

    auto *deep = new SheetCard(body);
    auto *deepColumn = new QVBoxLayout(deep);
    deepColumn->setContentsMargins(16, 14, 16, 14);
    deepColumn->setSpacing(6);
    deepColumn->addWidget(textLabel(deep, s.aiEncyclopediaForceWebSearch(), 15, true, theme.primaryText));
    auto *reason = textLabel(deep, s.lyricsSettingAiDeepSearchReason(), 13, false, theme.secondaryText);
    reason->setWordWrap(true);
    deepColumn->addWidget(reason);
    cards->addWidget(deep);

    auto *cache = new SheetCard(body);
    auto *cacheColumn = new QVBoxLayout(cache);
    cacheColumn->setContentsMargins(0, 0, 0, 0);
    cacheColumn->setSpacing(0);
    auto *clearCurrent = new CacheLine(s.lyricsClearCurrentCache(), theme.primaryText, cache);
    clearCurrent->setObjectName(QStringLiteral("lyric-clear-current-cache"));
    auto *rule = new QWidget(cache);
    rule->setFixedHeight(1);
    rule->setAutoFillBackground(true);
    QPalette rp = rule->palette();
    rp.setColor(QPalette::Window, theme.divider);
    rule->setPalette(rp);
    auto *clearAll = new CacheLine(s.lyricsClearAllCache(), theme.destructive, cache);
    clearAll->setObjectName(QStringLiteral("lyric-clear-all-cache"));
    cacheColumn->addWidget(clearCurrent);
    cacheColumn->addWidget(rule);
    cacheColumn->addWidget(clearAll);
    cards->addWidget(cache);
    // Takes up the spare height of a tall sheet, so the cards keep their own heights at the top.
    cards->addStretch(1);
    scroll->setWidget(body);
    column->addWidget(scroll, 1);
    column->addSpacing(12);

    auto *action = new AppButton(s.aiEncyclopediaForceWebSearchAction(), AppButton::Kind::primary, this);
    action->setObjectName(QStringLiteral("lyric-deep-search"));
    column->addWidget(action);

    connect(clearCurrent, &QAbstractButton::clicked, this, [this] { closeThen(m_inputs.clearCurrentCache); });
    connect(clearAll, &QAbstractButton::clicked, this, [this] { closeThen(m_inputs.clearAllCache); });
    connect(action, &QAbstractButton::clicked, this, [this] { closeThen(m_inputs.deepSearch); });
    // Comes last because the reply is written to pills that must exist by then. The coroutine runs
    // up to its first suspension and finishes later, so the sheet first shows the default flags.
    loadSettings();
}

// Makes one row: title, optional hint button, pill. The flag behind the pointer is read once for
// the first state; later changes arrive through refreshSwitches, and clicks go to setValue with
// the row number.
QWidget *AiLyricsSettingsSheet::buildItem(bool *value, int row, const QString &title, bool withHint)
{
    const ThemePalette theme = ThemePalette::of(this);
    auto *item = new QWidget(this);
    item->setFixedHeight(52);
    auto *line = new QHBoxLayout(item);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(6);
    auto *label = textLabel(item, title, 15, false, theme.primaryText);
    label->setToolTip(title);
    // Ignoring the label's size hint keeps a long title from widening the sheet; the tooltip still
    // gives it in full.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    label->setMinimumWidth(40);
    if (withHint) {
        // Here the label keeps its natural width, so the hint button sits right behind the text,
        // and the stretch after it pushes the pill to the right edge.
        label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        line->addWidget(label, 0);
        m_hintButton = new LyricsButton([](QPainter &p, LyricsButton *b) {
            LyricsIcons::paint(p, LyricsIcons::Icon::explanation, QRectF(b->rect()), ThemePalette::of(b).secondaryText);
        }, item);
        m_hintButton->setObjectName(QStringLiteral("lyric-static-hint-button"));
        m_hintButton->setFixedSize(20, 20);
        m_hintButton->setToolTip(S::of(this).lyricsAiStaticDisplayHint());
        connect(m_hintButton, &QAbstractButton::clicked, this, [this] { showAiStaticDisplayHintDialog(this, m_hintButton); });
        line->addWidget(m_hintButton, 0, Qt::AlignVCenter);
        line->addStretch(1);
    } else {
        line->addWidget(label, 1);
    }
    auto *pill = new LyricPillSwitch(*value, item);
    pill->setAccessibleName(title);
    m_switches.append(pill);
    connect(pill, &LyricPillSwitch::toggleRequested, this, [this, row](bool wanted) { setValue(row, wanted); });
    line->addWidget(pill, 0, Qt::AlignVCenter);
    return item;
}

void AiLyricsSettingsSheet::refreshSwitches()
{
    const bool values[] = {m_local, m_network, m_ai, m_static};
    for (int i = 0; i < m_switches.size(); ++i)
        m_switches[i]->setValue(values[i]);
}

// Changes the flag and the pill at once, without waiting for the save to succeed. Row 3 also tells
// the page, which shows the display mode directly.
void AiLyricsSettingsSheet::setValue(int row, bool value)
{
    bool *fields[] = {&m_local, &m_network, &m_ai, &m_static};
    *fields[row] = value;
    refreshSwitches();
    if (row == 3 && m_inputs.setPageStaticDisplay)
        m_inputs.setPageStaticDisplay(value);
    saveSettings();
}

QCoro::Task<> AiLyricsSettingsSheet::loadSettings()
{
    // The sheet can be destroyed while the request is pending. After the co_await no member may be
    // touched until this pointer has been tested.
    QPointer<AiLyricsSettingsSheet> self(this);
    const std::optional<Json> reply = co_await DeviceScope::of(this).lyrics().getLyricSettings();
    if (!self)
        co_return;
    if (reply && reply->is_object()) {
        // The camel-case key wins whenever it is present, even if it holds false; the snake-case
        // key is only a fallback. With neither key the flag becomes false, which also turns off
        // the local source that is on by default.
        const auto read = [&](const char *camel, const char *snake) {
            if (reply->contains(camel))
                return LyricReplyRules::_parseBool(reply->at(camel));
            return reply->contains(snake) && LyricReplyRules::_parseBool(reply->at(snake));
        };
        m_local = read("localEnabled", "local_enabled");
        m_network = read("networkEnabled", "network_enabled");
        m_ai = read("aiEnabled", "ai_enabled");
        m_static = read("aiDisableAutoScroll", "ai_disable_auto_scroll");
        refreshSwitches();
        if (m_inputs.setPageStaticDisplay)
            m_inputs.setPageStaticDisplay(m_static);
    }
    // Reached on a failed or malformed reply too. The flags then keep their former values and the
    // sheet still counts as loaded.
    m_notLoaded = false;
    Q_EMIT loaded();
}

// Sends the four flags together, so a single toggle also writes the other three as they stand.
QCoro::Task<> AiLyricsSettingsSheet::saveSettings()
{
    QPointer<AiLyricsSettingsSheet> self(this);
    co_await DeviceScope::of(this).lyrics().updateLyricSettings(m_local, m_network, m_ai, m_static);
    if (self)
        Q_EMIT self->saved();
}

void AiLyricsSettingsSheet::closeThen(const std::function<void()> &action)
{
    // The argument refers to a member of this sheet, which closing may destroy, so the function is
    // copied before the route is closed.
    const std::function<void()> run = action;
    closeRouteOf(this);
    // No context object is given, so the callback fires even after the sheet is gone. The zero
    // delay lets the current click handler return first.
    if (run)
        QTimer::singleShot(0, run);
}

// Returns null without a context or a visible anchor. The bubble belongs to the window and deletes
// itself on closing, so the returned pointer must not be kept past that.
QWidget *showAiStaticDisplayHintDialog(QWidget *context, QWidget *anchor)
{
    if (!context || !anchor || !anchor->isVisible())
        return nullptr;
    QWidget *window = context->window();
    return new HintBubble(window, anchor, S::of(context).lyricsAiStaticDisplayHint());
}
