#include "screens/storage/server_credentials_dialog.h"

#include "generated/l10n/app_localizations.h"
#include "kit/navigation/navigator.h"
#include "kit/theme/theme_palette.h"
#include "kit/widgets/common/app_button.h"
#include "kit/widgets/common/themed_label.h"
#include "kit/widgets/common/ui_text.h"

#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtGui/QPainter>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

namespace {

// A small turning arc drawn over the busy button.
class BusySpinner : public QWidget {
public:
    explicit BusySpinner(QWidget *parent)
        : QWidget(parent)
        , m_timer(new QTimer(this))
    {
        setObjectName(QStringLiteral("serverDialogSpinner"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFixedSize(18, 18);
        m_timer->setInterval(16);
        connect(m_timer, &QTimer::timeout, this, [this] {
            m_angle = (m_angle + 8) % 360;
            update();
        });
    }
    void setSpinning(bool on)
    {
        setVisible(on);
        if (on)
            m_timer->start();
        else
            m_timer->stop();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(ThemePalette::of(this).onAccent, 2, Qt::SolidLine, Qt::RoundCap));
        painter.drawArc(QRectF(rect()).adjusted(2, 2, -2, -2), -m_angle * 16, 270 * 16);
    }

private:
    QTimer *m_timer;
    int m_angle = 0;
};

enum class FieldGlyph { computer, person, lock };

// The small line glyph at the start of a sign-in field, drawn in the given colour.
QIcon fieldIcon(FieldGlyph glyph, const QColor &colour, qreal ratio)
{
    const int size = 20;
    QPixmap pixmap(QSize(size, size) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    switch (glyph) {
    case FieldGlyph::computer:
        painter.drawRoundedRect(QRectF(3, 4, 14, 9.5), 1.5, 1.5);
        painter.drawLine(QPointF(10, 13.5), QPointF(10, 16));
        painter.drawLine(QPointF(6.5, 16.5), QPointF(13.5, 16.5));
        break;
    case FieldGlyph::person:
        painter.drawEllipse(QPointF(10, 7), 3.2, 3.2);
        painter.drawArc(QRectF(4, 11.5, 12, 10), 0, 180 * 16);
        break;
    case FieldGlyph::lock:
        painter.drawRoundedRect(QRectF(4.5, 9, 11, 8), 1.5, 1.5);
        painter.drawArc(QRectF(6.5, 3.5, 7, 9), 0, 180 * 16);
        painter.drawLine(QPointF(6.5, 8), QPointF(6.5, 9));
        painter.drawLine(QPointF(13.5, 8), QPointF(13.5, 9));
        break;
    }
    return QIcon(pixmap);
}

QLineEdit *makeField(QWidget *parent, const QString &name, const QString &hint)
{
    auto *field = new QLineEdit(parent);
    field->setObjectName(name);
    field->setPlaceholderText(hint);
    field->setMinimumHeight(40);
    return field;
}

} // namespace

QPointer<ServerCredentialsDialog> ServerCredentialsDialog::open(QWidget *context, Mode mode, const QString &title, const QString &address,
                                                                const QString &serverType, Submit submit)
{
    Navigator *navigator = Navigator::rootOf(context);
    if (!navigator)
        return nullptr;
    auto made = std::make_shared<QPointer<ServerCredentialsDialog>>();
    auto *route = new DialogRoute(nullptr, true);
    QPointer<DialogRoute> guard(route);
    QPointer<Navigator> nav(navigator);
    route->setBuilder([=]() -> QWidget * {
        auto *dialog = new ServerCredentialsDialog(mode, title, address, serverType, submit);
        dialog->m_navigator = nav;
        dialog->m_route = guard;
        *made = dialog;
        return dialog;
    });
    navigator->push(route);
    return *made;
}

ServerCredentialsDialog::ServerCredentialsDialog(Mode mode, const QString &title, const QString &address, const QString &serverType,
                                                 Submit submit)
    : m_mode(mode)
    , m_onSubmit(std::move(submit))
{
    setObjectName(mode == Mode::signIn ? QStringLiteral("serverSignInDialog") : QStringLiteral("serverAddDialog"));
    const S &s = S::of(this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 20);
    column->setSpacing(12);
    auto *heading = new ThemedLabel(title, ThemedLabel::Role::title, this);
    heading->setAlignment(Qt::AlignCenter);
    heading->setObjectName(QStringLiteral("serverDialogTitle"));
    column->addWidget(heading);

    m_address = makeField(this, QStringLiteral("serverDialogAddress"), mode == Mode::signIn ? s.serverIpAddress() : s.enterIpAddress());
    m_account = makeField(this, QStringLiteral("serverDialogAccount"), mode == Mode::signIn ? s.enterAccount() : s.enterServerName());
    m_password = makeField(this, QStringLiteral("serverDialogPassword"), s.enterPassword());
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    if (mode == Mode::signIn) {
        m_address->setText(address);
        m_address->setReadOnly(true);
        column->addWidget(m_address);
        column->addWidget(m_account);
        column->addWidget(m_password);
    } else {
        auto labelled = [this, column](const QString &label, QLineEdit *field) {
            auto *row = new QHBoxLayout;
            row->setSpacing(8);
            auto *text = new ThemedLabel(labelledText(label), ThemedLabel::Role::primary, this);
            text->setMinimumWidth(72);
            row->addWidget(text);
            row->addWidget(field, 1);
            column->addLayout(row);
        };
        labelled(s.ipAddress(), m_address);
        labelled(s.name(), m_account);
        labelled(s.password(), m_password);
    }
    auto *guestRow = new QHBoxLayout;
    m_guest = new QCheckBox(s.guestLogin(), this);
    m_guest->setObjectName(QStringLiteral("serverDialogGuest"));
    guestRow->addWidget(m_guest);
    guestRow->addStretch(1);
    if (mode == Mode::signIn)
        guestRow->addWidget(new ThemedLabel(s.serverType(serverType), ThemedLabel::Role::secondary, this));
    column->addLayout(guestRow);

    m_submitLabel = mode == Mode::signIn ? s.login() : s.done();
    m_submit = new AppButton(m_submitLabel, AppButton::Kind::primary, this);
    m_submit->setObjectName(QStringLiteral("serverDialogSubmit"));
    m_submit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *spinner = new BusySpinner(m_submit);
    spinner->setSpinning(false);
    connect(m_submit, &QAbstractButton::clicked, this, &ServerCredentialsDialog::submit);
    if (mode == Mode::signIn) {
        column->addWidget(m_submit);
    } else {
        auto *buttons = new QHBoxLayout;
        buttons->setSpacing(12);
        auto *cancel = new AppButton(s.cancel(), AppButton::Kind::secondary, this);
        cancel->setObjectName(QStringLiteral("serverDialogCancel"));
        cancel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(cancel, &QAbstractButton::clicked, this, &ServerCredentialsDialog::close);
        buttons->addWidget(cancel);
        buttons->addWidget(m_submit);
        column->addLayout(buttons);
    }
}

void ServerCredentialsDialog::showEvent(QShowEvent *event)
{
    applyTheme();
    AppDialogCard::showEvent(event);
}

void ServerCredentialsDialog::applyTheme()
{
    const ThemePalette p = ThemePalette::of(this);
    const QString field = QStringLiteral("QLineEdit { background: %1; color: %2; border: none; border-radius: 8px; padding: 0 10px; }")
                              .arg(p.surfaceAlt.name(QColor::HexArgb), p.primaryText.name(QColor::HexArgb));
    for (QLineEdit *edit : {m_address, m_account, m_password}) {
        edit->setStyleSheet(field);
        QPalette colours = edit->palette();
        colours.setColor(QPalette::PlaceholderText, p.secondaryText);
        edit->setPalette(colours);
    }
    m_guest->setStyleSheet(QStringLiteral("QCheckBox { color: %1; }").arg(p.primaryText.name(QColor::HexArgb)));
    if (m_mode == Mode::signIn) {
        // The sign-in fields carry their glyphs; the add dialog names its fields with labels.
        const qreal ratio = devicePixelRatioF();
        const std::pair<QLineEdit *, FieldGlyph> glyphs[] = {
            {m_address, FieldGlyph::computer}, {m_account, FieldGlyph::person}, {m_password, FieldGlyph::lock}};
        for (const auto &[edit, glyph] : glyphs) {
            const QIcon icon = fieldIcon(glyph, p.secondaryText, ratio);
            if (QAction *action = edit->property("glyphAction").value<QAction *>())
                action->setIcon(icon);
            else
                edit->setProperty("glyphAction", QVariant::fromValue(edit->addAction(icon, QLineEdit::LeadingPosition)));
        }
    }
}

ServerCredentialsDialog::~ServerCredentialsDialog()
{
    clearTyped();
}

void ServerCredentialsDialog::clearTyped()
{
    m_password->clear();
    m_account->clear();
    if (m_mode == Mode::add)
        m_address->clear();
}

void ServerCredentialsDialog::setBusy(bool busy)
{
    m_busy = busy;
    m_submit->setText(busy ? QString() : m_submitLabel);
    if (auto *spinner = m_submit->findChild<QWidget *>(QStringLiteral("serverDialogSpinner"))) {
        spinner->move((m_submit->width() - spinner->width()) / 2, (m_submit->height() - spinner->height()) / 2);
        static_cast<BusySpinner *>(spinner)->setSpinning(busy);
    }
}

void ServerCredentialsDialog::submit()
{
    if (m_busy || !m_onSubmit)
        return;
    m_onSubmit(this, Values{m_address->text(), m_account->text(), m_password->text(), m_guest->isChecked()});
}

void ServerCredentialsDialog::close()
{
    clearTyped();
    if (m_navigator && m_route)
        m_navigator->removeRoute(m_route);
}
