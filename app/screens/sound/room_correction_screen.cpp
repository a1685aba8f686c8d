/*
 * Builds the room-correction page from the provider's state and rebuilds it when the provider
 * reports a change. The page has two shapes: a quiet-room introduction while nothing is stored or
 * loaded, otherwise a card for the current profile, the list of profiles and an optional report.
 * Rebuilding compares a text key of the displayed values with the last one, so an unchanged state
 * leaves the widgets alone. User actions run as detached coroutines that wait for a sheet, a route
 * or the provider. After such a wait they check that the screen still exists and is visible before
 * touching it, and the page catches up through the provider's change signal.
 */
#include "screens/sound/room_correction_screen.h"
#include "screens/sound/room_measurement_wizard/room_measurement_wizard.h"

#include "core/utils/task_utils.h"
#include "generated/l10n/app_localizations.h"
#include "kit/navigation/app_navigator.h"
#include "kit/navigation/app_scope.h"
#include "kit/navigation/navigator.h"
#include "kit/theme/pixel_font.h"
#include "screens/sound/enter_click_button.h"
#include "screens/sound/room_acoustics_info_dialog.h"
#include "screens/sound/room_correction_report_panel.h"
#include "kit/theme/theme_palette.h"
#include "kit/widgets/common/app_button.h"
#include "kit/widgets/common/bottom_sheet.h"
#include "kit/widgets/common/focus_frame.h"
#include "kit/widgets/common/pull_to_refresh.h"
#include "kit/widgets/common/settings_item_switch.h"
#include "kit/widgets/common/snack_bar.h"
#include "providers/sound_processing_provider.h"
#include "kit/theme/text_colour.h"

#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace {

// Colour comes from a palette role, not a fixed value, so a parent can recolour its labels by
// setting its own palette. The profile card relies on this: it sets WindowText and
// PlaceholderText, and both kinds of label follow.
QLabel *label(const QString &text, int px, QWidget *parent, bool secondary = false, bool bold = false)
{
    QLabel *l = soundTextLabel(text, px, bold ? QFont::Bold : QFont::Normal, parent);
    if (secondary)
        l->setForegroundRole(QPalette::PlaceholderText);
    return l;
}

// A focusable, hoverable row that Enter or Space activates.
class RowButton : public EnterClickButton {
public:
    explicit RowButton(QWidget *parent) : EnterClickButton(parent)
    {
        setFocusPolicy(Qt::StrongFocus);
        setAttribute(Qt::WA_Hover);
        setCursor(Qt::PointingHandCursor);
    }
    // Draws the row's content in place of the button's own look; while it is empty, at most the
    // focus frame appears. It runs at each paint, long after the function that set it has
    // returned, so it must hold copies and not references to locals.
    std::function<void(QPainter &, RowButton *)> painter;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (painter)
            painter(p, this);
        // Drawn last so that the row's fill cannot cover it. Pen and brush are set anew because
        // the painter callback leaves its own behind.
        if (FocusFrame::shows(this)) {
            p.setPen(QPen(ThemePalette::of(this).accent, 1.5));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 14, 14);
        }
    }
};

// The background of the current-profile card. The on state is fixed at construction, so switching
// the correction means building a new card, not updating this one.
class ProfileCard : public QWidget {
public:
    ProfileCard(bool on, QWidget *parent) : QWidget(parent), m_on(on) { setMinimumHeight(on ? 138 : 118); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
        if (m_on) {
            QLinearGradient g(r.topLeft(), r.bottomRight());
            g.setColorAt(0, QColor::fromRgb(0x2A5BD8));
            g.setColorAt(1, QColor::fromRgb(0x6A3FD0));
            p.setPen(Qt::NoPen);
            p.setBrush(g);
            p.drawRoundedRect(r, 20, 20);
            // The low opacity is meant for the icon alone, so it is set back to 1 right after.
            p.setOpacity(0.14);
            // The icon box is 154 square in the top right corner, cut to the card. At the minimum
            // height of 138 the card rectangle is 136 high, so the icon gets 154 by 136 and does
            // not spill below the edge.
            SoundIcons::paint(p, SoundIcons::Icon::roomCalibration, QRectF(r.right() - 154, r.top(), 154, 154).intersected(r), Qt::white);
            p.setOpacity(1);
        } else {
            p.setPen(QPen(QColor(255, 255, 255, 22), 1));
            p.setBrush(QColor::fromRgb(0x1C1E24));
            p.drawRoundedRect(r, 20, 20);
        }
    }

private:
    bool m_on;
};

class Illustration : public QWidget {
public:
    // The drawing is placed around the centre with fixed offsets. Its lowest point, the finger,
    // ends 60 below the centre, which at height 150 is 135, so a smaller height needs smaller
    // offsets too.
    explicit Illustration(QWidget *parent) : QWidget(parent) { setFixedHeight(150); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // A face in profile with a finger to the lips, drawn in the icon line style.
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QPointF c(width() / 2.0, height() / 2.0);
        QPen pen(QColor::fromRgb(0x7FB2FF), 2.2);
        pen.setCapStyle(Qt::RoundCap);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(c, 52, 58);
        // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock.
        // From 200 over 140 degrees runs along the bottom of the box to 340, which gives the
        // mouth.
        p.drawArc(QRectF(c.x() - 22, c.y() + 8, 44, 22), 200 * 16, 140 * 16);
        p.drawLine(QPointF(c.x(), c.y() - 8), QPointF(c.x(), c.y() + 40));
        p.drawRoundedRect(QRectF(c.x() - 5, c.y() + 30, 10, 30), 5, 5);
        p.drawEllipse(QPointF(c.x() - 20, c.y() - 16), 3, 3);
        p.drawEllipse(QPointF(c.x() + 20, c.y() - 16), 3, 3);
        // Three arcs open out to the right, each spanning -50 to 50 degrees. Their boxes stay
        // centred on the same height: the first is 40 high from -20, the third 72 high from -36.
        for (int i = 0; i < 3; ++i)
            p.drawArc(QRectF(c.x() + 62 + i * 10, c.y() - 20 - i * 8, 20 + i * 6, 40 + i * 16), -50 * 16, 100 * 16);
    }
};

