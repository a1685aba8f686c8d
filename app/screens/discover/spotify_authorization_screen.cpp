/*
 * Draws a black page that explains Spotify Connect and keeps one button in step with whether the
 * Spotify app is installed. A check asks the launcher in the background, stores the answer in
 * m_installed, and _retranslate turns that answer into the button's label and enabled state. The
 * check runs at construction, on each return to the foreground once the page has been shown, and
 * after the app failed to open. Taps go to the launcher or the URL launcher, and failures end in a
 * snack bar. Sizes are recomputed from the page's width on each resize.
 */
#include "screens/discover/spotify_authorization_screen.h"

#include "blesetup/services/dac_external_app_launcher.h"
#include "core/config/app_config.h"
#include "core/platform/lifecycle_source.h"
#include "core/platform/platform_plugins.h"
#include "core/utils/task_utils.h"
#include "generated/l10n/app_localizations.h"
#include "kit/navigation/app_scope.h"
#include "kit/theme/pixel_font.h"
#include "kit/widgets/common/app_assets.h"
#include "kit/widgets/common/snack_bar.h"
#include "kit/theme/text_colour.h"

#include <QtCore/QEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace {

// The page width at which the gaps have their full height; scaleFor divides by it.
constexpr double kDesignWidth = 402;
// The page's own colours: a black page, white and grey text, and the service's green.
const QColor kPage = QColor::fromRgb(0, 0, 0);
// Also colours the wordmark, the main button's label and the back arrow, so a change here reaches
// all of them.
const QColor kTitle = QColor::fromRgb(255, 255, 255);
const QColor kDescription = QColor::fromRgb(0xB3, 0xB3, 0xB3);
const QColor kGreen = QColor::fromRgb(0x1E, 0xD7, 0x60);
constexpr int kMessageMs = 3000;

// The service's name as a plain wordmark in the logo's box (no third-party artwork is shipped).
class Wordmark : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The letters take 78% of the box's height, at least 12 px: a box 74 px high gives
        // int(57.72) = 57 px.
        p.setFont(pixelFont(font(), std::max(12, int(height() * 0.78)), QFont::Bold));
        p.setPen(kTitle);
        p.drawText(rect(), Qt::AlignCenter, QStringLiteral("Spotify"));
    }
};

// A green button with semicircular ends and a white label on one line, shrunk to fit.
class PillButton : public QAbstractButton {
public:
    explicit PillButton(QWidget *parent)
        : QAbstractButton(parent)
    {
        setFixedSize(272, 52);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor fill = kGreen;
        // The disabled look wins over the pressed one, so a button disabled while held down turns
        // pale rather than dark.
        if (!isEnabled())
            fill.setAlphaF(0.45);
        else if (isDown())
            fill = fill.darker(115);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(rect(), height() / 2.0, height() / 2.0);
        QFont font = pixelFont(this->font(), 16, QFont::Bold);
        // Leaves 20 px free at each rounded end, so the label has 272 - 40 = 232 px.
        const QRect box = rect().adjusted(20, 0, -20, 0);
        // Goes down from 16 px one pixel at a time and stops at 9 px, even if a very long
        // translation is still wider than the box.
        while (font.pixelSize() > 9 && QFontMetrics(font).horizontalAdvance(text()) > box.width())
            font.setPixelSize(font.pixelSize() - 1);
        p.setFont(font);
        p.setPen(kTitle);
        p.drawText(box, Qt::AlignCenter, text());
    }
};

// The learn-more link in the button's green.
class LinkButton : public QAbstractButton {
public:
    explicit LinkButton(QWidget *parent)
        : QAbstractButton(parent)
    {
        setCursor(Qt::PointingHandCursor);
    }
    // Must measure with the same 14 px font that paintEvent draws with, or the link would be cut
    // off. The extra 8 and 6 px are a small margin around the text.
    QSize sizeHint() const override
    {
        QFont f = font();
        f.setPixelSize(14);
        const QFontMetrics m(f);
        return QSize(m.horizontalAdvance(text()) + 8, m.height() + 6);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        QFont f = font();
        f.setPixelSize(14);
        p.setFont(f);
        p.setPen(isDown() ? kGreen.darker(120) : kGreen);
        p.drawText(rect(), Qt::AlignCenter, text());
    }
};

} // namespace

