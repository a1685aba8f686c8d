#include "kugoumusic/presentation/widgets/kugou_playlist_dialogs.h"

#include "generated/l10n/app_localizations.h"
#include "kugoumusic/presentation/widgets/kugou_music_widgets.h"
#include "kugoumusic/presentation/widgets/kugou_widget_kit.h"
#include "presentation/navigation/navigator.h"
#include "presentation/widgets/common/focus_frame.h"
#include "presentation/widgets/common/toast_utils.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

namespace {

constexpr quint32 kDialogPanel = 0xFF1D1D21;
constexpr quint32 kAccent = 0xFFE6B07A;

// A dialog button: the accent-filled confirm or a plain text button.
class DialogButton : public KugouEnterButton {
public:
    DialogButton(const QString &text, bool filled, QWidget *parent)
        : KugouEnterButton(parent)
        , m_filled(filled)
    {
        setText(text);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setMinimumHeight(40);
        setAccessibleName(text);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
        if (m_filled)
            p.setBrush(QColor::fromRgba(kAccent).lighter(underMouse() ? 108 : 100));
        else
            p.setBrush(QColor(255, 255, 255, underMouse() ? 28 : 16));
        p.setPen(FocusFrame::shows(this) ? QPen(QColor(255, 255, 255, 160), 1.5) : Qt::NoPen);
        p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
        QFont f = font();
        f.setPixelSize(15);
        f.setWeight(QFont::DemiBold);
        p.setFont(f);
        p.setPen(m_filled ? QColor::fromRgba(0xFF2C211B) : QColor(Qt::white));
        p.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    bool m_filled;
};

QLabel *dialogLabel(const QString &text, int px, QFont::Weight weight, const QColor &color, QWidget *parent)
{
    QLabel *label = kugouDetailLabel(text, px, weight, color, parent);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

void paintDialogPanel(QWidget *w)
{
    QPainter p(w);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(w->rect()), 16, 16);
    p.fillPath(path, QColor::fromRgba(kDialogPanel));
}

} // namespace

KugouPlaylistNameDialog::KugouPlaylistNameDialog(const QString &title, const QString &initialName, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("kugou-playlist-name-dialog"));
    setMaximumWidth(560);
    const S &s = S::of(this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 16);
    column->setSpacing(16);
    column->addWidget(dialogLabel(title, 17, QFont::DemiBold, Qt::white, this));
    _controller = new QLineEdit(initialName, this);
    _controller->setObjectName(QStringLiteral("kugou-playlist-name-field"));
    _controller->setMaxLength(kMaxLength);
    _controller->setPlaceholderText(s.enterPlaylistName());
    _controller->setMinimumHeight(40);
    _controller->setFrame(false);
    _controller->setTextMargins(12, 0, 12, 0);
    QPalette pal = _controller->palette();
    pal.setColor(QPalette::Base, QColor(255, 255, 255, 20));
    pal.setColor(QPalette::Text, Qt::white);
    pal.setColor(QPalette::PlaceholderText, QColor::fromRgba(KugouColors::grey));
    pal.setColor(QPalette::Highlight, QColor::fromRgba(kAccent));
    _controller->setPalette(pal);
    QFont f = _controller->font();
    f.setPixelSize(15);
    _controller->setFont(f);
    connect(_controller, &QLineEdit::returnPressed, this, &KugouPlaylistNameDialog::_submit);
    column->addWidget(_controller);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    auto *cancel = new DialogButton(s.cancel(), false, this);
    cancel->setObjectName(QStringLiteral("kugou-name-cancel"));
    auto *confirm = new DialogButton(s.confirm(), true, this);
    confirm->setObjectName(QStringLiteral("kugou-name-confirm"));
    connect(cancel, &QAbstractButton::clicked, this, &KugouPlaylistNameDialog::cancelled);
    connect(confirm, &QAbstractButton::clicked, this, &KugouPlaylistNameDialog::_submit);
    buttons->addWidget(cancel, 1);
    buttons->addWidget(confirm, 1);
    column->addLayout(buttons);
    _moveCursorToEnd();
}

void KugouPlaylistNameDialog::_moveCursorToEnd()
{
    _controller->deselect();
    _controller->setCursorPosition(int(_controller->text().size()));
}

