/*
 * Shows a card with a wrapped message at the leading side and an icon at the trailing side. A
 * layout places the two child widgets, and paintEvent() draws only the rounded surface behind
 * them. The message's colour is set at construction and checked again at each paint, which is how
 * it follows a theme change.
 */
#include "kit/widgets/home/home_empty_music_shelf.h"

#include "kit/widgets/home/home_card_style.h"
#include "kit/theme/text_colour.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>

namespace {
class IconView : public QWidget {
public:
    IconView(const QString &asset, QWidget *parent)
        : QWidget(parent)
        , m_asset(asset)
    {
        setFixedSize(58, 58);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // No tint is passed here, unlike for the icons that take the style's colour.
        HomeCardStyle::paintIcon(p, this, m_asset, QRectF(rect()));
    }

private:
    QString m_asset;
};
} // namespace

HomeEmptyMusicShelf::HomeEmptyMusicShelf(const QString &message, const QString &iconAsset, QWidget *parent)
    : QWidget(parent)
    , m_icon(iconAsset)
{
    setObjectName(QStringLiteral("home-empty-music-shelf"));
    setFixedHeight(kHeight);
    auto *row = new QHBoxLayout(this);
    // The 114 px height less 28 above and below leaves 58, exactly the height of the icon.
    row->setContentsMargins(20, 28, 20, 28);
    m_message = new QLabel(message, this);
    m_message->setObjectName(QStringLiteral("home-empty-music-shelf-message"));
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    // The fixed width makes the message wrap at 160 px; the stretch after it takes the remaining
    // space and pushes the icon to the far side.
    m_message->setFixedWidth(160);
    m_message->setFont(HomeCardStyle::font(this, 16));
    // Room for two lines and 2 px to spare: a line spacing of 20 gives 42. It is measured after
    // the font is set, since the spacing depends on it.
    m_message->setMaximumHeight(m_message->fontMetrics().lineSpacing() * 2 + 2);
    setTextColour(m_message, HomeCardStyle::of(parent).secondaryText);
    row->addWidget(m_message, 0, Qt::AlignVCenter);
    row->addStretch(1);
    m_iconView = new IconView(iconAsset, this);
    m_iconView->setObjectName(QStringLiteral("home-empty-music-shelf-icon"));
    row->addWidget(m_iconView, 0, Qt::AlignVCenter);
}

QString HomeEmptyMusicShelf::message() const
{
    return m_message->text();
}

void HomeEmptyMusicShelf::paintEvent(QPaintEvent *)
{
    const HomeCardStyle s = HomeCardStyle::of(this);
    QPalette pal = m_message->palette();
    // The palette is set only when the colour differs. Setting it asks for another repaint, so
    // doing it at every paint would keep the card repainting.
    if (pal.color(QPalette::WindowText) != s.secondaryText) {
        pal.setColor(QPalette::WindowText, s.secondaryText);
        m_message->setPalette(pal);
    }
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(s.surface);
    p.drawRoundedRect(QRectF(rect()), 24, 24);
}