// Makes the common top of the bottom sheets and hands back its column through rows, so the caller
// can append its controls below the texts. The column belongs to the sheet; the sheet itself has
// no parent yet and is passed on by the builder that called this.
QWidget *sheetFrame(const QString &title, const QString &description, QVBoxLayout **rows)
{
    auto *sheet = new QWidget;
    auto *column = new QVBoxLayout(sheet);
    column->setContentsMargins(20, 12, 20, 20);
    column->setSpacing(10);
    column->addWidget(label(title, 18, sheet, false, true));
    column->addWidget(label(description, 13, sheet, true));
    *rows = column;
    return sheet;
}

// Closes the sheet that holds the given widget, and the value becomes what the waiting coroutine
// receives. Without a navigator above the widget nothing happens.
void popWith(QWidget *from, const QVariant &value)
{
    if (Navigator *n = Navigator::of(from))
        n->pop(value);
}

} // namespace

// The provider may be null here; showEvent then looks for one. Just one of the two places connects
// its signal, because showEvent does so only when none was passed in, so a change never triggers
// two rebuilds.
RoomCorrectionScreen::RoomCorrectionScreen(SoundProcessingProvider *provider, QWidget *parent)
    : SoundPageScaffold(QString(), parent)
    , m_provider(provider)
{
    setObjectName(QStringLiteral("room-calibration-home"));
    backButton()->setObjectName(QStringLiteral("room-calibration-back"));
    m_content = new QWidget(bodyWidget());
    m_contentLayout = new QVBoxLayout(m_content);
    m_contentLayout->setContentsMargins(0, 0, 0, 0);
    body()->addWidget(m_content);
    // Room for the floating main button: it is 52 high and sits 24 above the bottom edge, 76 in
    // all, so the end of the content can scroll clear of it.
    body()->addSpacing(80);
    body()->addStretch(1);
    // A child of the screen and not of the scrolled body, so it stays in place while the page
    // scrolls and survives rebuilds. resizeEvent gives it its position.
    m_primary = new AppButton(QString(), AppButton::Kind::primary, this);
    m_primary->setObjectName(QStringLiteral("room-calibration-primary-action"));
    connect(m_primary, &QAbstractButton::clicked, this, [this] { runDetached(_openMeasurementWizard(), QStringLiteral("room wizard")); });
    auto *pull = new PullToRefresh(scrollArea());
    connect(pull, &PullToRefresh::refreshRequested, this, [this, pull] {
        QPointer<PullToRefresh> spinner(pull);
        // The lambda captures nothing and takes both pointers as parameters. Parameters are copied
        // into the coroutine frame, while captures would live in the lambda object, which is gone
        // once this statement ends and the coroutine may still be suspended.
        runDetached([](QPointer<RoomCorrectionScreen> self, QPointer<PullToRefresh> spinner) -> QCoro::Task<> {
            if (self)
                co_await self->_refreshRoomData();
            // Outside the check on the screen, so the spinner stops even when the refresh had no
            // provider to ask. The pointer is checked on its own because the widget may have been
            // destroyed during the wait.
            if (spinner)
                spinner->setRefreshing(false);
        }(this, spinner), QStringLiteral("room refresh"));
    });
    if (m_provider)
        connect(m_provider, &SoundProcessingProvider::changed, this, &RoomCorrectionScreen::_rebuild);
    _rebuild();
}

// False while the screen or an ancestor is hidden. The coroutines test it after a wait, together
// with their guarded pointer, which must come first since this call needs a living object.
bool RoomCorrectionScreen::_stillShown() const { return isVisible(); }

// A loaded correction counts even when the profile list is empty, so its switch stays within
// reach.
bool RoomCorrectionScreen::isProfileView(const SoundProcessingState &state, const QList<RoomCorrectionProfileSummary> &profiles)
{
    return !profiles.isEmpty() || state.roomCorrectionTapCount > 0;
}

// Picks the frequency range shown on the card, from the most specific source to the least: the
// report, the active profile, then a default by id prefix. With no taps, or with an id that starts
// with neither prefix, the legacy text is returned before any of these is looked at.
QString RoomCorrectionScreen::bandText(const S &s, const SoundProcessingState &state, const std::optional<RoomCorrectionReport> &report,
                                       const std::optional<RoomCorrectionProfileSummary> &active)
{
    const QString id = state.roomCorrectionProfileId;
    const bool lf4 = id.startsWith(QLatin1String("LF4")), lf3 = id.startsWith(QLatin1String("LF3"));
    if (state.roomCorrectionTapCount <= 0 || !(lf3 || lf4))
        return s.legacyRoomProfile();
    const QChar dash(0x2013);
    if (report)
        return QString::number(report->correctionStartHz) + dash + QString::number(report->correctionEndHz) + QStringLiteral(" Hz");
    // Without a report the profile's own band, else the band of its generation.
    if (active && active->correctionStartHz > 0 && active->correctionEndHz > 0)
        return QString::number(active->correctionStartHz) + dash + QString::number(active->correctionEndHz) + QStringLiteral(" Hz");
    // With neither report nor profile band, an id starting with LF4 gives 40–500 Hz and one
    // starting with LF3 gives 40–300 Hz. Other ids have already returned above.
    return QStringLiteral("40") + dash + (lf4 ? QStringLiteral("500") : QStringLiteral("300")) + QStringLiteral(" Hz");
}