double SpotifyAuthorizationScreen::scaleFor(double width)
{
    // Below about 338 px of width the scale stays at 0.84, and from 402 px on it stays at 1.0. A
    // width of 360 gives about 0.896.
    return std::clamp(width / kDesignWidth, 0.84, 1.0);
}

double SpotifyAuthorizationScreen::logoWidthFor(double width)
{
    // A width of 340 gives 252; 320 gives exactly the lower bound of 232, and 358 or more gives
    // 270.
    return std::clamp(width - 88, 232.0, 270.0);
}

// The launcher is kept as a plain pointer and not owned, so one passed in must outlive the page
// and the tasks it has started.
SpotifyAuthorizationScreen::SpotifyAuthorizationScreen(std::function<void()> onBack, const DacExternalAppLauncher *launcher,
                                                       QWidget *parent)
    : QWidget(parent)
    , m_onBack(std::move(onBack))
    , m_launcher(launcher ? launcher : &DacExternalAppLauncher::instance())
{
    setObjectName(QStringLiteral("spotifyAuthorizationScreen"));
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The viewport, the scroll area and the content stay unfilled so that the black painted by
    // paintEvent shows through.
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setAutoFillBackground(false);
    m_content = new QWidget;
    m_content->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(16, 0, 16, 0);
    column->setSpacing(0);
    // Empty widgets serve as spacers because _relayout has to change their heights with the page's
    // width.
    for (QWidget *&gap : m_gaps)
        gap = new QWidget(m_content);
    m_logo = new Wordmark(m_content);
    m_logo->setObjectName(QStringLiteral("spotify-logo"));
    m_title = new QLabel(m_content);
    m_title->setObjectName(QStringLiteral("spotify-title"));
    m_description = new QLabel(m_content);
    m_description->setObjectName(QStringLiteral("spotify-description"));
    m_learnMore = new LinkButton(m_content);
    m_learnMore->setObjectName(QStringLiteral("spotify-learn-more"));
    m_main = new PillButton(m_content);
    m_main->setObjectName(QStringLiteral("spotify-main-button"));
    for (QLabel *label : {m_title, m_description}) {
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
    }
    QFont titleFont = pixelFont(font(), 16, QFont::Bold);
    m_title->setFont(titleFont);
    setTextColour(m_title, kTitle);
    QFont bodyFont = font();
    bodyFont.setPixelSize(14);
    m_description->setFont(bodyFont);
    // Rich text only for its line height of 1.5; the catalogue text is escaped before it goes in.
    m_description->setTextFormat(Qt::RichText);
    setTextColour(m_description, kDescription);

    column->addWidget(m_gaps[0]);
    column->addWidget(m_logo, 0, Qt::AlignHCenter);
    column->addWidget(m_gaps[1]);
    column->addWidget(m_title);
    column->addSpacing(12);
    column->addWidget(m_description);
    column->addSpacing(20);
    column->addWidget(m_learnMore, 0, Qt::AlignHCenter);
    column->addWidget(m_gaps[2]);
    column->addWidget(m_main, 0, Qt::AlignHCenter);
    column->addWidget(m_gaps[3]);
    column->addStretch(1);
    m_scroll->setWidget(m_content);
    // QScrollArea::setWidget switches the background fill on, so it has to be switched off again
    // after that call.
    m_content->setAutoFillBackground(false);

    // A child of the page and not of the scrolled content, so it stays in place while the text
    // scrolls.
    m_back = new QToolButton(this);
    m_back->setObjectName(QStringLiteral("spotify-back-button"));
    m_back->setAutoRaise(true);
    m_back->setCursor(Qt::PointingHandCursor);
    m_back->setFixedSize(48, 48);
    m_back->setIconSize(QSize(24, 24));
    m_back->setIcon(QIcon(AppAssets::pixmap(QStringLiteral("assets/images/svg/radix_chevron_left.svg"), QSize(24, 24),
                                            devicePixelRatioF(), kTitle)));
    connect(m_back, &QToolButton::clicked, this, &SpotifyAuthorizationScreen::_handleBack);
    connect(m_main, &QAbstractButton::clicked, this, &SpotifyAuthorizationScreen::_handleSpotifyButtonTap);
    connect(m_learnMore, &QAbstractButton::clicked, this, &SpotifyAuthorizationScreen::_openDetails);

    // Needs every label and button to exist, so it comes after they are all built.
    _retranslate();
    _checkInstalled();
}

