/*
 * Shows a dialog card with one text field and turns its outcome into an optional string for an
 * awaiting caller. The coroutine opens the card as a route and suspends on the route's future; the
 * card ends that wait by popping a QVariant through the Navigator. A string in the variant is a
 * chosen name, and an invalid variant means the user backed out.
 */
#include "screens/sound/room_measurement_name_prompt.h"

#include "generated/l10n/app_localizations.h"
#include "kit/navigation/navigator.h"
#include "kit/theme/theme_palette.h"
#include "kit/widgets/common/app_button.h"
#include "kit/widgets/common/app_dialog.h"
#include "kit/widgets/common/themed_label.h"

#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

namespace {

// Feeds the cut of the initial text, the field's limit and the counter, so the three agree.
// RoomCorrectionScreen declares its own constant of the same value, which does not follow a change
// here.
constexpr int kMaxNameLength = 40;

class NamePromptCard : public AppDialogCard {
public:
    NamePromptCard(const QString &initial, QWidget *parent = nullptr) : AppDialogCard(parent)
    {
        setObjectName(QStringLiteral("room-profile-name-dialog"));
        const S &s = S::of(this);
        const ThemePalette palette = ThemePalette::of(this);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(24, 24, 24, 20);
        column->setSpacing(12);
        auto *title = new ThemedLabel(s.roomProfileName(), ThemedLabel::Role::title, this);
        title->setAlignment(Qt::AlignCenter);
        column->addWidget(title);

        m_field = new QLineEdit(initial.left(kMaxNameLength), this);
        m_field->setObjectName(QStringLiteral("room-profile-name-field"));
        m_field->setMaxLength(kMaxNameLength);
        m_field->setMinimumHeight(44);
        m_field->setStyleSheet(QStringLiteral("QLineEdit { background: %1; color: %2; border: 1px solid %3; border-radius: 10px;"
                                              " padding: 0 12px; font-size: 15px; selection-background-color: %4; }")
                                   .arg(palette.surfaceAlt.name(QColor::HexArgb), palette.primaryText.name(QColor::HexArgb),
                                        palette.divider.name(QColor::HexArgb), palette.accent.name(QColor::HexArgb)));
        column->addWidget(m_field);

        auto *counter = new ThemedLabel(QString(), ThemedLabel::Role::secondary, this);
        counter->setObjectName(QStringLiteral("room-profile-name-counter"));
        counter->setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
        // Reads m_field, so the field must exist before the first call. That call is made by hand
        // because textChanged does not fire for text passed to the constructor; an 11-character
        // name starts at "11/40".
        const auto updateCount = [counter, this] {
            counter->setText(QString::number(m_field->text().size()) + QLatin1Char('/') + QString::number(kMaxNameLength));
        };
        updateCount();
        connect(m_field, &QLineEdit::textChanged, counter, updateCount);
        column->addWidget(counter);

        auto *row = new QHBoxLayout;
        row->setSpacing(12);
        auto *cancel = new AppButton(s.cancel(), AppButton::Kind::secondary, this);
        cancel->setObjectName(QStringLiteral("room-profile-name-cancel"));
        auto *save = new AppButton(s.save(), AppButton::Kind::primary, this);
        save->setObjectName(QStringLiteral("room-profile-name-save"));
        for (AppButton *b : {cancel, save}) {
            b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            row->addWidget(b);
        }
        column->addLayout(row);
        connect(cancel, &QAbstractButton::clicked, this, [this] { finish(QVariant()); });
        connect(save, &QAbstractButton::clicked, this, &NamePromptCard::submit);
        connect(m_field, &QLineEdit::returnPressed, this, &NamePromptCard::submit);
        // Waits for the next event loop pass, after the constructor has returned. With m_field as
        // context object, the call is dropped if the field is destroyed first.
        QTimer::singleShot(0, m_field, [field = m_field] {
            field->setFocus();
            field->selectAll();
        });
    }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Escape) {
            finish(QVariant());
            return;
        }
        AppDialogCard::keyPressEvent(event);
    }

private:
    void submit()
    {
        const QString name = m_field->text().trimmed();
        if (!name.isEmpty())
            finish(name);
    }

    // The popped value is what the co_await in promptRoomProfileName receives. Without a Navigator
    // above the card, nothing happens.
    void finish(const QVariant &value)
    {
        if (Navigator *n = Navigator::of(this))
            n->pop(value);
    }

    QLineEdit *m_field;
};

} // namespace

// Takes initial by value so the coroutine frame owns the text across the suspension.
QCoro::Task<std::optional<QString>> promptRoomProfileName(QWidget *context, QString initial)
{
    if (!context)
        co_return std::nullopt;
    RouteFuture answer = showAppDialogWith(
        context, [initial] { return new NamePromptCard(initial); }, false,
        RouteSettings{QStringLiteral("room_profile_name"), {}});
    const QVariant value = co_await answer;
    // Cancel and Escape pop an invalid QVariant, which fails the type test. The blank test and
    // trim are repeated here, so the result holds whatever value the route was popped with.
    if (value.typeId() != QMetaType::QString || value.toString().trimmed().isEmpty())
        co_return std::nullopt;
    co_return value.toString().trimmed();
}