// Collects the card's chips in display order: points, sample rate, band. The first two are left
// out when their value is zero or less, while the band is always added, so the list is never
// empty.
QStringList RoomCorrectionScreen::cardFacts(const S &s, const SoundProcessingState &state, const std::optional<RoomCorrectionReport> &report,
                                            const std::optional<RoomCorrectionProfileSummary> &active)
{
    QStringList facts;
    const qint64 points = active ? active->measurementPointCount : 0;
    if (points == 1)
        facts << s.roomCalibrationSinglePoint();
    else if (points >= 2)
        facts << s.roomCalibrationMultiplePoints(points);
    // The state holds hertz: 48000 is shown as 48 kHz.
    if (state.roomCorrectionSampleRate > 0)
        facts << QString::number(state.roomCorrectionSampleRate / 1000) + QStringLiteral(" kHz");
    facts << bandText(s, state, report, active);
    return facts;
}

// Joins point count, microphone kind and creation day into the second line of a tile. The day is
// converted to local time first, since near midnight it can differ from the stored one, and is
// left out when the profile has none.
QString RoomCorrectionScreen::tileSubtitle(const S &s, const RoomCorrectionProfileSummary &p)
{
    QStringList parts;
    parts << (p.measurementPointCount == 1 ? s.roomCalibrationSinglePoint() : s.roomCalibrationMultiplePoints(p.measurementPointCount));
    parts << (p.calibratedMicrophone ? s.measurementProfessionalMicrophone() : s.measurementPhoneQuickMeasurement());
    if (p.createdAt)
        parts << p.createdAt->toLocalTime().toString(QStringLiteral("yyyy.MM.dd"));
    return parts.join(QStringLiteral(" · "));
}

// Clearing the key forces the rebuild, so the page is built again even if the value is the one
// already held.
void RoomCorrectionScreen::setReportExpanded(bool expanded)
{
    m_reportExpanded = expanded;
    m_builtKey.clear();
    _rebuild();
}

