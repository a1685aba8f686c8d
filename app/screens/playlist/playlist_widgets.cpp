/*
 * Supplies the widgets shared by the playlist pages and opens the store they read.
 * PlaylistStateView::loading() and message() just build a view; show() puts it into a page's stack
 * and clears away the passing one before it. The options sheet and the name dialog do not act on
 * an answer: they pop the Navigator they stand in with a value, a row's key or the trimmed name.
 * The sheet's size hint repeats the numbers of its layout and rows, so these have to change
 * together.
 */
#include "screens/playlist/playlist_widgets.h"
#include "screens/playlist/playlist_model.h"
#include "screens/playlist/playlist_more_button.h"
#include "screens/playlist/playlist_name_dialog.h"
#include "screens/playlist/playlist_options_sheet.h"
#include "screens/playlist/playlist_state_view.h"

#include "core/utils/error_text.h"
#include "core/utils/preferences_utils.h"
#include "data/repositories/music_repository.h"
#include "generated/l10n/app_localizations.h"
#include "kit/navigation/navigator.h"
#include "kit/theme/theme_palette.h"
#include "kit/widgets/common/app_assets.h"
#include "kit/widgets/common/app_button.h"
#include "kit/widgets/common/focus_frame.h"
#include "kit/widgets/common/gif_loading_widget.h"
#include "kit/widgets/common/sheet_action_row.h"
#include "kit/widgets/common/themed_label.h"
#include "kit/widgets/music/music_icons.h"
#include "kit/widgets/music/song_action_sheet.h"

#include <QtCore/QTimer>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QStackedLayout>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

PlaylistModel PlaylistModel::fromItem(const PlaylistItem &item)
{
    PlaylistModel model;
    model.id = QString::number(item.playListId);
    model.name = item.playListName;
    model.songCount = item.songCount;
    // coverUrl is the default picture for each model made here; the item's own covers go into
    // coverUrls, which is empty when the item has no list.
    model.coverUrl = kDefaultCover;
    model.coverUrls = item.coverUrls.value_or(QStringList());
    return model;
}

namespace {

// A row of an options sheet: an icon and a label; a tap emits clicked().
class PlaylistSheetRow : public SheetActionRow {
    Q_OBJECT
public:
    using SheetActionRow::SheetActionRow;
    // PlaylistOptionsSheet::sizeHint() counts 52 for each row and has to follow a change of this
    // height.
    QSize sizeHint() const override { return QSize(320, 52); }

protected:
    void paintEvent(QPaintEvent *event) override;
};

class IconBox : public QWidget {
public:
    IconBox(PlaylistIconPainter icon, int size, QWidget *parent)
        : QWidget(parent)
        , m_icon(std::move(icon))
    {
        setFixedSize(size, size);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        m_icon(painter, QRectF(rect()), ThemePalette::of(this).iconSecondary);
    }

private:
    PlaylistIconPainter m_icon;
};

} // namespace

PlaylistStateView::PlaylistStateView(QWidget *parent)
    : QWidget(parent)
{
}

QWidget *PlaylistStateView::loading(QWidget *parent, const QString &text)
{
    auto *view = new PlaylistStateView(parent);
    view->setObjectName(QStringLiteral("playlistLoadingView"));
    auto *column = new QVBoxLayout(view);
    // Stretches of 1 above and 2 below hold the content above the middle: of 300 spare pixels, 100
    // go above and 200 below.
    column->addStretch(1);
    column->addWidget(new GifLoadingWidget(45, ThemePalette::of(parent).loadingIndicator, 800, view), 0, Qt::AlignHCenter);
    if (!text.isEmpty()) {
        auto *label = new ThemedLabel(text, ThemedLabel::Role::secondary, view);
        label->setAlignment(Qt::AlignCenter);
        column->addSpacing(12);
        column->addWidget(label);
    }
    column->addStretch(2);
    return view;
}

