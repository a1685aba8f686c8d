/*
 * Builds the Kugou name and delete dialogs and the coroutines that show them. A dialog only emits
 * signals; the coroutine that pushed it connects those to the navigator, which pops the route, and
 * the popped value resumes the coroutine as its result. Leaving without a value gives nullopt, as
 * does a context without a root navigator. Both dialogs share the panel, label and button helpers
 * defined first.
 */
#include "kugoumusic/presentation/widgets/kugou_playlist_dialogs.h"

#include "generated/l10n/app_localizations.h"
#include "kugoumusic/presentation/widgets/kugou_name_dialog.h"
#include "kugoumusic/presentation/widgets/kugou_style.h"
#include "kugoumusic/presentation/widgets/kugou_widget_kit.h"
#include "kit/navigation/navigator.h"
#include "kit/theme/pixel_font.h"
#include "kit/widgets/common/app_dialog.h"
#include "kit/widgets/common/focus_frame.h"
#include "kit/widgets/common/toast_utils.h"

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

// The dialog route of the Kugou dialogs: a black barrier, at 62 % unless set.
class KugouDialogRoute : public DialogRoute {
    Q_OBJECT
public:
    using DialogRoute::DialogRoute;
    void setBarrierAlpha(int alpha) { m_barrierAlpha = alpha; }
    QColor barrierColor() const override { return QColor(0, 0, 0, m_barrierAlpha); }

private:
    // 158 of 255 is about 0.62.
    int m_barrierAlpha = 158;
};

// Both colours are written as alpha, red, green, blue and so are read with QColor::fromRgba.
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
        // The inset leaves room for the 1.5-pixel focus outline, half of which lies outside the
        // shape and would be clipped at the widget's edge.
        const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
        // lighter(108) brightens the accent by 8 % under the mouse and 100 leaves it as it is; the
        // plain button goes from alpha 16 to 28 instead.
        if (m_filled)
            p.setBrush(QColor::fromRgba(kAccent).lighter(underMouse() ? 108 : 100));
        else
            p.setBrush(QColor(255, 255, 255, underMouse() ? 28 : 16));
        p.setPen(FocusFrame::shows(this) ? QPen(QColor(255, 255, 255, 160), 1.5) : Qt::NoPen);
        // A radius of half the height rounds the ends fully: a button 40 high draws a shape 38
        // high with radius 19.
        p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
        QFont f = pixelFont(font(), 15, QFont::DemiBold);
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
    // Only the inside of the rounded shape is filled, so the corners show what lies behind the
    // dialog.
    path.addRoundedRect(QRectF(w->rect()), 16, 16);
    p.fillPath(path, QColor::fromRgba(kDialogPanel));
}

} // namespace

// The title comes as a function because its label needs this dialog as parent, and a derived class
// cannot pass itself while it is still preparing the arguments of its base.
KugouNameDialog::KugouNameDialog(const std::function<QLabel *(QWidget *dialog)> &title, const QString &initialName, const Parts &parts,
                                 QWidget *parent)
    : QWidget(parent)
    , m_blankToast(parts.blankToast)
{
    setMaximumWidth(560);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 16);
    column->setSpacing(16);
    column->addWidget(title(this));
    m_field = new QLineEdit(initialName, this);
    m_field->setObjectName(parts.field);
    // This also cuts a longer initial name: one of 35 characters keeps its first 30.
    m_field->setMaxLength(kMaxLength);
    m_field->setPlaceholderText(parts.placeholder);
    m_field->setMinimumHeight(40);
    m_field->setFrame(false);
    m_field->setTextMargins(12, 0, 12, 0);
    QPalette pal = m_field->palette();
    pal.setColor(QPalette::Base, QColor(255, 255, 255, 20));
    pal.setColor(QPalette::Text, Qt::white);
    pal.setColor(QPalette::PlaceholderText, QColor::fromRgba(KugouColors::grey));
    pal.setColor(QPalette::Highlight, QColor::fromRgba(kAccent));
    m_field->setPalette(pal);
    setPixelFont(m_field, 15);
    connect(m_field, &QLineEdit::returnPressed, this, &KugouNameDialog::_submit);
    column->addWidget(m_field);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    m_cancel = new DialogButton(parts.cancelText, false, this);
    m_cancel->setObjectName(parts.cancel);
    m_confirm = new DialogButton(parts.confirmText, true, this);
    m_confirm->setObjectName(parts.confirm);
    // Cancelling is only reported here; whoever pushed the dialog closes it.
    connect(m_cancel, &QAbstractButton::clicked, this, &KugouNameDialog::cancelled);
    connect(m_confirm, &QAbstractButton::clicked, this, &KugouNameDialog::_submit);
    buttons->addWidget(m_cancel, 1);
    buttons->addWidget(m_confirm, 1);
    column->addLayout(buttons);
}

void KugouNameDialog::_submit()
{
    const QString name = m_field->text().trimmed();
    if (name.isEmpty()) {
        ToastUtils::show(this, m_blankToast);
        return;
    }
    // The dialog stays open until a receiver of this signal pops its route.
    Q_EMIT submitted(name);
}

void KugouNameDialog::paintEvent(QPaintEvent *) { paintDialogPanel(this); }