SpotifyAuthorizationScreen::~SpotifyAuthorizationScreen() = default;

// Defined here because the header only forward-declares QToolButton, and the conversion to
// QAbstractButton needs the full type.
QAbstractButton *SpotifyAuthorizationScreen::backButton() const
{
    return m_back;
}

void SpotifyAuthorizationScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A page can be hidden and shown many times; a second connection would start two checks on
    // each return to the foreground.
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    m_lifecycle = AppScope::find<LifecycleSource>(this);
    if (m_lifecycle) {
        // A Spotify app installed while the window was away is found on return.
        connect(m_lifecycle, &LifecycleSource::stateChanged, this, [this](AppLifecycleState state) {
            if (state == AppLifecycleState::resumed)
                _checkInstalled();
        });
    }
}

// Each call makes the earlier ones out of date. If check 1 is still waiting when the window
// returns and check 2 starts, the answer of check 1 carries generation 1, no longer matches 2 and
// is dropped.
void SpotifyAuthorizationScreen::_checkInstalled()
{
    const quint64 generation = ++m_checkGeneration;
    m_checkPending = true;
    // Forgetting the old answer disables the button until the new one arrives.
    m_installed.reset();
    _retranslate();
    QPointer<SpotifyAuthorizationScreen> self(this);
    // The lambda captures nothing and takes its values as parameters, which are copied into the
    // coroutine's frame. Captures would live in the temporary lambda, which is gone once this
    // statement ends.
    runDetached(
        [](QPointer<SpotifyAuthorizationScreen> page, const DacExternalAppLauncher *launcher, quint64 g) -> QCoro::Task<> {
            std::optional<bool> answer;
            try {
                answer = co_await launcher->isSpotifyInstalled();
            } catch (const std::exception &) {
                // A failed check leaves the button disabled until the next return to the foreground.
            }
            // The page may have been destroyed during the wait, so this test comes before any use
            // of it.
            if (!page || page->m_checkGeneration != g)
                co_return;
            // Not pending with no answer means the check failed; pending with no answer means it
            // is still running.
            page->m_checkPending = false;
            page->m_installed = answer;
            page->_retranslate();
        }(self, m_launcher, generation),
        QStringLiteral("SpotifyAuthorizationScreen check"));
}

void SpotifyAuthorizationScreen::_handleSpotifyButtonTap()
{
    // The button is disabled without an answer, but this method is public and can be called
    // directly.
    if (!m_installed)
        return;
    // A copy, because a check started by returning to the foreground can clear m_installed while
    // the launcher is still working. The message below must match the action that was tried.
    const bool installed = *m_installed;
    QPointer<SpotifyAuthorizationScreen> self(this);
    runDetached(
        [](QPointer<SpotifyAuthorizationScreen> page, const DacExternalAppLauncher *launcher, bool wasInstalled) -> QCoro::Task<> {
            bool opened = false;
            if (wasInstalled)
                opened = co_await launcher->openSpotify();
            else
                opened = co_await launcher->openSpotifyStore();
            if (!page || opened)
                co_return;
            // A failed open casts doubt on the stored answer, so it is checked again; if the app
            // is gone, the button then offers the download.
            if (wasInstalled) {
                page->_checkInstalled();
                page->_showMessage(S::of(page).spotifyNotInstalled());
            } else {
                page->_showMessage(S::of(page).spotifyOpenStoreFailed());
            }
        }(self, m_launcher, installed),
        QStringLiteral("SpotifyAuthorizationScreen open"));
}