// Copies the provider's data, compares its key with that of the page on display, and on a
// difference discards the content and builds it anew. The scaffold, the scroll area and the main
// button stay. Without a provider the defaults lead to the quiet view.
void RoomCorrectionScreen::_rebuild()
{
    const S &s = S::of(this);
    const SoundProcessingState state = m_provider ? m_provider->state() : SoundProcessingState();
    const QList<RoomCorrectionProfileSummary> profiles = m_provider ? m_provider->profiles() : QList<RoomCorrectionProfileSummary>();
    const std::optional<RoomCorrectionReport> report = m_provider ? m_provider->report() : std::nullopt;
    const std::optional<RoomCorrectionProfileSummary> active = m_provider ? m_provider->activeRoomProfile() : std::nullopt;
    const int maxProfiles = m_provider ? m_provider->maxProfiles() : SoundProcessingProvider::kDefaultMaxProfiles;
    const bool profileView = isProfileView(state, profiles);

    // Rebuild only what changed: an equal status every 2 s keeps the page as it is.
    QString key = QString::number(state == SoundProcessingState() ? 0 : qHash(state.roomCorrectionProfileId)) + QLatin1Char('|');
    // Whatever the page displays has to be represented in this key. A value that is drawn but
    // missing here leaves the old page standing when it changes alone.
    key += QString::number(state.roomCorrectionEnabled) + QString::number(state.roomCorrectionTapCount) + QString::number(state.roomCorrectionSampleRate)
        + QString::number(state.toneEqEnabled) + QString::number(maxProfiles) + QString::number(m_reportExpanded)
        + QString::number(report.has_value()) + (report ? report->profileId + QString::number(report->curves.frequencyHz.size()) : QString());
    // The profiles are added in list order, so a mere reordering also counts as a change.
    for (const auto &p : profiles)
        key += QLatin1Char('|') + p.profileId + p.name + QString::number(p.active) + QString::number(p.measurementPointCount)
            + QString::number(p.createdAt ? p.createdAt->toMSecsSinceEpoch() : 0) + QString::number(p.calibratedMicrophone);
    key += s.localeName();
    if (key == m_builtKey)
        return;
    m_builtKey = key;

    // Deleting a layout item leaves its widget alive. Widgets in nested rows, such as the list
    // heading, are children of m_content too, which is why the next loop goes by children and not
    // by layout items.
    while (QLayoutItem *item = m_contentLayout->takeAt(0))
        delete item;
    // Out of the tree at once, deleted once the event that rebuilt the page is over.
    for (QWidget *w : m_content->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        // Hidden before it loses its parent, because a widget without a parent is a window of its
        // own.
        w->hide();
        w->setParent(nullptr);
        // A plain delete could destroy the sender of the running signal: a click on the report row
        // leads straight here through setReportExpanded, with that row still on the call stack.
        w->deleteLater();
    }
    m_contentLayout->setSpacing(12);
    QWidget *host = m_content;
    auto *eyebrow = label((profileView ? s.roomCalibrationEyebrow() : s.roomCalibrationQuietEyebrow()).toUpper(), 12, host, false, true);
    // The white theme takes the darker blue, the other themes the lighter one, to stand out from
    // their backgrounds.
    setTextColour(eyebrow, QColor::fromRgb(ThemePalette::of(this).isWhite ? 0x2A5BD8 : 0x7FB2FF));
    m_contentLayout->addWidget(eyebrow);
    auto *title = label(profileView ? s.roomCalibrationTitle() : s.roomCalibrationQuietTitle(), 28, host, false, true);
    title->setObjectName(QStringLiteral("room-calibration-title"));
    m_contentLayout->addWidget(title);
    m_contentLayout->addWidget(
        label(profileView ? s.roomCalibrationOverviewDescription() : s.roomCalibrationQuietDescription(), 14, host, true));

    if (profileView) {
        const bool loaded = state.roomCorrectionTapCount > 0;
        // An enabled flag without loaded taps is shown as off, and the switch is then disabled
        // too, as there is nothing to turn on.
        const bool switchOn = state.roomCorrectionEnabled && loaded;
        auto *card = new ProfileCard(switchOn, host);
        card->setObjectName(QStringLiteral("room-current-profile"));
        // The card is dark in every theme: its texts are light.
        QPalette onCard = card->palette();
        onCard.setColor(QPalette::WindowText, Qt::white);
        onCard.setColor(QPalette::PlaceholderText, QColor(255, 255, 255, 210));
        card->setPalette(onCard);
        auto *cardColumn = new QVBoxLayout(card);
        cardColumn->setContentsMargins(20, 18, 20, 18);
        auto *cardHead = new QHBoxLayout;
        cardHead->addWidget(label(s.roomCalibrationCurrentProfile(), 13, card, true), 1);
        auto *toggle = new SettingsItemSwitch(switchOn, [this](bool v) { runDetached(_setCorrectionEnabled(v), QStringLiteral("room switch")); },
                                              s.roomCalibrationCurrentProfile(), card);
        toggle->setObjectName(QStringLiteral("room-profile-enable-switch"));
        toggle->setEnabled(loaded);
        cardHead->addWidget(toggle);
        cardColumn->addLayout(cardHead);
        // A missing profile and a name made up of spaces both end as an empty string, which the
        // title replaces with the general wording.
        const QString name = active ? active->name.trimmed() : QString();
        auto *cardTitle = label(name.isEmpty() ? s.lowFrequencyRoomOptimization() : name, 22, card, false, true);
        cardTitle->setObjectName(QStringLiteral("room-current-profile-title"));
        // Caps the title at two lines plus 4 pixels, so a long name cannot stretch the card. With
        // a line spacing of 28 the limit is 60.
        cardTitle->setMaximumHeight(QFontMetrics(cardTitle->font()).lineSpacing() * 2 + 4);
        cardColumn->addWidget(cardTitle);
        auto *facts = new QHBoxLayout;
        facts->setSpacing(6);
        for (const QString &fact : cardFacts(s, state, report, active)) {
            auto *chip = label(fact, 12, card);
            chip->setWordWrap(false);
            chip->setObjectName(QStringLiteral("room-profile-fact"));
            // A darker chip than the card, so its white text reads at 4.5:1 on the gradient's light end.
            chip->setStyleSheet(QStringLiteral("QLabel { color: white; background: rgba(0,0,0,40); border-radius: 10px; padding: 3px 9px; }"));
            facts->addWidget(chip);
        }
        facts->addStretch(1);
        cardColumn->addLayout(facts);
        m_contentLayout->addWidget(card);

        auto *listHead = new QHBoxLayout;
        listHead->addWidget(label(s.roomCalibrationMyProfiles(), 15, host, false, true), 1);
        // Stored profiles against the limit, such as 2/5.
        auto *counter = label(QString::number(profiles.size()) + QLatin1Char('/') + QString::number(maxProfiles), 13, host, true);
        counter->setObjectName(QStringLiteral("room-profile-counter"));
        listHead->addWidget(counter);
        m_contentLayout->addLayout(listHead);

        for (const RoomCorrectionProfileSummary &p : profiles) {
            // Decided by the id in the state and not by the profile's own flag, so the tile's mark
            // agrees with the check in _selectProfile.
            const bool isActive = p.profileId == state.roomCorrectionProfileId;
            auto *tile = new RowButton(host);
            tile->setObjectName(QStringLiteral("room-profile-") + p.profileId);
            tile->setMinimumHeight(64);
            // The name is painted and never set as the button's text, so assistive tools have to
            // be given it here.
            tile->setAccessibleName(p.name);
            const QString subtitle = tileSubtitle(s, p);
            tile->setAccessibleDescription(subtitle);
            // Holds copies of the name and subtitle, because the profile list is a local of the
            // rebuild and is gone by the first paint.
            tile->painter = [isActive, name = p.name, subtitle](QPainter &painter, RowButton *b) {
                const ThemePalette palette = ThemePalette::of(b);
                const QRectF r = QRectF(b->rect()).adjusted(0.5, 0.5, -0.5, -0.5);
                QColor fill = isActive ? QColor::fromRgba(kSoundAccent) : QColor(255, 255, 255);
                // The active tile keeps one strength; the others go from 0.04 to 0.08 under the
                // mouse, which marks them as clickable.
                fill.setAlphaF(isActive ? 0.10 : (b->underMouse() ? 0.08 : 0.04));
                painter.setPen(Qt::NoPen);
                painter.setBrush(fill);
                painter.drawRoundedRect(r, 14, 14);
                const bool rtl = b->layoutDirection() == Qt::RightToLeft;
                // The round mark is 21 wide and 16 from the leading edge, which is the right edge
                // in a right-to-left layout.
                const QRectF mark(rtl ? r.right() - 16 - 21 : r.left() + 16, r.center().y() - 10.5, 21, 21);
                if (isActive) {
                    painter.setBrush(QColor::fromRgba(kSoundAccent));
                    painter.drawEllipse(mark);
                    SoundIcons::paint(painter, SoundIcons::Icon::check, mark.adjusted(4, 4, -4, -4), Qt::white);
                } else {
                    painter.setPen(QPen(palette.secondaryText, 1.4));
                    painter.setBrush(Qt::NoBrush);
                    // Drawn 1 inside the box so that the outer half of the 1.4 stroke, 0.7, does
                    // not leave it.
                    painter.drawEllipse(mark.adjusted(1, 1, -1, -1));
                }
                // The leading side skips the mark: 16 margin, 21 mark, 12 gap, 49 in all. The 56
                // on the other side clears the manage button, 36 wide with a margin of at most 10.
                // On a tile 400 wide the rectangle is 399, which leaves 294 for the text.
                const QRectF textRect = rtl ? r.adjusted(56, 10, -(16 + 21 + 12), -10) : r.adjusted(16 + 21 + 12, 10, -56, -10);
                // The side is already chosen from the layout direction. Without AlignAbsolute Qt
                // would mirror it a second time for right-to-left.
                const Qt::Alignment side = Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft);
                QFont f = pixelFont(b->font(), 15, QFont::DemiBold);
                painter.setFont(f);
                painter.setPen(palette.primaryText);
                painter.drawText(textRect, side | Qt::AlignTop, QFontMetricsF(f).elidedText(name, Qt::ElideRight, textRect.width()));
                f = pixelFont(f, 12, QFont::Normal);
                painter.setFont(f);
                painter.setPen(palette.secondaryText);
                painter.drawText(textRect, side | Qt::AlignBottom, QFontMetricsF(f).elidedText(subtitle, Qt::ElideRight, textRect.width()));
            };
            // The active tile gets no click handler and a plain cursor, as selecting it again
            // would change nothing.
            if (!isActive)
                connect(tile, &QAbstractButton::clicked, this, [this, p] { runDetached(_selectProfile(p), QStringLiteral("room select")); });
            else
                tile->setCursor(Qt::ArrowCursor);
            // A button inside the tile's button: it takes its own clicks, so managing a profile
            // does not also select it.
            auto *more = new RowButton(tile);
            more->setObjectName(QStringLiteral("manage-") + p.profileId);
            more->setToolTip(s.roomCalibrationManageProfile(p.name));
            more->setAccessibleName(more->toolTip());
            more->setFixedSize(36, 36);
            more->painter = [](QPainter &painter, RowButton *b) {
                SoundIcons::paint(painter, SoundIcons::Icon::dots, QRectF(b->rect()).adjusted(8, 8, -8, -8), ThemePalette::of(b).secondaryText);
            };
            // The profile is captured by value, since the list it comes from ends with this
            // rebuild.
            connect(more, &QAbstractButton::clicked, this, [this, p] { runDetached(_manageProfile(p), QStringLiteral("room manage")); });
            auto *tileRow = new QHBoxLayout(tile);
            tileRow->setContentsMargins(8, 0, 10, 0);
            tileRow->addStretch(1);
            tileRow->addWidget(more);
            m_contentLayout->addWidget(tile);
        }

        if (report) {
            auto *expansion = new RowButton(host);
            expansion->setObjectName(QStringLiteral("room-report-expansion"));
            expansion->setText(s.roomAcousticReport());
            expansion->setMinimumHeight(48);
            // A copy, so the arrow keeps matching the page it was built with; toggling builds a
            // new row.
            const bool expanded = m_reportExpanded;
            expansion->painter = [expanded](QPainter &painter, RowButton *b) {
                const ThemePalette palette = ThemePalette::of(b);
                QFont f = pixelFont(b->font(), 15, QFont::DemiBold);
                painter.setFont(f);
                painter.setPen(palette.primaryText);
                painter.drawText(QRectF(b->rect()).adjusted(16, 0, -40, 0), Qt::AlignVCenter | Qt::AlignLeading, b->text());
                const QPointF c(b->layoutDirection() == Qt::RightToLeft ? 22 : b->width() - 22, b->height() / 2.0);
                QPen pen(palette.secondaryText, 1.8);
                pen.setCapStyle(Qt::RoundCap);
                painter.setPen(pen);
                // Flips the arrow. Collapsed, the middle point lies 3 below the centre and the
                // ends 3 above, which points down; -1 swaps them and it points up.
                const double d = expanded ? -1 : 1;
                painter.drawPolyline(QPolygonF({QPointF(c.x() - 6, c.y() - 3 * d), QPointF(c.x(), c.y() + 3 * d), QPointF(c.x() + 6, c.y() - 3 * d)}));
            };
            connect(expansion, &QAbstractButton::clicked, this, [this] { setReportExpanded(!m_reportExpanded); });
            m_contentLayout->addWidget(expansion);
            // The panel is new after each rebuild, so a channel picked earlier goes back to the
            // average.
            if (m_reportExpanded)
                m_contentLayout->addWidget(new RoomCorrectionReportPanel(*report, host));
        }
    } else {
        auto *art = new Illustration(host);
        art->setObjectName(QStringLiteral("room-calibration-coverage-illustration"));
        m_contentLayout->addWidget(art);
        const std::pair<const char *, QString> notes[] = {{"room-calibration-quiet-sources", s.roomCalibrationQuietCloseSources()},
                                                          {"room-calibration-quiet-still", s.roomCalibrationQuietKeepStill()}};
        for (const auto &[name, text] : notes) {
            auto *note = new RowButton(host);
            note->setObjectName(QString::fromLatin1(name));
            // These rows use RowButton just for its painting. They have no click handler, so they
            // are taken out of the focus order and lose the hand cursor.
            note->setFocusPolicy(Qt::NoFocus);
            note->setCursor(Qt::ArrowCursor);
            note->setText(text);
            note->setMinimumHeight(28);
            note->painter = [](QPainter &painter, RowButton *b) {
                const ThemePalette palette = ThemePalette::of(b);
                SoundIcons::paint(painter, SoundIcons::Icon::checkCircle, QRectF(0, 4, 20, 20), QColor::fromRgb(0x7FB2FF));
                QFont f = b->font();
                f.setPixelSize(14);
                painter.setFont(f);
                painter.setPen(palette.primaryText);
                painter.drawText(QRectF(b->rect()).adjusted(28, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeading | Qt::TextWordWrap, b->text());
            };
            m_contentLayout->addWidget(note);
        }
    }

    auto *note = new RowButton(host);
    note->setObjectName(QStringLiteral("room-calibration-compatibility-note"));
    // Names the action, while the painted text is the note itself.
    note->setAccessibleName(s.roomAcousticsLearnMore());
    note->setText(s.roomCalibrationCompatibilityNote());
    note->setMinimumHeight(52);
    note->painter = [](QPainter &painter, RowButton *b) {
        const ThemePalette palette = ThemePalette::of(b);
        SoundIcons::paint(painter, SoundIcons::Icon::info, QRectF(8, (b->height() - 20) / 2.0, 20, 20), palette.secondaryText);
        QFont f = b->font();
        f.setPixelSize(12);
        painter.setFont(f);
        painter.setPen(palette.secondaryText);
        painter.drawText(QRectF(b->rect()).adjusted(36, 4, -8, -4), Qt::AlignVCenter | Qt::AlignLeading | Qt::TextWordWrap, b->text());
    };
    // The dialog receives the report as it was when this page was built.
    connect(note, &QAbstractButton::clicked, this, [this, report] { showRoomAcousticsInfoDialog(this, report); });
    m_contentLayout->addWidget(note);

    m_primary->setText(profileView ? s.roomCalibrationAdd() : s.roomCalibrationStart());
    m_primary->setAccessibleName(m_primary->text());
    // Called with null to place the main button without running the scaffold's handler, which
    // needs a real event.
    resizeEvent(nullptr);
}