void KugouPlaylistNameDialog::_submit()
{
    const QString name = _controller->text().trimmed();
    if (name.isEmpty()) {
        ToastUtils::show(this, S::of(this).enterPlaylistName());
        return;
    }
    Q_EMIT submitted(name);
}

void KugouPlaylistNameDialog::paintEvent(QPaintEvent *) { paintDialogPanel(this); }

void KugouPlaylistNameDialog::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    _controller->setFocus(Qt::OtherFocusReason);
    // Taking the focus may select the whole name; the caret goes back after the last character.
    QPointer<KugouPlaylistNameDialog> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->_moveCursorToEnd();
    });
}

KugouPlaylistDeleteDialog::KugouPlaylistDeleteDialog(const QString &playlistName, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("kugou-playlist-delete-dialog"));
    setMaximumWidth(560);
    const S &s = S::of(this);
    const QString name = playlistName.trimmed().isEmpty() ? s.myPlaylistTitle() : playlistName.trimmed();
    m_message = s.kugouPlaylistDeleteConfirm(name);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 16);
    column->setSpacing(14);
    column->addWidget(dialogLabel(s.deletePlaylist(), 17, QFont::DemiBold, Qt::white, this));
    auto *message = dialogLabel(m_message, 14, QFont::Normal, QColor(255, 255, 255, 200), this);
    message->setObjectName(QStringLiteral("kugou-delete-message"));
    column->addWidget(message);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    auto *cancel = new DialogButton(s.cancel(), false, this);
    cancel->setObjectName(QStringLiteral("kugou-delete-cancel"));
    m_confirm = new DialogButton(s.deleteAction(), true, this);
    m_confirm->setObjectName(QStringLiteral("kugou-delete-confirm"));
    connect(cancel, &QAbstractButton::clicked, this, [this] { Q_EMIT answered(false); });
    connect(m_confirm, &QAbstractButton::clicked, this, [this] { Q_EMIT answered(true); });
    buttons->addWidget(cancel, 1);
    buttons->addWidget(m_confirm, 1);
    column->addLayout(buttons);
    setFocusPolicy(Qt::StrongFocus);
}

void KugouPlaylistDeleteDialog::paintEvent(QPaintEvent *) { paintDialogPanel(this); }

void KugouPlaylistDeleteDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (focusWidget() && focusWidget() != this && focusWidget() != m_confirm)
            return QWidget::keyPressEvent(event);
        Q_EMIT answered(true);
        return;
    }
    QWidget::keyPressEvent(event);
}

QCoro::Task<std::optional<QString>> showKugouPlaylistNameDialog(QWidget *context, QString title, QString initialName)
{
    Navigator *navigator = Navigator::rootOf(context);
    if (!navigator)
        co_return std::nullopt;
    auto *route = new KugouDialogRoute([title, initialName]() -> QWidget * {
        auto *dialog = new KugouPlaylistNameDialog(title, initialName);
        QObject::connect(dialog, &KugouPlaylistNameDialog::submitted, dialog, [dialog](const QString &name) {
            if (Navigator *owner = Navigator::of(dialog))
                owner->pop(name);
        });
        QObject::connect(dialog, &KugouPlaylistNameDialog::cancelled, dialog, [dialog] {
            if (Navigator *owner = Navigator::of(dialog))
                owner->maybePop();
        });
        return dialog;
    }, true, RouteSettings{QStringLiteral("/kugou_playlist_name"), {}});
    const QVariant result = co_await navigator->push(route);
    if (!result.isValid() || result.toString().trimmed().isEmpty())
        co_return std::nullopt;
    co_return result.toString().trimmed();
}

QCoro::Task<std::optional<bool>> showKugouPlaylistDeleteDialog(QWidget *context, QString playlistName)
{
    Navigator *navigator = Navigator::rootOf(context);
    if (!navigator)
        co_return std::nullopt;
    auto *route = new KugouDialogRoute([playlistName]() -> QWidget * {
        auto *dialog = new KugouPlaylistDeleteDialog(playlistName);
        QObject::connect(dialog, &KugouPlaylistDeleteDialog::answered, dialog, [dialog](bool confirmed) {
            if (Navigator *owner = Navigator::of(dialog))
                owner->pop(confirmed);
        });
        return dialog;
    }, true, RouteSettings{QStringLiteral("/kugou_playlist_delete"), {}});
    const QVariant result = co_await navigator->push(route);
    if (!result.isValid())
        co_return std::nullopt;
    co_return result.toBool();
}
