/*
 * Shows a song's title and artist over a blurred gradient and goes back on the Escape or Back key.
 * The background widget fills the page and is the parent of both labels, so the texts lie on top
 * of it.
 */
#include "presentation/screens/music_ai_encyclopedia/music_ai_encyclopedia_screen.h"

#include "presentation/navigation/navigator.h"
#include "presentation/widgets/player/music_blur_gradient_background.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

MusicAiEncyclopediaScreen::MusicAiEncyclopediaScreen(const QString &title, const QString &artist,
                                                     std::optional<QRgb> backgroundColor, QWidget *parent)
    : QWidget(parent)
    , m_title(title)
    , m_artist(artist)
{
    setObjectName(QStringLiteral("music-ai-encyclopedia"));
    // Lets the page take keyboard focus itself; otherwise keyPressEvent() would see only the keys
    // a focused child passes up.
    setFocusPolicy(Qt::StrongFocus);
    auto *background = new MusicBlurGradientBackground(this);
    background->setBlurSigma(35);
    // Without a colour from the caller both values are empty, and the background widget decides
    // what to show.
    background->setColors(backgroundColor, std::nullopt);
    auto *layout = new QVBoxLayout(background);
    layout->setContentsMargins(24, 24, 24, 24);
    auto *titleLabel = new QLabel(title, background);
    titleLabel->setObjectName(QStringLiteral("encyclopedia-title"));
    // QLabel by default guesses rich text from the content; plain text shows a title containing
    // tags exactly as given.
    titleLabel->setTextFormat(Qt::PlainText);
    titleLabel->setWordWrap(true);
    titleLabel->setStyleSheet(QStringLiteral("color: white; font-size: 22px; font-weight: 600;"));
    auto *artistLabel = new QLabel(artist, background);
    artistLabel->setObjectName(QStringLiteral("encyclopedia-artist"));
    artistLabel->setTextFormat(Qt::PlainText);
    artistLabel->setStyleSheet(QStringLiteral("color: rgba(255,255,255,179); font-size: 15px;"));
    layout->addSpacing(40);
    layout->addWidget(titleLabel);
    layout->addWidget(artistLabel);
    layout->addStretch(1);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(background);
}

void MusicAiEncyclopediaScreen::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) {
        if (Navigator *navigator = Navigator::of(this))
            navigator->maybePop();
        // Both keys count as handled even when no navigator is found, so they do not travel on to
        // the parent widgets.
        return;
    }
    QWidget::keyPressEvent(event);
}