void SpotifyAuthorizationScreen::_openDetails()
{
    // The tests run left to right, so an invalid address or an http one never reaches the launcher
    // and ends in the failure message.
    const QUrl page(AppConfig::value(ConfigKeys::spotifyConnectUrl));
    // Only a web page is opened from the setting.
    const bool opened = page.isValid() && page.scheme() == QLatin1String("https") && PlatformPlugins::urlLauncher().launch(page);
    if (!opened)
        _showMessage(S::of(this).spotifyOpenDetailsFailed());
}

void SpotifyAuthorizationScreen::_handleBack()
{
    // Calling an empty std::function would throw std::bad_function_call.
    if (m_onBack)
        m_onBack();
}

void SpotifyAuthorizationScreen::_showMessage(const QString &text)
{
    SnackBar::show(this, text, QString(), {}, kMessageMs);
}

void SpotifyAuthorizationScreen::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        _retranslate();
}

// Turns m_installed into the button's state: no answer gives the open label, disabled; true gives
// the open label, enabled; false gives the download label, enabled. Whoever changes m_installed
// must call this afterwards.
void SpotifyAuthorizationScreen::_retranslate()
{
    const S &s = S::of(this);
    m_title->setText(s.spotifyAuthorizationTitle());
    const QString description = s.spotifyAuthorizationDescription();
    // Escaping comes before the line breaks are put in; the other way round, the <br> tags would
    // show as text. "a<b", a newline and "c" become "a&lt;b<br>c".
    m_description->setText(QStringLiteral("<p align=\"center\" style=\"line-height:150%; margin:0\">")
                           + description.toHtmlEscaped().replace(u'\n', QStringLiteral("<br>")) + QStringLiteral("</p>"));
    // Screen readers get the plain text without the markup.
    m_description->setAccessibleName(description);
    m_learnMore->setText(s.spotifyLearnMore());
    m_learnMore->updateGeometry();
    m_main->setText(m_installed.value_or(true) ? s.spotifyOpenApp() : s.spotifyGetFree());
    m_main->setEnabled(m_installed.has_value());
    m_main->update();
}

void SpotifyAuthorizationScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    _relayout();
}

void SpotifyAuthorizationScreen::_relayout()
{
    m_scroll->setGeometry(rect());
    const double w = width();
    const double s = scaleFor(w);
    const double logo = logoWidthFor(w);
    // Keeps the logo's box at 3.625 to 1: 270 wide gives 74 high, 232 gives 64.
    m_logo->setFixedSize(int(logo), int(logo / 3.625));
    // At a width of 402 the first three gaps are 122, 66 and 52 px; at 320 the scale of 0.84 makes
    // them 102, 55 and 43. The last one does not scale.
    m_gaps[0]->setFixedHeight(int(122 * s));
    m_gaps[1]->setFixedHeight(int(66 * s));
    m_gaps[2]->setFixedHeight(int(52 * s));
    m_gaps[3]->setFixedHeight(132);
    m_content->setMinimumHeight(height());
    // Sits 8 px from the leading edge: x is 8 left to right, and 402 - 8 - 48 = 346 right to left
    // on a page 402 wide.
    m_back->move(layoutDirection() == Qt::RightToLeft ? width() - 8 - m_back->width() : 8, 22);
    // The scroll area covers the whole page, so the button must lie above it to be seen and
    // clicked.
    m_back->raise();
}

void SpotifyAuthorizationScreen::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), kPage);
}