void RoomCorrectionScreen::resizeEvent(QResizeEvent *event)
{
    if (event)
        SoundPageScaffold::resizeEvent(event);
    // The button follows a centred column of at most 720 with 16 on each side. At width 1000 it is
    // 688 wide and starts at 156; at width 400 it is 368 wide and starts at 16.
    const int column = std::min(width(), 720);
    const int w = column - 32;
    m_primary->setGeometry((width() - w) / 2, height() - 24 - 52, w, 52);
    // Keeps the button above the scroll area that it overlaps.
    m_primary->raise();
}

void RoomCorrectionScreen::changeEvent(QEvent *event)
{
    SoundPageScaffold::changeEvent(event);
    // The locale name is part of the page key, so a new language gets past the comparison without
    // clearing the key.
    if (event->type() == QEvent::LanguageChange && m_started)
        _rebuild();
}

// The work below is done at the first show alone. Coming back to the screen later does not reload
// anything by itself.
void RoomCorrectionScreen::showEvent(QShowEvent *event)
{
    SoundPageScaffold::showEvent(event);
    if (m_started)
        return;
    m_started = true;
    if (!m_provider) {
        // The search starts from this widget, so it waits until the screen is being shown and has
        // its place in the widget tree.
        m_provider = AppScope::find<SoundProcessingProvider>(this);
        if (m_provider)
            connect(m_provider, &SoundProcessingProvider::changed, this, &RoomCorrectionScreen::_rebuild);
        _rebuild();
    }
    // Loading starts on the next pass of the event loop, after the show event is finished. With
    // the screen as context the timer is dropped if it is destroyed first, and the check covers
    // one that was hidden meanwhile.
    QTimer::singleShot(0, this, [this] {
        if (_stillShown())
            runDetached(_refreshRoomData(), QStringLiteral("room refresh"));
    });
}

