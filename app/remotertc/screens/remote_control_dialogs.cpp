#include "remotertc/screens/remote_control_dialogs.h"

#include "core/localization/hardcoded_ui_text.h"
#include "generated/l10n/app_localizations.h"
#include "kit/navigation/navigator.h"
#include "kit/theme/theme_palette.h"
#include "kit/widgets/common/app_button.h"
#include "kit/widgets/common/app_dialog.h"
#include "kit/widgets/common/focus_frame.h"
#include "kit/widgets/common/themed_label.h"

#include <QtCore/QPointer>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

namespace remotescreen {

namespace {

void closeDialogOf(QWidget *inside)
{
    if (Navigator *navigator = Navigator::of(inside))
        navigator->maybePop();
}

// One check of the troubleshooting list: a blue mark, the title over its description.
QWidget *troubleshootingStep(const QString &title, const QString &description, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(8);
    auto *mark = new QWidget(row);
    mark->setFixedSize(20, 20);
    mark->setObjectName(QStringLiteral("remote-troubleshooting-mark"));
    mark->setStyleSheet(QStringLiteral("background: #2196F3; border-radius: 10px;"));
    layout->addWidget(mark, 0, Qt::AlignTop);
    auto *column = new QVBoxLayout;
    column->setSpacing(2);
    auto *t = new ThemedLabel(title, ThemedLabel::Role::primary, row);
    QFont f = t->font();
    f.setWeight(QFont::Medium);
    t->setFont(f);
    t->setWordWrap(true);
    auto *d = new ThemedLabel(description, ThemedLabel::Role::secondary, row);
    d->setWordWrap(true);
    column->addWidget(t);
    column->addWidget(d);
    layout->addLayout(column, 1);
    return row;
}

} // namespace

QString autoProfileDisplayName(const S &s, const AutoProfile &profile)
{
    // The profile's label is its level as the log and the device know it; the card shows the
    // user's word for it.
    if (profile.id == QLatin1String("fast"))
        return s.remoteProfileFast();
    if (profile.id == QLatin1String("standard"))
        return s.remoteProfileStandard();
    if (profile.id == QLatin1String("high"))
        return s.remoteProfileHigh();
    return profile.label;
}

namespace {

class ProfileCard final : public QAbstractButton {
public:
    ProfileCard(const AutoProfile &profile, QWidget *parent) : QAbstractButton(parent), m_profile(profile)
    {
        const QString name = autoProfileDisplayName(S::of(parent), profile);
        setText(name);
        setObjectName(QStringLiteral("remote-profile-") + profile.id);
        setAccessibleName(name);
        setMinimumSize(78, 56);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
    }
    void setSelected(bool selected)
    {
        m_selected = selected;
        update();
    }
    const AutoProfile &profile() const { return m_profile; }
    QSize sizeHint() const override { return QSize(std::max(78, fontMetrics().horizontalAdvance(text()) + 32), 56); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const ThemePalette palette = ThemePalette::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = m_selected ? palette.accent : palette.surfaceAlt;
        if (m_selected)
            fill.setAlphaF(0.22);
        painter.setPen(QPen(m_selected ? palette.accent : palette.divider, m_selected ? 2 : 1));
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 10, 10);
        if (FocusFrame::shows(this)) {
            painter.setPen(QPen(palette.primaryText, 1, Qt::DotLine));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(QRectF(rect()).adjusted(4, 4, -4, -4), 8, 8);
        }
        painter.setPen(palette.primaryText);
        painter.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    AutoProfile m_profile;
    bool m_selected = false;
};

class SettingsContent final : public AppDialogCard {
public:
    SettingsContent(QWidget *context, std::function<QString()> selected, std::function<void(const AutoProfile &)> apply)
        : m_selected(std::move(selected))
        , m_apply(std::move(apply))
    {
        setObjectName(QStringLiteral("remote-settings-dialog"));
        const S &s = S::of(context);
        const int window = context && context->window() ? context->window()->width() : 800;
        setFixedWidth(std::min(int(0.8 * window), 340));
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(20, 18, 20, 20);
        column->setSpacing(10);
        auto *header = new QHBoxLayout;
        auto *title = new ThemedLabel(s.remoteControlScreenSettings(), ThemedLabel::Role::title, this);
        header->addWidget(title, 1);
        auto *close = new AppButton(QStringLiteral("✕"), AppButton::Kind::text, this);
        close->setObjectName(QStringLiteral("remote-settings-close"));
        close->setAccessibleName(s.closeAction());
        close->setToolTip(s.closeAction());
        connect(close, &QAbstractButton::clicked, this, [this] { closeDialogOf(this); });
        header->addWidget(close);
        column->addLayout(header);
        auto *hint = new ThemedLabel(s.remoteControlSelectMode(), ThemedLabel::Role::secondary, this);
        hint->setWordWrap(true);
        column->addWidget(hint);
        auto *scroll = new QScrollArea(this);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setFixedHeight(64);
        auto *strip = new QWidget(scroll);
        strip->setAutoFillBackground(false);
        auto *row = new QHBoxLayout(strip);
        row->setContentsMargins(0, 2, 0, 2);
        row->setSpacing(10);
        for (const AutoProfile &profile : autoProfiles()) {
            auto *card = new ProfileCard(profile, strip);
            connect(card, &QAbstractButton::clicked, this, [this, card] { pick(card); });
            m_cards.push_back(card);
            row->addWidget(card);
        }
        row->addStretch(1);
        scroll->setWidget(strip);
        strip->setAutoFillBackground(false);
        scroll->setAutoFillBackground(false);
        scroll->viewport()->setAutoFillBackground(false);
        strip->setAttribute(Qt::WA_TranslucentBackground);
        column->addWidget(scroll);
        refresh();
        for (auto *card : m_cards)
            if (card->profile().id == m_selected())
                card->setFocus();
    }

protected:
    // The keys are the dialog's while it is up: its selected profile takes the focus.
    void showEvent(QShowEvent *event) override
    {
        AppDialogCard::showEvent(event);
        for (auto *card : m_cards)
            if (card->profile().id == m_selected())
                card->setFocus(Qt::PopupFocusReason);
    }

