/*
 * Lays out a storage page as a centred column with a title bar above a stretching body, and floats
 * the mini player over the column's lower edge. The player is outside the layout, so resize and
 * show events place it by hand and then refresh the list's bottom inset.
 */
#include "screens/storage/storage_page_frame.h"

#include "kit/navigation/navigator.h"
#include "screens/library/music_library_recent_lists_screen.h"
#include "screens/shell/bottom_chrome_scope.h"
#include "screens/shell/mini_player.h"
#include "kit/theme/theme_palette.h"
#include "kit/widgets/common/themed_label.h"
#include "kit/widgets/music/list_page_chrome.h"
#include "kit/widgets/music/smooth_list_view.h"

#include <QtGui/QPainter>
#include <QtWidgets/QVBoxLayout>

StoragePageFrame::StoragePageFrame(const QString &title, QWidget *parent)
    : QWidget(parent)
    , m_column(new QWidget(this))
{
    auto *column = new QVBoxLayout(m_column);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const ListPageBar bar = ListPageBar::build(m_column, new ListBackButton(QStringLiteral("storagePageBack"), nullptr, ListBackButton::Ink::primaryText),
                                               title, [this] { backTapped(); });
    m_back = bar.back;
    bar.title->setObjectName(QStringLiteral("storagePageTitle"));
    // Plain text keeps a title that contains markup characters from being read as rich text.
    bar.title->setTextFormat(Qt::PlainText);
    // Lets the bar shrink the label below its text width, so a long title does not force a wider
    // page.
    bar.title->setMinimumWidth(1);
    m_title = bar.title;
    column->addWidget(bar.bar);
    auto *body = new QWidget(m_column);
    m_body = new QVBoxLayout(body);
    m_body->setContentsMargins(0, 0, 0, 0);
    m_body->setSpacing(0);
    column->addWidget(body, 1);
    m_mini = new MiniPlayer(MiniPlayer::Options(), m_column);
    m_mini->raise();
}

void StoragePageFrame::backTapped()
{
    if (Navigator *navigator = Navigator::of(this))
        navigator->maybePop();
}

int StoragePageFrame::listBottomInset() const
{
    if (BottomChromeScope::suppressesInlineMiniPlayersOf(this))
        return BottomChromeScope::contentBottomInsetOf(this) + 16;
    return 88;
}

void StoragePageFrame::insetsChanged()
{
    // setInsetList() only stores the pointer, so a newly set list gets its inset at the next
    // resize or show.
    if (m_insetList)
        m_insetList->setBottomInset(listBottomInset());
}

void StoragePageFrame::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintHomeBackground(painter, this);
}

void StoragePageFrame::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int w = std::min(width(), kMaxColumn);
    // A width of 1000 gives a 720 px column at x = 140; a width of 500 is filled from x = 0. The
    // player is placed afterwards because it reads the column's new size.
    m_column->setGeometry((width() - w) / 2, 0, w, height());
    placeMiniPlayer();
    insetsChanged();
}

void StoragePageFrame::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    placeMiniPlayer();
    insetsChanged();
}

void StoragePageFrame::placeMiniPlayer()
{
    const int h = m_mini->sizeHint().height();
    // Leaves 12 px on both sides and below; the clamp keeps the width from going negative in a
    // column under 24 px.
    m_mini->setGeometry(12, m_column->height() - h - 12, std::max(0, m_column->width() - 24), h);
    m_mini->raise();
}