// Loads the profiles, then the report. No member is read after the first wait, just the guarded
// local, so the screen may go away in between. Nothing is drawn here: the result reaches the page
// through the provider's change signal.
QCoro::Task<> RoomCorrectionScreen::_refreshRoomData()
{
    QPointer<SoundProcessingProvider> provider = m_provider;
    if (!provider)
        co_return;
    co_await provider->refreshRoomProfiles();
    if (provider)
        co_await provider->refreshRoomCorrectionReport();
}

QCoro::Task<> RoomCorrectionScreen::_openMeasurementWizard()
{
    QPointer<RoomCorrectionScreen> self(this);
    if (!m_provider)
        co_return;
    // Copied to a local so that the route builder does not have to reach through the screen.
    SoundProcessingProvider *provider = m_provider;
    RouteFuture closed = AppNavigator::push(this, [provider] { return new RoomMeasurementWizard(*provider); },
                                            AppPushOptions()
                                                .withBottomBarBehavior(BottomBarBehavior::hidden)
                                                .withSettings(RouteSettings{QStringLiteral("room_measurement_wizard"), 6000}));
    co_await closed;
    // Refreshes however the wizard was closed, because its result is not looked at.
    if (self && self->_stillShown())
        co_await self->_refreshRoomData();
}

void RoomCorrectionScreen::_showSaveFailure()
{
    SnackBar::show(this, S::of(this).soundProcessingSaveFailed());
}