QWidget *PlaylistStateView::message(QWidget *parent, PlaylistIconPainter icon, const QString &text, const QString &note,
                                    const QString &buttonLabel, std::function<void()> onButton)
{
    auto *view = new PlaylistStateView(parent);
    auto *column = new QVBoxLayout(view);
    column->setContentsMargins(32, 0, 32, 0);
    column->addStretch(1);
    column->addWidget(new IconBox(std::move(icon), 56, view), 0, Qt::AlignHCenter);
    column->addSpacing(12);
    auto *label = new ThemedLabel(text, ThemedLabel::Role::primary, view);
    label->setObjectName(QStringLiteral("playlistStateText"));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    column->addWidget(label);
    if (!note.isEmpty()) {
        auto *sub = new ThemedLabel(note, ThemedLabel::Role::secondary, view);
        sub->setAlignment(Qt::AlignCenter);
        sub->setWordWrap(true);
        column->addSpacing(6);
        column->addWidget(sub);
    }
    if (!buttonLabel.isEmpty()) {
        auto *button = new AppButton(buttonLabel, AppButton::Kind::primary, view);
        button->setObjectName(QStringLiteral("playlistStateButton"));
        // With the view as context, the callback cannot run once the view is destroyed. An empty
        // callback makes the tap do nothing.
        QObject::connect(button, &QAbstractButton::clicked, view, [onButton] {
            if (onButton)
                onButton();
        });
        column->addSpacing(16);
        column->addWidget(button, 0, Qt::AlignHCenter);
    }
    column->addStretch(2);
    return view;
}

// passing refers to the page's own pointer. With an error view passing and a kept song page as
// next, the error view leaves the stack, passing becomes null and the song page is made current.
void PlaylistStateView::show(QStackedLayout *stack, QWidget *&passing, QWidget *next, std::initializer_list<const QWidget *> kept)
{
    if (passing && passing != next) {
        stack->removeWidget(passing);
        // Deletion waits for the event loop, because the call can come from a button in the view
        // that goes; a direct delete would destroy the sender inside its clicked signal.
        passing->deleteLater();
        passing = nullptr;
    }
    // A kept view must be in the stack already. It never becomes passing, or the next change would
    // delete it.
    if (std::find(kept.begin(), kept.end(), next) == kept.end()) {
        stack->addWidget(next);
        passing = next;
    }
    stack->setCurrentWidget(next);
}

// A standard exception from either step becomes the text returned, so callers test the optional
// instead of catching. If the preferences throw, the store's initialize() is not reached.
QCoro::Task<std::optional<QString>> openPlaylistStore(bool readPreferences)
{
    QString failure;
    try {
        if (readPreferences)
            PreferencesUtils::instance().init();
        co_await MusicRepository::instance().initialize();
    } catch (const std::exception &error) {
        failure = errorText(error);
    }
    co_return failure.isEmpty() ? std::nullopt : std::optional<QString>(failure);
}

// ---- Sheet rows.

void PlaylistSheetRow::paintEvent(QPaintEvent *)
{
    const ThemePalette p = ThemePalette::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (isDown())
        painter.fillRect(rect(), p.rowPressed);
    else if (underMouse() || FocusFrame::shows(this))
        painter.fillRect(rect(), p.rowHover);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Mirrored by hand for right-to-left. In a row of 320 by 52 the icon sits at x 20, or at 320 -
    // 20 - 24 = 276 when mirrored, and at y 14; the text keeps 240 pixels either way.
    const QRectF icon(rtl ? width() - 20 - 24 : 20, (height() - 24) / 2.0, 24, 24);
    if (m_icon)
        m_icon(painter, icon, p.primaryText);
    painter.setFont(p.bodyFont());
    painter.setPen(p.primaryText);
    const QRect textRect = rtl ? rect().adjusted(20, 0, -(20 + 24 + 16), 0) : rect().adjusted(20 + 24 + 16, 0, -20, 0);
    // The side is already chosen from the direction; AlignAbsolute stops Qt from swapping left and
    // right again.
    painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft),
                     QFontMetrics(p.bodyFont()).elidedText(text(), Qt::ElideRight, textRect.width()));
}