// The texts are looked up through parent, since the dialog itself does not exist yet when these
// arguments are evaluated. The same text serves as the field's placeholder and as the toast for a
// blank name.
KugouPlaylistNameDialog::KugouPlaylistNameDialog(const QString &title, const QString &initialName, QWidget *parent)
    : KugouNameDialog([title](QWidget *dialog) { return dialogLabel(title, 17, QFont::DemiBold, Qt::white, dialog); }, initialName,
                      {QStringLiteral("kugou-playlist-name-field"), QStringLiteral("kugou-name-cancel"), QStringLiteral("kugou-name-confirm"),
                       S::of(parent).enterPlaylistName(), S::of(parent).cancel(), S::of(parent).confirm(), S::of(parent).enterPlaylistName()},
                      parent)
{
    setObjectName(QStringLiteral("kugou-playlist-name-dialog"));
    _moveCursorToEnd();
}

// With nothing selected and the caret at the end, typing extends the old name instead of replacing
// it.
void KugouPlaylistNameDialog::_moveCursorToEnd()
{
    m_field->deselect();
    m_field->setCursorPosition(int(m_field->text().size()));
}

void KugouPlaylistNameDialog::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_field->setFocus(Qt::OtherFocusReason);
    // Taking the focus may select the whole name; the caret goes back after the last character.
    QTimer::singleShot(0, this, [this] { _moveCursorToEnd(); });
}

KugouPlaylistDeleteDialog::KugouPlaylistDeleteDialog(const QString &playlistName, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("kugou-playlist-delete-dialog"));
    setMaximumWidth(560);
    const S &s = S::of(this);
    // A blank name falls back to the general playlist title, so the question never has a gap; "
    // Jazz " is shown as "Jazz".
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
    // Lets the dialog itself hold the focus, so Enter can reach keyPressEvent without a button
    // being focused.
    setFocusPolicy(Qt::StrongFocus);
}

void KugouPlaylistDeleteDialog::paintEvent(QPaintEvent *) { paintDialogPanel(this); }

void KugouPlaylistDeleteDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Enter confirms when the focus is on the dialog, on confirm or nowhere inside. With the
        // focus on cancel the key goes to the base class, since otherwise an Enter passed up from
        // that button would delete the playlist.
        if (focusWidget() && focusWidget() != this && focusWidget() != m_confirm)
            return QWidget::keyPressEvent(event);
        Q_EMIT answered(true);
        return;
    }
    QWidget::keyPressEvent(event);
}

QCoro::Task<std::optional<QString>> pushKugouNameDialog(QWidget *context, std::function<KugouNameDialog *()> make, int barrierAlpha,
                                                        QString routeName)
{
    Navigator *navigator = Navigator::rootOf(context);
    // Without a navigator nothing is built: make is not called and the caller gets the same answer
    // as for a cancelled dialog.
    if (!navigator)
        co_return std::nullopt;
    auto *route = new KugouDialogRoute([make]() -> QWidget * {
        KugouNameDialog *dialog = make();
        QObject::connect(dialog, &KugouNameDialog::submitted, dialog, [dialog](const QString &name) {
            // The navigator is looked up when the signal arrives, because the builder has not yet
            // handed the dialog to the route when the connection is made.
            if (Navigator *owner = Navigator::of(dialog))
                owner->pop(name);
        });
        QObject::connect(dialog, &KugouNameDialog::cancelled, dialog, [dialog] {
            if (Navigator *owner = Navigator::of(dialog))
                owner->maybePop();
        });
        return dialog;
    }, true, RouteSettings{routeName, {}});
    route->setBarrierAlpha(barrierAlpha);
    // Suspends until the route is popped; the result is the name given to pop, or an invalid value
    // if there was none.
    const QVariant result = co_await navigator->push(route);
    // Checking and trimming again holds the promise of a non-empty name for whatever dialog make
    // supplies, so callers need not test for blanks.
    if (!result.isValid() || result.toString().trimmed().isEmpty())
        co_return std::nullopt;
    co_return result.toString().trimmed();
}

// Not a coroutine itself: it returns the inner task. The builder captures copies of both strings,
// as it may run after this function has returned.
QCoro::Task<std::optional<QString>> showKugouPlaylistNameDialog(QWidget *context, QString title, QString initialName)
{
    return pushKugouNameDialog(context, [title, initialName] { return new KugouPlaylistNameDialog(title, initialName); }, 158,
                               QStringLiteral("/kugou_playlist_name"));
}

// Has three outcomes: true for delete, false for the cancel button, and nullopt when the dialog
// closes without an answer.
QCoro::Task<std::optional<bool>> showKugouPlaylistDeleteDialog(QWidget *context, QString playlistName)
{
    Navigator *navigator = Navigator::rootOf(context);
    if (!navigator)
        co_return std::nullopt;
    auto *route = new KugouDialogRoute([playlistName]() -> QWidget * {
        auto *dialog = new KugouPlaylistDeleteDialog(playlistName);
        QObject::connect(dialog, &KugouPlaylistDeleteDialog::answered, dialog, [dialog](bool confirmed) {
            // Both buttons pop with a value, unlike the name dialog, where cancel pops without
            // one.
            if (Navigator *owner = Navigator::of(dialog))
                owner->pop(confirmed);
        });
        return dialog;
    }, true, RouteSettings{QStringLiteral("/kugou_playlist_delete"), {}});
    const QVariant result = co_await navigator->push(route);
    // Tested before toBool, which turns an invalid value into false and would make a dismissed
    // dialog look like a pressed cancel button.
    if (!result.isValid())
        co_return std::nullopt;
    co_return result.toBool();
}

#include "kugou_playlist_dialogs.moc"