    void keyPressEvent(QKeyEvent *event) override
    {
        int index = focusedIndex();
        switch (event->key()) {
        case Qt::Key_Left:
        case Qt::Key_Up:
            index = std::max(0, index - 1);
            break;
        case Qt::Key_Right:
        case Qt::Key_Down:
            index = std::min(int(m_cards.size()) - 1, index + 1);
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (index >= 0)
                pick(m_cards[size_t(index)]);
            return;
        case Qt::Key_Escape: closeDialogOf(this); return;
        default: AppDialogCard::keyPressEvent(event); return;
        }
        if (index >= 0)
            m_cards[size_t(index)]->setFocus();
    }

private:
    int focusedIndex() const
    {
        for (size_t i = 0; i < m_cards.size(); ++i)
            if (m_cards[i]->hasFocus())
                return int(i);
        return 0;
    }
    void pick(ProfileCard *card)
    {
        m_apply(card->profile());
        refresh();
    }
    void refresh()
    {
        const QString id = m_selected();
        for (auto *card : m_cards)
            card->setSelected(card->profile().id == id);
    }

    std::function<QString()> m_selected;
    std::function<void(const AutoProfile &)> m_apply;
    std::vector<ProfileCard *> m_cards;
};

} // namespace

void showTroubleshootingDialog(QWidget *context, const QString &error, std::function<void()> retry)
{
    QPointer<QWidget> guard(context);
    showAppDialogWith(
        context,
        [guard, error, retry]() -> QWidget * {
            auto *content = new AppDialogCard;
            content->setObjectName(QStringLiteral("remote-troubleshooting-dialog"));
            const S &s = S::of(guard ? guard.data() : content);
            auto *column = new QVBoxLayout(content);
            column->setContentsMargins(24, 24, 24, 20);
            column->setSpacing(0);
            column->addWidget(new ThemedLabel(s.remoteControlStartupFailed(), ThemedLabel::Role::title, content));
            column->addSpacing(12);
            auto *scroll = new QScrollArea(content);
            scroll->setFrameShape(QFrame::NoFrame);
            scroll->setWidgetResizable(true);
            scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            scroll->verticalScrollBar()->setStyleSheet(QStringLiteral(
                "QScrollBar:vertical { width: 6px; background: transparent; margin: 0; }"
                "QScrollBar::handle:vertical { background: rgba(128, 128, 128, 140); border-radius: 3px; min-height: 24px; }"
                "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
                "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }"));
            auto *body = new QWidget(scroll);
            body->setAttribute(Qt::WA_TranslucentBackground);
            auto *list = new QVBoxLayout(body);
            list->setContentsMargins(0, 0, 0, 0);
            list->setSpacing(0);
            auto *info = new ThemedLabel(s.remoteControlErrorInfo(localizeHardcodedUiText(error)), ThemedLabel::Role::primary, body);
            info->setObjectName(QStringLiteral("remote-troubleshooting-error"));
            info->setWordWrap(true);
            QFont bold = info->font();
            bold.setBold(true);
            info->setFont(bold);
            info->setStyleSheet(QStringLiteral("color: #FF5A5F;"));
            list->addWidget(info);
            list->addSpacing(16);
            auto *steps = new ThemedLabel(s.remoteControlTroubleshootSteps(), ThemedLabel::Role::primary, body);
            steps->setFont(bold);
            steps->setWordWrap(true);
            list->addWidget(steps);
            list->addSpacing(8);
            const QList<std::pair<QString, QString>> rows{
                {s.checkDeviceConnection(), s.remoteControlStep1()}, {s.checkPermissions(), s.remoteControlStep2()},
                {s.checkDeviceSupport(), s.remoteControlStep3()},    {s.networkEnvironment(), s.remoteControlStep4()},
                {s.restartConnection(), s.remoteControlStep5()}};
            int n = 0;
            for (const auto &[title, description] : rows)
                list->addWidget(troubleshootingStep(QString::number(++n) + QStringLiteral(". ") + title, description, body));
            scroll->setWidget(body);
            // The scroll area fills the widget it is given; the card shows through here.
            body->setAutoFillBackground(false);
            scroll->setAutoFillBackground(false);
            scroll->viewport()->setAutoFillBackground(false);
            scroll->setMinimumHeight(260);
            column->addWidget(scroll, 1);
            column->addSpacing(16);
            auto *buttons = new QHBoxLayout;
            buttons->addStretch(1);
            auto *close = new AppButton(s.closeAction(), AppButton::Kind::text, content);
            close->setObjectName(QStringLiteral("remote-troubleshooting-close"));
            auto *again = new AppButton(s.retry(), AppButton::Kind::primary, content);
            again->setObjectName(QStringLiteral("remote-troubleshooting-retry"));
            QObject::connect(close, &QAbstractButton::clicked, content, [content] { closeDialogOf(content); });
            QObject::connect(again, &QAbstractButton::clicked, content, [content, retry] {
                closeDialogOf(content);
                if (retry)
                    retry();
            });
            buttons->addWidget(close);
            buttons->addWidget(again);
            column->addLayout(buttons);
            return content;
        },
        true, RouteSettings{QStringLiteral("remote_control_troubleshooting"), {}});
}

void showScreenSettingsDialog(QWidget *context, std::function<QString()> selectedId, std::function<void(const AutoProfile &)> apply)
{
    QPointer<QWidget> guard(context);
    showAppDialogWith(
        context, [guard, selectedId, apply]() -> QWidget * { return new SettingsContent(guard, selectedId, apply); }, true,
        RouteSettings{QStringLiteral("remote_control_settings"), {}});
}

} // namespace remotescreen