// The profile is taken by value on purpose: a coroutine keeps its parameters in its frame, while
// the click handler that passed it is destroyed with its tile when a rebuild happens during the
// wait.
QCoro::Task<> RoomCorrectionScreen::_selectProfile(RoomCorrectionProfileSummary profile)
{
    // The state may have moved on since the tile was built, so the id is compared again at the
    // time of the click.
    if (!m_provider || profile.profileId == m_provider->state().roomCorrectionProfileId)
        co_return;
    QPointer<RoomCorrectionScreen> self(this);
    const bool ok = co_await m_provider->selectRoomProfile(profile.profileId);
    // Success is silent, as the changed state redraws the page.
    if (!ok && self && self->_stillShown())
        self->_showSaveFailure();
}

// Shows the actions for one profile, waits for the choice and continues with the matching
// coroutine, which opens a sheet of its own once this one has closed.
QCoro::Task<> RoomCorrectionScreen::_manageProfile(RoomCorrectionProfileSummary profile)
{
    QPointer<RoomCorrectionScreen> self(this);
    const S &s = S::of(this);
    const QString title = profile.name, description = s.roomCalibrationManageDescription();
    const QString renameText = s.renameRoomProfile(), deleteText = s.deleteRoomProfile();
    RouteFuture chosen = showAppBottomSheet(this, [title, description, renameText, deleteText]() -> QWidget * {
        QVBoxLayout *rows = nullptr;
        QWidget *sheet = sheetFrame(title, description, &rows);
        sheet->setObjectName(QStringLiteral("room-profile-manage-sheet"));
        // The first entry serves twice: it ends the row's object name and is the value the sheet
        // returns, compared below. A new action needs a branch there as well.
        const std::tuple<const char *, SoundIcons::Icon, QString, bool> actions[] = {
            {"rename", SoundIcons::Icon::pencil, renameText, false}, {"delete", SoundIcons::Icon::trash, deleteText, true}};
        for (const auto &[value, icon, text, destructive] : actions) {
            auto *row = new RowButton(sheet);
            row->setObjectName(QStringLiteral("room-profile-action-") + QString::fromLatin1(value));
            row->setText(text);
            row->setMinimumHeight(52);
            // The names come from a structured binding, which a lambda could not capture directly
            // before C++20, so they are copied into captures of their own.
            row->painter = [icon = icon, destructive = destructive](QPainter &painter, RowButton *b) {
                const ThemePalette palette = ThemePalette::of(b);
                const QColor color = destructive ? palette.destructive : palette.primaryText;
                if (b->underMouse()) {
                    painter.setPen(Qt::NoPen);
                    painter.setBrush(palette.rowHover);
                    painter.drawRoundedRect(b->rect(), 14, 14);
                }
                const bool rtl = b->layoutDirection() == Qt::RightToLeft;
                SoundIcons::paint(painter, icon, QRectF(rtl ? b->width() - 12 - 22 : 12, (b->height() - 22) / 2.0, 22, 22), color);
                QFont f = b->font();
                f.setPixelSize(15);
                painter.setFont(f);
                painter.setPen(color);
                // The text begins at 46: 12 margin, 22 icon, 12 gap. In a right-to-left layout the
                // same inset applies from the right.
                painter.drawText(QRectF(b->rect()).adjusted(rtl ? 8 : 46, 0, rtl ? -46 : -8, 0),
                                 Qt::AlignVCenter | Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft), b->text());
            };
            const QString v = QString::fromLatin1(value);
            QObject::connect(row, &QAbstractButton::clicked, row, [row, v] { popWith(row, v); });
            rows->addWidget(row);
        }
        return sheet;
    });
    const QVariant action = co_await chosen;
    // Closing the sheet without a choice yields an invalid value, which ends the action here.
    if (!self || !self->_stillShown() || !action.isValid())
        co_return;
    if (action.toString() == QLatin1String("rename"))
        co_await self->_renameProfile(profile);
    else if (action.toString() == QLatin1String("delete"))
        co_await self->_deleteProfile(profile);
}

