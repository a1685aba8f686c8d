/*
 * Builds the Home tab's root page: a headline over two cards, one opening the music library page
 * and one the recently played list. The shell receives a builder function, not a widget, so a page
 * exists only once that builder is called. The constructor stacks the headline and cards in an
 * inner column, and each resize centres that column. The cards are buttons that paint themselves,
 * reading theme, layout direction and pointer state on every paint.
 */
#include "presentation/screens/library/library_home_entry.h"

#include "generated/l10n/app_localizations.h"
#include "presentation/screens/library/music_management_page.h"
#include "presentation/screens/library/recent_played_list_screen.h"
#include "presentation/theme/theme_palette.h"
#include "presentation/widgets/common/themed_label.h"
#include "presentation/widgets/music/music_icons.h"
#include "presentation/widgets/music/music_item_widget.h"

#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QVBoxLayout>

namespace {

class LibraryCard : public QAbstractButton {
public:
    LibraryCard(const QString &name, const QString &text, QWidget *parent)
        : QAbstractButton(parent)
    {
        setObjectName(name);
        setText(text);
        setAccessibleName(this->text());
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        // Makes Qt repaint the card when the pointer enters or leaves; paintEvent() relies on this
        // because it picks the fill from underMouse().
        setAttribute(Qt::WA_Hover);
        setFixedHeight(96);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const ThemePalette p = ThemePalette::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Half a pixel of inset keeps the focus outline, which is centred on this edge, from
        // losing its outer half to the widget's border.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(hasFocus() ? QPen(p.accent, 1.5) : Qt::NoPen);
        painter.setBrush(underMouse() || isDown() ? p.surface : p.card);
        painter.drawRoundedRect(r, p.cardRadius, p.cardRadius);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // The tile sits 20 from the leading edge: in a card 400 wide it starts at x 20, or at 400
        // - 20 - 56 = 324 when the layout runs right to left.
        const QRectF disc(rtl ? width() - 20 - 56 : 20, (height() - 56) / 2.0, 56, 56);
        QLinearGradient g(disc.topLeft(), disc.bottomRight());
        g.setColorAt(0, musicAccentColor());
        g.setColorAt(1, QColor::fromRgba(0xFF3A6186));
        painter.setPen(Qt::NoPen);
        painter.setBrush(g);
        painter.drawRoundedRect(disc, 14, 14);
        MusicIcons::paint(painter, MusicIcons::Icon::musicNote, disc.adjusted(14, 14, -14, -14), Qt::white);
        painter.setFont(p.titleFont());
        painter.setPen(p.primaryText);
        // Keeps 20 + 56 + 16 = 92 free on the tile's side and 44 on the chevron's, so a card 400
        // wide leaves 264 for the text.
        const QRect text = rtl ? rect().adjusted(20 + 24, 0, -(20 + 56 + 16), 0) : rect().adjusted(20 + 56 + 16, 0, -(20 + 24), 0);
        // The side is already chosen from rtl; AlignAbsolute stops Qt from mirroring it a second
        // time.
        painter.drawText(text, Qt::AlignVCenter | Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft), this->text());
        const QRectF chevron(rtl ? 20 : width() - 20 - 20, (height() - 20) / 2.0, 20, 20);
        if (rtl) {
            // Flips the chevron about its own centre so that it stays in place. The transform
            // remains on the painter, so anything drawn after the chevron would be mirrored too.
            painter.translate(chevron.center());
            painter.scale(-1, 1);
            painter.translate(-chevron.center());
        }
        MusicIcons::paint(painter, MusicIcons::Icon::chevron, chevron, p.iconSecondary);
    }
};

} // namespace

LibraryHomeEntry::LibraryHomeEntry(QWidget *parent)
    : QWidget(parent)
    , m_column(new QWidget(this))
{
    setObjectName(QStringLiteral("libraryHomeEntry"));
    auto *column = new QVBoxLayout(m_column);
    column->setContentsMargins(16, 12, 16, 16);
    column->setSpacing(16);
    auto *title = new ThemedLabel(MainTabView::tabLabel(this, MainTabView::home), ThemedLabel::Role::headline, m_column);
    column->addWidget(title);
    m_card = new LibraryCard(QStringLiteral("homeMusicLibraryCard"), S::of(this).musicLibrary(), m_column);
    connect(m_card, &QAbstractButton::clicked, this, [this] { MusicManagementPage::open(this, 0); });
    column->addWidget(m_card);
    m_recentCard = new LibraryCard(QStringLiteral("homeRecentPlayedCard"), S::of(this).homeSectionRecent(), m_column);
    connect(m_recentCard, &QAbstractButton::clicked, this, [this] { RecentPlayedListScreen::open(this); });
    column->addWidget(m_recentCard);
    column->addStretch(1);
}

void LibraryHomeEntry::registerInShell()
{
    MainTabView::setRootPageBuilder(MainTabView::RootPage::home, [] { return new LibraryHomeEntry; });
}

// Places the column by hand, as the page itself has no layout. At a width of 1000 the column is
// 720 wide and starts at x 140; at 360 it fills the page.
void LibraryHomeEntry::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int w = std::min(width(), 720);
    m_column->setGeometry((width() - w) / 2, 0, w, height());
}
