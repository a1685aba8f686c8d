/*
 * Builds the common frame of a storage subpage: a centred column of limited width with a title
 * bar, a body layout for the page's content, and a mini player floating above the bottom edge. The
 * column and the mini player sit in no layout, so the resize and show handlers place them by hand
 * and then call insetsChanged(), by which time the geometry is up to date.
 */
#include "presentation/screens/storage/cloud_page_frame.h"

#include "presentation/navigation/navigator.h"
#include "presentation/screens/library/music_library_recent_lists_screen.h"
#include "presentation/screens/shell/bottom_chrome_scope.h"
#include "presentation/screens/shell/mini_player.h"
#include "presentation/theme/theme_palette.h"
#include "presentation/widgets/common/themed_label.h"
#include "presentation/widgets/music/music_icons.h"

#include <QtGui/QPainter>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

namespace {

class FrameBackArrow : public QAbstractButton {
public:
    explicit FrameBackArrow(QWidget *parent)
        : QAbstractButton(parent)
    {
        setFixedSize(40, 40);
        setCursor(Qt::PointingHandCursor);
        // Makes Qt repaint the button when the pointer enters or leaves, which the underMouse()
        // check in paintEvent relies on.
        setAttribute(Qt::WA_Hover);
        setObjectName(QStringLiteral("storageSubpageBack"));
        setAccessibleName(QStringLiteral("back"));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const ThemePalette p = ThemePalette::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (underMouse()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(p.rowHover);
            painter.drawEllipse(QRectF(rect()).adjusted(2, 2, -2, -2));
        }
        if (layoutDirection() == Qt::RightToLeft) {
            // Mirrors around the button's middle: x becomes 40 - x, so the icon box from 8 to 32
            // stays in place and only the arrow turns round.
            painter.translate(width(), 0);
            painter.scale(-1, 1);
        }
        MusicIcons::paint(painter, MusicIcons::Icon::back, QRectF(8, 8, 24, 24), p.primaryText);
    }
};

} // namespace

StorageSubpageFrame::StorageSubpageFrame(const QString &title, QWidget *parent)
    : QWidget(parent)
    , m_column(new QWidget(this))
{
    auto *column = new QVBoxLayout(m_column);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *bar = new QWidget(m_column);
    bar->setFixedHeight(kBarHeight);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 4, 4, 4);
    auto *back = new FrameBackArrow(bar);
    m_back = back;
    connect(back, &QAbstractButton::clicked, this, [this] { backTapped(); });
    row->addWidget(back);
    auto *heading = new ThemedLabel(title, ThemedLabel::Role::title, bar);
    heading->setObjectName(QStringLiteral("storageSubpageTitle"));
    // Keeps a title that contains markup characters from being read as rich text.
    heading->setTextFormat(Qt::PlainText);
    heading->setAlignment(Qt::AlignCenter);
    // Lets a long title shrink with the bar instead of forcing the column wider.
    heading->setMinimumWidth(1);
    m_title = heading;
    row->addWidget(heading, 1);
    // Balances the 40 px back button, so the title is centred in the bar and not just in the space
    // left over.
    row->addSpacing(40);
    column->addWidget(bar);
    auto *body = new QWidget(m_column);
    m_body = new QVBoxLayout(body);
    m_body->setContentsMargins(0, 0, 0, 0);
    m_body->setSpacing(0);
    column->addWidget(body, 1);
    // Left out of the column layout so that it overlays the body; lists need listBottomInset() to
    // keep their last rows clear of it.
    m_mini = new MiniPlayer(MiniPlayer::Options(), m_column);
    m_mini->raise();
}

void StorageSubpageFrame::backTapped()
{
    if (Navigator *navigator = Navigator::of(this))
        navigator->maybePop();
}

int StorageSubpageFrame::listBottomInset() const
{
    // Where the shell's chrome replaces inline mini players, the space follows that chrome: an
    // inset of 100 gives 116. Elsewhere a fixed space is used.
    if (BottomChromeScope::suppressesInlineMiniPlayersOf(this))
        return BottomChromeScope::contentBottomInsetOf(this) + 16;
    return 88;
}

void StorageSubpageFrame::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintHomeBackground(painter, this);
}

void StorageSubpageFrame::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int w = std::min(width(), kMaxColumn);
    // The column must have its new size first, as placeMiniPlayer() measures from it.
    m_column->setGeometry((width() - w) / 2, 0, w, height());
    placeMiniPlayer();
    insetsChanged();
}

void StorageSubpageFrame::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The size hint and the chrome's inset can change without a resize, so both steps are repeated
    // on show.
    placeMiniPlayer();
    insetsChanged();
}

void StorageSubpageFrame::placeMiniPlayer()
{
    const int h = m_mini->sizeHint().height();
    // Keeps 12 px free at the sides and below: in a 600 x 800 column with a hint of 64, it lies at
    // (12, 724) and is 576 wide.
    m_mini->setGeometry(12, m_column->height() - h - 12, std::max(0, m_column->width() - 24), h);
    m_mini->raise();
}