QCoro::Task<> RoomCorrectionScreen::_renameProfile(RoomCorrectionProfileSummary profile)
{
    QPointer<RoomCorrectionScreen> self(this);
    const S &s = S::of(this);
    const QString title = s.renameRoomProfile(), description = s.roomCalibrationRenameDescription(), save = s.save();
    const QString current = profile.name;
    RouteFuture named = showAppBottomSheet(this, [title, description, save, current]() -> QWidget * {
        QVBoxLayout *rows = nullptr;
        QWidget *sheet = sheetFrame(title, description, &rows);
        sheet->setObjectName(QStringLiteral("room-profile-rename-sheet"));
        auto *field = new QLineEdit(current, sheet);
        field->setObjectName(QStringLiteral("room-profile-rename-field"));
        // Limits typing, and also cuts a current name that is longer when the field opens.
        field->setMaxLength(kMaxNameLength);
        field->setMinimumHeight(44);
        auto *count = label(QString(), 12, sheet, true);
        count->setObjectName(QStringLiteral("room-profile-rename-counter"));
        count->setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
        // The limit shown is plain text and does not follow kMaxNameLength, so the two have to be
        // changed together.
        auto updateCount = [count, field] { count->setText(QString::number(field->text().size()) + QStringLiteral("/40")); };
        // The signal is connected after the field was filled, so the first count has to be set by
        // hand.
        updateCount();
        QObject::connect(field, &QLineEdit::textChanged, count, updateCount);
        auto *button = new AppButton(save, AppButton::Kind::primary, sheet);
        button->setObjectName(QStringLiteral("room-profile-rename-save"));
        button->setMinimumHeight(52);
        // Shared by the Enter key and the button. A blank name is ignored and the sheet stays
        // open.
        auto submit = [field] {
            const QString name = field->text().trimmed();
            if (!name.isEmpty())
                popWith(field, name);
        };
        QObject::connect(field, &QLineEdit::returnPressed, field, submit);
        QObject::connect(button, &QAbstractButton::clicked, field, submit);
        rows->addWidget(field);
        rows->addWidget(count);
        rows->addWidget(button);
        // Focus is set on the next pass of the event loop, once the builder has returned the
        // sheet; the field as context cancels this if it is gone by then.
        QTimer::singleShot(0, field, [field] { field->setFocus(); });
        return sheet;
    });
    const QVariant result = co_await named;
    if (!self || !self->_stillShown() || !result.isValid())
        co_return;
    const QString name = result.toString().trimmed();
    // An unchanged name ends here without a call to the provider.
    if (name.isEmpty() || name == profile.name || !self->m_provider)
        co_return;
    // The new name comes first and the id second. Both are strings, so swapping them would still
    // compile.
    const bool ok = co_await self->m_provider->renameRoomProfile(name, profile.profileId);
    if (!ok && self && self->_stillShown())
        self->_showSaveFailure();
}

QCoro::Task<> RoomCorrectionScreen::_deleteProfile(RoomCorrectionProfileSummary profile)
{
    QPointer<RoomCorrectionScreen> self(this);
    const S &s = S::of(this);
    const QString title = s.deleteRoomProfile(), question = s.deleteRoomProfileConfirm(profile.name);
    const QString confirm = s.deleteAction(), cancel = s.cancel();
    RouteFuture answer = showAppBottomSheet(this, [title, question, confirm, cancel]() -> QWidget * {
        QVBoxLayout *rows = nullptr;
        QWidget *sheet = sheetFrame(title, question, &rows);
        sheet->setObjectName(QStringLiteral("room-profile-delete-sheet"));
        auto *yes = new AppButton(confirm, AppButton::Kind::destructive, sheet);
        yes->setObjectName(QStringLiteral("room-profile-delete-confirm"));
        yes->setMinimumHeight(52);
        auto *no = new AppButton(cancel, AppButton::Kind::text, sheet);
        no->setObjectName(QStringLiteral("room-profile-delete-cancel"));
        no->setMinimumHeight(48);
        QObject::connect(yes, &QAbstractButton::clicked, yes, [yes] { popWith(yes, true); });
        QObject::connect(no, &QAbstractButton::clicked, no, [no] { popWith(no, false); });
        rows->addWidget(yes);
        rows->addWidget(no);
        return sheet;
    });
    const QVariant result = co_await answer;
    // Cancel returns false and a dismissed sheet an invalid value, which also reads as false, so
    // only the confirm button gets past this line.
    if (!self || !self->_stillShown() || !result.toBool() || !self->m_provider)
        co_return;
    const bool ok = co_await self->m_provider->deleteRoomProfile(profile.profileId);
    if (!ok && self && self->_stillShown())
        self->_showSaveFailure();
}

QCoro::Task<> RoomCorrectionScreen::_setCorrectionEnabled(bool enabled)
{
    if (!m_provider)
        co_return;
    QPointer<RoomCorrectionScreen> self(this);
    // Read before the wait, because by the time the call returns the state may already reflect the
    // switch.
    const bool announce = enabled && m_provider->state().toneEqEnabled;
    const bool ok = co_await m_provider->setRoomCorrectionEnabled(enabled);
    if (!self || !self->_stillShown())
        co_return;
    // The switch follows the adopted status; put it back in case nothing changed.
    self->m_builtKey.clear();
    // If the call failed, the state and so the key are the same as before, while the switch on
    // screen has already been flipped. With the key emptied the card is built again and shows the
    // real state.
    self->_rebuild();
    // A failure takes precedence: the notice about the changed mode appears just when the
    // correction was turned on with the tone equaliser enabled before.
    if (!ok)
        self->_showSaveFailure();
    else if (announce)
        SnackBar::show(self, S::of(self).roomCorrectionModeSwitched());
}