PlaylistOptionsSheet::PlaylistOptionsSheet(QWidget *header, const QList<Option> &options, QWidget *parent)
    : QWidget(parent)
    , m_rows(int(options.size()))
{
    setObjectName(QStringLiteral("playlistOptionsSheet"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 4, 0, 16);
    column->setSpacing(0);
    // The sheet takes over the header, which has to stay the column's first item because
    // sizeHint() looks for it at index 0.
    header->setParent(this);
    column->addWidget(header);
    column->addWidget(newSheetDivider({}, this));
    for (const Option &option : options) {
        auto *row = new PlaylistSheetRow(option.label, option.icon, this);
        row->setObjectName(QStringLiteral("playlistOption_") + option.key);
        const QString key = option.key;
        connect(row, &QAbstractButton::clicked, this, [this, key] {
            if (Navigator *owner = Navigator::of(this))
                owner->pop(key);
        });
        column->addWidget(row);
    }
}

QSize PlaylistOptionsSheet::sizeHint() const
{
    const QWidget *header = layout()->itemAt(0)->widget();
    // 4 and 16 are the column's margins. A header 72 high and four rows give 4 + 72 + 1 + 208 + 16
    // + 8 = 309.
    return QSize(360, 4 + header->sizeHint().height() + 1 + m_rows * 52 + 16 + 8);
}

// ---- The name dialog.

PlaylistNameDialog::PlaylistNameDialog(const QString &title, const QString &name, QWidget *parent)
    : AppDialogCard(parent)
{
    setObjectName(QStringLiteral("playlistNameDialog"));
    const S &s = S::of(this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 16);
    column->setSpacing(16);
    auto *heading = new ThemedLabel(title, ThemedLabel::Role::title, this);
    heading->setAlignment(Qt::AlignCenter);
    column->addWidget(heading);
    m_field = new QLineEdit(name, this);
    m_field->setObjectName(QStringLiteral("playlistNameField"));
    m_field->setPlaceholderText(s.enterPlaylistName());
    m_field->setMinimumHeight(40);
    column->addWidget(m_field);
    auto *buttons = new QHBoxLayout;
    auto *cancel = new AppButton(s.cancel(), AppButton::Kind::secondary, this);
    cancel->setObjectName(QStringLiteral("playlistNameCancel"));
    auto *done = new AppButton(s.done(), AppButton::Kind::primary, this);
    done->setObjectName(QStringLiteral("playlistNameDone"));
    buttons->addWidget(cancel);
    buttons->addWidget(done);
    column->addLayout(buttons);
    // Cancel answers with an invalid QVariant and submit() with a non-empty string, so the caller
    // can tell them apart.
    connect(cancel, &QAbstractButton::clicked, this, [this] { close(QVariant()); });
    connect(done, &QAbstractButton::clicked, this, &PlaylistNameDialog::submit);
    connect(m_field, &QLineEdit::returnPressed, this, &PlaylistNameDialog::submit);
    // Focus waits for the event loop, when construction is over, and is dropped if the field goes
    // first. Selecting the whole name lets typing replace it.
    QTimer::singleShot(0, m_field, [field = m_field] {
        field->setFocus();
        field->selectAll();
    });
}

void PlaylistNameDialog::submit()
{
    // A name typed with blanks around it is returned without them; one of blanks alone leaves the
    // dialog open.
    const QString name = m_field->text().trimmed();
    if (name.isEmpty())
        return;
    close(name);
}

void PlaylistNameDialog::close(const QVariant &value)
{
    // Without focus the field gets no further Enter, which would submit again while the dialog
    // leaves.
    m_field->clearFocus();
    if (Navigator *owner = Navigator::of(this))
        owner->pop(value);
}

// ---- The more button.

PlaylistMoreButton::PlaylistMoreButton(QWidget *parent)
    : QAbstractButton(parent)
{
    setFixedSize(40, 40);
    setCursor(Qt::PointingHandCursor);
    // Repaints the button as the pointer enters or leaves, which the hover disc in paintEvent()
    // relies on.
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(S::of(parent).more());
}

void PlaylistMoreButton::paintEvent(QPaintEvent *)
{
    const ThemePalette p = ThemePalette::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (underMouse() || isDown())
        FocusFrame::paintDisc(painter, this, isDown() ? p.rowPressed : p.rowHover);
    MusicIcons::paint(painter, MusicIcons::Icon::more, QRectF(10, 10, 20, 20), p.iconSecondary);
}

// ---- Icons.

namespace PlaylistIcons {

// Draws a list whose third line stops at 0.44 to leave room for a plus centred on (0.72, 0.72).
// Coordinates are shares of the shorter side from the top left, so a rectangle that is not square
// has its spare space at the right or bottom.
void paintAdd(QPainter &p, const QRectF &r, const QColor &color)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const double s = std::min(r.width(), r.height());
    // A twelfth of the side, so 2 for a 24 pixel icon; below 18 pixels the width stays at 1.5.
    QPen pen(color, std::max(1.5, s / 12.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    auto at = [&r, s](double x, double y) { return QPointF(r.left() + x * s, r.top() + y * s); };
    p.drawLine(at(0.12, 0.28), at(0.62, 0.28));
    p.drawLine(at(0.12, 0.50), at(0.62, 0.50));
    p.drawLine(at(0.12, 0.72), at(0.44, 0.72));
    p.drawLine(at(0.72, 0.56), at(0.72, 0.88));
    p.drawLine(at(0.56, 0.72), at(0.88, 0.72));
    p.restore();
}

void paintDelete(QPainter &p, const QRectF &r, const QColor &color)
{
    MusicIcons::paint(p, MusicIcons::Icon::remove, r, color);
}

void paintEdit(QPainter &p, const QRectF &r, const QColor &color)
{
    AppAssets::paintEdit(p, r, color);
}

} // namespace PlaylistIcons

#include "playlist_widgets.moc"
