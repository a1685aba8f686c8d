#include "kugoumusic/presentation/pages/kugou_mine_account_page.h"

#include "core/platform/platform_plugins.h"
#include "core/utils/error_text.h"
#include "core/utils/task_utils.h"
#include "core/utils/worker_pool.h"
#include "generated/l10n/app_localizations.h"
#include "kugoumusic/data/config/kugou_vip_local_config.h"
#include "kugoumusic/data/services/kugou_music_device_control_service.h"
#include "kugoumusic/data/services/kugou_music_home_service.h"
#include "kugoumusic/data/services/kugou_vip_quality_policy.h"
#include "kugoumusic/data/services/kugou_vip_service.h"
#include "kugoumusic/presentation/pages/kugou_account_pages.h"
#include "kugoumusic/presentation/pages/kugou_account_vip_card.h"
#include "kugoumusic/presentation/pages/kugou_mine_lists.h"
#include "kugoumusic/presentation/pages/kugou_user_name_editor_dialog.h"
#include "kugoumusic/presentation/state/kugou_music_home_provider.h"
#include "kugoumusic/presentation/widgets/kugou_cover_loader.h"
#include "kugoumusic/presentation/widgets/kugou_music_widgets.h"
#include "kugoumusic/presentation/widgets/kugou_name_dialog.h"
#include "kugoumusic/presentation/widgets/kugou_page_messages.h"
#include "kugoumusic/presentation/widgets/kugou_style.h"
#include "kugoumusic/presentation/widgets/kugou_widget_kit.h"
#include "kit/navigation/app_navigator.h"
#include "kit/navigation/navigator.h"
#include "kit/theme/pixel_font.h"
#include "kit/widgets/common/app_dialog.h"
#include "kit/widgets/common/focus_frame.h"
#include "kit/widgets/common/service_failure_route.h"
#include "kit/widgets/common/toast_utils.h"
#include "kit/widgets/common/ui_text.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QBuffer>
#include <QtCore/QFile>
#include <QtCore/QTimer>
#include <QtGui/QImageReader>
#include <QtGui/QImageWriter>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include <QCoro/QCoroFuture>

namespace {

constexpr quint32 kPill = 0xFFFFB87A;

KugouAccountVipCard::SignIn g_signIn;
KugouAccountVipCard::CashierAddress g_cashierAddress;
KugouAccountVipCard::CashierOpen g_cashierOpen;
KugouMineAccountPage::NameEditor g_nameEditor;

// A gold arc that turns while its owner repaints; the angle follows the clock.
void paintSpinner(QPainter &p, const QRectF &r, const QColor &color)
{
    const int start = int((QTime::currentTime().msecsSinceStartOfDay() / 3) % 360);
    p.setPen(QPen(color, qMax(1.5, r.width() / 9), Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawArc(r, -start * 16, 270 * 16);
}

QString withoutFirst(QString text, const QString &part)
{
    const qsizetype at = text.indexOf(part);
    if (at >= 0)
        text.remove(at, part.size());
    return text;
}

QCoro::Task<std::optional<QString>> showUserNameEditor(QWidget *context, QString initialName)
{
    if (g_nameEditor) {
        auto answer = g_nameEditor(context, initialName);
        co_return co_await std::move(answer);
    }
    // Over a 55 % black barrier.
    auto ask = pushKugouNameDialog(context, [initialName] { return new KugouUserNameEditorDialog(initialName); }, 140,
                                   QStringLiteral("/kugou_user_name"));
    co_return co_await std::move(ask);
}

// The back arrow: white on the page's dark background in every theme, turned for right-to-left.
class BackArrow : public QAbstractButton {
public:
    explicit BackArrow(QWidget *parent) : QAbstractButton(parent)
    {
        setObjectName(QStringLiteral("kugou-account-back"));
        setFixedSize(40, 40);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setAttribute(Qt::WA_Hover);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (underMouse() || FocusFrame::shows(this))
            FocusFrame::paintDisc(p, this, QColor(255, 255, 255, 28));
        const double d = layoutDirection() == Qt::RightToLeft ? -1 : 1;
        const QPointF c = QRectF(rect()).center();
        p.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({c + QPointF(d * 4, -8), c + QPointF(-d * 4, 0), c + QPointF(d * 4, 8)}));
    }
};

// One row of the page: the label, its value (a text, a spinner or the avatar) and a chevron.
class InfoTile : public KugouEnterButton {
public:
    enum class Kind { text, avatar };
    InfoTile(const QString &name, const QString &label, Kind kind, QWidget *parent)
        : KugouEnterButton(parent), m_kind(kind), m_loader(this)
    {
        setObjectName(name);
        setText(label);
        setAccessibleName(label);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setAttribute(Qt::WA_Hover);
        setFixedHeight(kind == Kind::avatar ? 72 : 56);
        m_spin.setInterval(40);
        connect(&m_spin, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    }
    void setValue(const QString &value)
    {
        m_value = value;
        setAccessibleDescription(value);
        update();
    }
    void setBusy(bool busy)
    {
        m_busy = busy;
        if (busy)
            m_spin.start();
        else
            m_spin.stop();
        update();
    }
    void setAvatar(const QByteArray &bytes, const QString &url)
    {
        if (bytes != m_bytes) {
            m_bytes = bytes;
            m_local = bytes.isEmpty() ? QImage() : QImage::fromData(bytes);
        }
        m_url = url.trimmed();
        update();
    }
    QString value() const { return m_value; }
    bool busy() const { return m_busy; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (underMouse() || FocusFrame::shows(this))
            p.fillRect(rect(), QColor(255, 255, 255, 14));
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const int w = width();
        auto place = [rtl, w](const QRectF &r) { return rtl ? QRectF(w - r.right(), r.top(), r.width(), r.height()) : r; };
        QFont f = font();
        f.setPixelSize(15);
        p.setFont(f);
        p.setPen(Qt::white);
        const QRectF labelRect = place(QRectF(20, 0, w * 0.4, height()));
        p.drawText(labelRect, Qt::AlignVCenter | Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft), text());
        // The chevron at the trailing edge.
        const double cx = rtl ? 24 : w - 24;
        const double cy = height() / 2.0;
        const double d = rtl ? 1 : -1;
        p.setPen(QPen(argb(KugouColors::grey), 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({QPointF(cx + d * 5, cy - 6), QPointF(cx, cy), QPointF(cx + d * 5, cy + 6)}));
        const double valueRight = w - 40;
        if (m_kind == Kind::avatar) {
            const QRectF circle = place(QRectF(valueRight - 48, (height() - 48) / 2.0, 48, 48));
            paintAvatar(p, circle);
            return;
        }
        if (m_busy) {
            paintSpinner(p, place(QRectF(valueRight - 18, cy - 9, 18, 18)), argb(KugouColors::grey));
            return;
        }
        QFont v = font();
        v.setPixelSize(14);
        p.setFont(v);
        p.setPen(argb(KugouColors::grey));
        const QRectF valueRect = place(QRectF(w * 0.4 + 20, 0, valueRight - w * 0.4 - 20, height()));
        p.drawText(valueRect, Qt::AlignVCenter | Qt::AlignAbsolute | (rtl ? Qt::AlignLeft : Qt::AlignRight),
                   QFontMetrics(v).elidedText(m_value, Qt::ElideRight, int(valueRect.width())));
    }

private:
    void paintAvatar(QPainter &p, const QRectF &r)
    {
        QImage picture = m_local;
        if (picture.isNull() && isKugouNetworkImage(m_url))
            picture = m_loader.image(m_url, r.size().toSize());
        if (picture.isNull()) {
            paintKugouFallbackCover(p, r, 0, true);
        } else {
            p.save();
            QPainterPath clip;
            clip.addEllipse(r);
            p.setClipPath(clip);
            p.drawImage(r, picture);
            p.restore();
        }
        if (m_busy) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0, 0, 0, 140));
            p.drawEllipse(r);
            paintSpinner(p, QRectF(r.center() - QPointF(9, 9), QSizeF(18, 18)), argb(KugouColors::gold));
        }
    }

    Kind m_kind;
    QString m_value;
    bool m_busy = false;
    QByteArray m_bytes;
    QImage m_local;
    QString m_url;
    KugouCoverLoader m_loader;
    QTimer m_spin;
};

} // namespace

// Inputs

KugouMineAccountInputs KugouMineAccountInputs::fromHome(const KugouMusicHomeProvider &home)
{
    KugouMineAccountInputs inputs;
    inputs.userName = home.mineNickname;
    inputs.avatarUrl = home.mineAvatarUrl;
    inputs.isLoggedIn = home.mineLoggedIn;
    inputs.isVip = home.mineIsVip;
    inputs.vipType = home.mineVipType;
    inputs.vipExpireText = home.mineVipExpireText;
    inputs.accountId = KugouVipLocalConfig::hasUserAuth() ? KugouVipLocalConfig::userId() : QString();
    return inputs;
}

// Membership card

void KugouAccountVipCard::setFlowsForTesting(SignIn signIn, CashierAddress address, CashierOpen open)
{
    g_signIn = std::move(signIn);
    g_cashierAddress = std::move(address);
    g_cashierOpen = std::move(open);
}

KugouAccountVipCard::KugouAccountVipCard(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("kugou-account-vip-card"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setFixedHeight(168);
}

void KugouAccountVipCard::setContent(const QString &userName, bool isLoggedIn, bool isVip, const QString &vipType, const QString &vipExpireText)
{
    m_userName = userName;
    m_isLoggedIn = isLoggedIn;
    m_isVip = isVip;
    m_vipType = vipType;
    m_vipExpireText = vipExpireText;
    setAccessibleName(look() == Look::inactive ? localizedUiText(this, QStringLiteral("立即开通")) : localizedUiText(this, QStringLiteral("续费")));
    setAccessibleDescription(look() == Look::inactive ? localizedUiText(this, QStringLiteral("千万高品质曲库")) : localizedUiText(this, expireLine()));
    update();
}

KugouAccountVipCard::Look KugouAccountVipCard::look() const
{
    if (!m_isVip)
        return Look::inactive;
    return m_vipType.trimmed().toLower() == QLatin1String("ultra") ? Look::ultra : Look::member;
}

QString KugouAccountVipCard::cardName() const
{
    const QString name = m_userName.trimmed();
    return name.isEmpty() ? QStringLiteral("USER NAME") : name;
}

QString KugouAccountVipCard::_formatExpireDate(const QString &vipExpireText)
{
    QString text = vipExpireText;
    text.remove(QStringLiteral("有效期至"));
    text.remove(QStringLiteral("前有效"));
    text.remove(QLatin1Char('>'));
    return text.trimmed();
}

QString KugouAccountVipCard::expireLine() const
{
    const QString date = _formatExpireDate(m_vipExpireText);
    return QStringLiteral("有效期至 ") + (date.isEmpty() ? QStringLiteral("-") : date);
}

void KugouAccountVipCard::setOpening(bool opening)
{
    _isOpening = opening;
    update();
}

QCoro::Task<> KugouAccountVipCard::_handleOpenVip()
{
    if (_isOpening)
        co_return;
    setOpening(true);
    QPointer<KugouAccountVipCard> self(this);
    if (!m_isLoggedIn && !_signedInHere) {
        bool signedIn = false;
        if (g_signIn)
            signedIn = co_await g_signIn(this);
        else
            signedIn = co_await KugouLoginPage::open(this);
        if (!self)
            co_return;
        if (!signedIn) {
            setOpening(false);
            co_return;
        }
        _signedInHere = true;
    }
    std::optional<ServiceResult<QString>> asked;
    if (g_cashierAddress) {
        asked = co_await g_cashierAddress(QStringLiteral("2"));
    } else {
        KugouVipService vip;
        asked = co_await vip.getCashierPage(QStringLiteral("2"));
    }
    if (!self)
        co_return;
    const ServiceResult<QString> &address = *asked;
    if (!address) {
        if (isVisible())
            ServiceFailureRoute::showActionFailure(this, address.failure(),
                                                   KugouMineLists::normalizeError(kugouFailureText(address.failure()), QStringLiteral("打开收银台失败")));
    } else if (!KugouVipCashierPage::_checkedAddress(address.value())) {
        if (isVisible())
            ToastUtils::show(this, QStringLiteral("收银台地址无效"));
    } else if (g_cashierOpen) {
        co_await g_cashierOpen(this, address.value());
    } else if (isVisible()) {
        co_await KugouVipCashierPage::open(this, address.value());
    }
    if (!self)
        co_return;
    setOpening(false);
}

void KugouAccountVipCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Look kind = look();
    const QRectF card = QRectF(rect()).adjusted(0, 14, 0, 0);
    // The background: our own gradients in place of pictures.
    QLinearGradient fill(card.topLeft(), card.bottomRight());
    if (kind == Look::ultra) {
        fill.setColorAt(0, QColor(0x2A, 0x22, 0x3C));
        fill.setColorAt(0.6, QColor(0x12, 0x10, 0x1A));
        fill.setColorAt(1, QColor(0x05, 0x05, 0x08));
    } else {
        fill.setColorAt(0, QColor(0x5A, 0x43, 0x36));
        fill.setColorAt(0.6, QColor(0x3A, 0x2B, 0x24));
        fill.setColorAt(1, QColor(0x22, 0x19, 0x15));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(card, 14, 14);
    // Faint rings across the card.
    p.save();
    QPainterPath clip;
    clip.addRoundedRect(card, 14, 14);
    p.setClipPath(clip);
    const QColor ring = kind == Look::ultra ? QColor(0xE8, 0xC8, 0xFF, 28) : QColor(0xFF, 0xD2, 0xA6, 26);
    p.setPen(QPen(ring, 1.2));
    p.setBrush(Qt::NoBrush);
    for (int i = 1; i <= 4; ++i)
        p.drawEllipse(QPointF(card.right() - 40, card.bottom() + 10), 50.0 * i, 50.0 * i);
    p.restore();

    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const int w = width();
    auto place = [rtl, w](const QRectF &r) { return rtl ? QRectF(w - r.right(), r.top(), r.width(), r.height()) : r; };
    const Qt::Alignment lead = Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft);
    const QColor mark = kind == Look::ultra ? QColor(0xE8, 0xC8, 0xFF) : argb(KugouColors::gold);

    // The title word at the top left.
    QFont title = pixelFont(font(), 22, QFont::Bold);
    title.setItalic(true);
    p.setFont(title);
    p.setPen(mark);
    const QString word = kind == Look::ultra ? QStringLiteral("ULTRA") : QStringLiteral("PREMIUM");
    p.drawText(place(QRectF(18, card.top() + 14, w * 0.6, 30)), Qt::AlignVCenter | lead, word);
    if (kind == Look::inactive) {
        // Not a member: an open lock beside the word.
        const QRectF lock = place(QRectF(18 + QFontMetrics(title).horizontalAdvance(word) + 10, card.top() + 22, 14, 12));
        p.setPen(QPen(mark, 1.6));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(lock, 2, 2);
        p.drawArc(QRectF(lock.left() + 2, lock.top() - 8, 10, 12), 0, 180 * 16);
    }

    // The emblem overlapping the top right corner.
    const QRectF logo = place(QRectF(w - 74, 0, 56, 56));
    QRadialGradient glow(logo.center(), logo.width() / 2);
    glow.setColorAt(0, kind == Look::ultra ? QColor(0xB8, 0x98, 0xF0) : QColor(0xFF, 0xC8, 0x8A));
    glow.setColorAt(1, kind == Look::ultra ? QColor(0x50, 0x38, 0x88) : QColor(0xB0, 0x70, 0x38));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(logo);
    p.setPen(QPen(QColor(255, 255, 255, 230), 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const QPointF c = logo.center();
    p.drawLine(c + QPointF(-8, -12), c + QPointF(-8, 12));
    p.drawPolyline(QPolygonF({c + QPointF(9, -12), c + QPointF(-6, 0), c + QPointF(9, 12)}));

    // The footer.
    const double footerTop = card.bottom() - 60;
    const bool member = kind != Look::inactive;
    const QFont button = pixelFont(font(), member ? 12 : 14, QFont::DemiBold);
    const QString label = localizedUiText(this, member ? QStringLiteral("续费") : QStringLiteral("立即开通"));
    const double bw = QFontMetrics(button).horizontalAdvance(label) + (member ? 24 : 36);
    const double bh = member ? 28 : 36;
    const QRectF pill = place(QRectF(w - 18 - qMax(bw, 56.0), footerTop + (60 - bh) / 2 - 4, qMax(bw, 56.0), bh));
    p.setPen(Qt::NoPen);
    p.setBrush(argb(kPill));
    p.drawRoundedRect(pill, bh / 2, bh / 2);
    if (_isOpening) {
        paintSpinner(p, QRectF(pill.center() - QPointF(8, 8), QSizeF(16, 16)), argb(KugouColors::onGold));
    } else {
        p.setFont(button);
        p.setPen(argb(KugouColors::onGold));
        p.drawText(pill, Qt::AlignCenter, label);
    }
    const double textWidth = w - 18 - 18 - qMax(bw, 56.0) - 12;
    if (member) {
        const QFont name = pixelFont(font(), 16, QFont::Bold);
        p.setFont(name);
        p.setPen(Qt::white);
        p.drawText(place(QRectF(18, footerTop, textWidth, 26)), Qt::AlignVCenter | lead,
                   QFontMetrics(name).elidedText(cardName(), Qt::ElideRight, int(textWidth)));
        QFont line = font();
        line.setPixelSize(12);
        p.setFont(line);
        p.setPen(QColor(255, 255, 255, 170));
        p.drawText(place(QRectF(18, footerTop + 26, textWidth, 20)), Qt::AlignVCenter | lead,
                   QFontMetrics(line).elidedText(localizedUiText(this, expireLine()), Qt::ElideRight, int(textWidth)));
    } else {
        QFont line = font();
        line.setPixelSize(14);
        p.setFont(line);
        p.setPen(QColor(255, 255, 255, 210));
        p.drawText(place(QRectF(18, footerTop, textWidth, 52)), Qt::AlignVCenter | lead,
                   QFontMetrics(line).elidedText(localizedUiText(this, QStringLiteral("千万高品质曲库")), Qt::ElideRight, int(textWidth)));
    }
    if (FocusFrame::shows(this)) {
        p.setPen(QPen(QColor(255, 255, 255, 120), 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(card.adjusted(1, 1, -1, -1), 14, 14);
    }
}

void KugouAccountVipCard::mouseReleaseEvent(QMouseEvent *)
{
    if (!_isOpening)
        runDetached(_handleOpenVip(), QStringLiteral("[KugouAccount] vip"));
}

void KugouAccountVipCard::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        if (!_isOpening)
            runDetached(_handleOpenVip(), QStringLiteral("[KugouAccount] vip"));
        return;
    }
    QWidget::keyPressEvent(event);
}

// Nickname dialog

KugouUserNameEditorDialog::KugouUserNameEditorDialog(const QString &initialName, QWidget *parent)
    : KugouNameDialog(
          [](QWidget *dialog) {
              QLabel *title = kugouPlainLabel(localizedUiText(dialog, QStringLiteral("修改用户名")), 17, QFont::DemiBold, Qt::white, dialog);
              title->setAlignment(Qt::AlignCenter);
              return title;
          },
          initialName,
          {QStringLiteral("kugou-user-name-field"), QStringLiteral("kugou-user-name-cancel"), QStringLiteral("kugou-user-name-confirm"),
           localizedUiText(parent, QStringLiteral("请输入用户名")), localizedUiText(parent, QStringLiteral("取消")),
           localizedUiText(parent, QStringLiteral("确定")), QStringLiteral("昵称不能为空")},
          parent)
{
    setObjectName(QStringLiteral("kugou-user-name-dialog"));
    m_cancel->setAttribute(Qt::WA_Hover);
    m_confirm->setAttribute(Qt::WA_Hover);
}

void KugouUserNameEditorDialog::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_field->setFocus(Qt::OtherFocusReason);
    m_field->end(false);
}

// The page

void KugouMineAccountPage::setNameEditorForTesting(NameEditor editor) { g_nameEditor = std::move(editor); }

RouteFuture KugouMineAccountPage::open(QWidget *context, const KugouMineAccountInputs &inputs)
{
    return AppNavigator::push(context, [inputs] { return new KugouMineAccountPage(inputs); },
                              AppPushOptions().withSettings(RouteSettings{QStringLiteral("kugou_mine_account"), {}}));
}

KugouMineAccountPage::KugouMineAccountPage(const KugouMineAccountInputs &inputs, QWidget *parent)
    : QWidget(parent)
    , m_inputs(inputs)
    , m_service(std::make_shared<KugouMusicHomeService>())
    , _userName(inputs.userName)
    , _avatarUrl(inputs.avatarUrl)
{
    setObjectName(QStringLiteral("kugou-mine-account-page"));
    setFocusPolicy(Qt::StrongFocus);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_column = new QWidget(this);
    auto *column = new QVBoxLayout(m_column);
    column->setContentsMargins(16, 8, 16, 24);
    column->setSpacing(12);
    auto *top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    auto *back = new BackArrow(m_column);
    back->setAccessibleName(S::of(this).remoteControlBack());
    connect(back, &QAbstractButton::clicked, this, [this] { AppNavigator::maybePopNestedNavigator(Navigator::of(this)); });
    top->addWidget(back);
    top->addStretch(1);
    column->addLayout(top);

    m_card = new KugouAccountVipCard(m_column);
    column->addWidget(m_card);
    column->addSpacing(8);

    auto *rows = new QWidget(m_column);
    rows->setObjectName(QStringLiteral("kugou-account-rows"));
    auto *list = new QVBoxLayout(rows);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(0);
    auto *name = new InfoTile(QStringLiteral("kugou-account-name-row"), localizedUiText(this, QStringLiteral("用户名")), InfoTile::Kind::text, rows);
    auto *avatar = new InfoTile(QStringLiteral("kugou-account-avatar-row"), localizedUiText(this, QStringLiteral("头像")), InfoTile::Kind::avatar, rows);
    auto *quality = new InfoTile(QStringLiteral("kugou-account-quality-row"), localizedUiText(this, QStringLiteral("默认音质")), InfoTile::Kind::text, rows);
    m_nameRow = name;
    m_avatarRow = avatar;
    m_qualityRow = quality;
    connect(name, &QAbstractButton::clicked, this, [this] {
        if (!_isSavingUserName)
            runDetached(_showUserNameEditor(), QStringLiteral("[KugouAccount] nickname"));
    });
    connect(avatar, &QAbstractButton::clicked, this, [this] {
        if (!_isUploadingAvatar)
            runDetached(_pickAvatarPhoto(), QStringLiteral("[KugouAccount] avatar"));
    });
    connect(quality, &QAbstractButton::clicked, this, [this] { runDetached(_showQualitySheet(), QStringLiteral("[KugouAccount] quality")); });
    list->addWidget(name);
    list->addWidget(avatar);
    list->addWidget(quality);
    column->addWidget(rows);
    column->addStretch(1);
    outer->addWidget(m_column);

    refresh();
    runDetached(_loadDefaultQuality(), QStringLiteral("[KugouAccount] default quality"));
}

KugouMineAccountPage::~KugouMineAccountPage() = default;

void KugouMineAccountPage::setInputs(const KugouMineAccountInputs &inputs)
{
    if (inputs.userName != m_inputs.userName && !_isSavingUserName)
        _userName = inputs.userName;
    if (inputs.avatarUrl != m_inputs.avatarUrl && !_isUploadingAvatar) {
        _avatarUrl = inputs.avatarUrl;
        _localAvatarBytes.clear();
    }
    m_inputs = inputs;
    refresh();
}

QString KugouMineAccountPage::_displayUserName() const
{
    const QString name = _userName.trimmed();
    return name.isEmpty() ? QStringLiteral("USER NAME") : name;
}

bool KugouMineAccountPage::_isUltraVip() const { return m_inputs.isVip && m_inputs.vipType.trimmed().toLower() == QLatin1String("ultra"); }

std::optional<KugouQualityChoice> KugouMineAccountPage::_selectedQualityOption() const
{
    for (const KugouQualityChoice &option : sheetOptions())
        if (option.key == _selectedQualityKey)
            return option;
    return std::nullopt;
}

QList<KugouQualityChoice> KugouMineAccountPage::sheetOptions() const
{
    return _qualityOptions.isEmpty() ? KugouQualityChoices::_builtInQualityOptions() : _qualityOptions;
}

QString KugouMineAccountPage::qualityRowText() const
{
    const std::optional<KugouQualityChoice> selected = _selectedQualityOption();
    return selected ? KugouQualityChoices::_localizedQualityTitle(this, *selected) : QString();
}

void KugouMineAccountPage::refresh()
{
    m_card->setContent(_displayUserName(), m_inputs.isLoggedIn, m_inputs.isVip, m_inputs.vipType, m_inputs.vipExpireText);
    auto *name = static_cast<InfoTile *>(m_nameRow);
    name->setValue(_displayUserName());
    name->setBusy(_isSavingUserName);
    auto *avatar = static_cast<InfoTile *>(m_avatarRow);
    avatar->setAvatar(_localAvatarBytes, _avatarUrl);
    avatar->setBusy(_isUploadingAvatar);
    static_cast<InfoTile *>(m_qualityRow)->setValue(qualityRowText());
    update();
}

void KugouMineAccountPage::toast(const QString &text) { KugouPageMessages::toast(this, text); }

QString KugouMineAccountPage::_formatErrorMessage(const QString &errorText, const QString &fallback)
{
    const QString text = withoutFirst(withoutFirst(errorText, QStringLiteral("HttpException: ")), QStringLiteral("Exception: ")).trimmed();
    return text.isEmpty() ? fallback : text;
}

// Nickname

QCoro::Task<> KugouMineAccountPage::_showUserNameEditor()
{
    if (_isSavingUserName)
        co_return;
    QPointer<KugouMineAccountPage> self(this);
    const std::optional<QString> answer = co_await showUserNameEditor(this, _userName.trimmed());
    if (!self || !answer)
        co_return;
    const QString name = answer->trimmed();
    if (name.isEmpty() || name == _userName.trimmed())
        co_return;
    co_await _updateUserName(name);
}

QCoro::Task<> KugouMineAccountPage::_updateUserName(QString name)
{
    QPointer<KugouMineAccountPage> self(this);
    const std::shared_ptr<KugouMusicHomeService> service = m_service;
    _isSavingUserName = true;
    refresh();
    const ServiceResult<void> updated = co_await service->updateMineUserName(name);
    if (!self)
        co_return;
    if (!updated) {
        ServiceFailureRoute::showActionFailure(updated.failure(), KugouMineLists::normalizeError(updated.failure().message, QStringLiteral("昵称修改失败")),
                                               [this](const QString &text) { toast(text); });
    } else {
        _userName = name;
        toast(QStringLiteral("昵称修改成功"));
    }
    _isSavingUserName = false;
    refresh();
}

// Avatar

QList<int> KugouMineAccountPage::_candidateSides(int side)
{
    const int top = qMin(side, 1024);
    QList<int> sides;
    for (int candidate : {top, 800, 640, 512, 384, 256, 160, 100}) {
        if (candidate >= 100 && candidate <= top && !sides.contains(candidate))
            sides.append(candidate);
    }
    std::sort(sides.begin(), sides.end(), std::greater<int>());
    return sides;
}

KugouAvatarBuild KugouMineAccountPage::_buildAvatarUploadBytes(const QString &path, qint64 byteLimit)
{
    KugouAvatarBuild build;
    const QString tooSmall = QStringLiteral("头像尺寸不能小于100x100");
    {
        // The size the file declares, read before anything is decoded.
        QImageReader probe(path);
        const QSize declared = probe.size();
        if (declared.width() > 0 && declared.height() > 0 && (declared.width() < 100 || declared.height() < 100)) {
            build.error = tooSmall;
            return build;
        }
    }
    QFile file(path);
    QByteArray source;
    if (file.open(QIODevice::ReadOnly))
        source = file.readAll();
    if (source.isEmpty()) {
        build.error = QStringLiteral("无法读取头像图片");
        return build;
    }
    QBuffer buffer(&source);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The EXIF orientation turns the pixels upright.
    reader.setAutoTransform(true);
    const QImage decoded = reader.read();
    if (decoded.isNull()) {
        build.error = QStringLiteral("无法解析头像图片");
        return build;
    }
    const int side = qMin(decoded.width(), decoded.height());
    if (side < 100) {
        build.error = tooSmall;
        return build;
    }
    const QImage square =
        decoded.copy((decoded.width() - side) / 2, (decoded.height() - side) / 2, side, side).convertToFormat(QImage::Format_RGB32);
    for (int target : _candidateSides(side)) {
        // Smooth scaling averages the pixels it folds together.
        const QImage scaled = square.width() == target ? square : square.scaled(target, target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        for (int quality : {92, 82, 72, 62, 52, 42, 32}) {
            build.attempts.append({target, quality});
            QByteArray encoded;
            QBuffer out(&encoded);
            out.open(QIODevice::WriteOnly);
            QImageWriter writer(&out, "jpeg");
            writer.setQuality(quality);
            if (!writer.write(scaled))
                continue;
            if (encoded.size() <= byteLimit) {
                build.bytes = encoded;
                return build;
            }
        }
    }
    build.error = QStringLiteral("头像图片不能超过500KB");
    return build;
}

QCoro::Task<> KugouMineAccountPage::_pickAvatarPhoto()
{
    if (_isUploadingAvatar)
        co_return;
    QPointer<KugouMineAccountPage> self(this);
    const QString path = co_await FilePick{&PlatformPlugins::filePicker(), localizedUiText(this, QStringLiteral("头像")),
                                           {QStringLiteral("*.png *.jpg *.jpeg *.webp *.bmp *.gif")}};
    if (!self || path.isEmpty() || _isUploadingAvatar)
        co_return;
    co_await _updateAvatar(path);
}

QCoro::Task<> KugouMineAccountPage::_updateAvatar(QString path)
{
    QPointer<KugouMineAccountPage> self(this);
    const std::shared_ptr<KugouMusicHomeService> service = m_service;
    _isUploadingAvatar = true;
    refresh();
    std::optional<ServiceFailure> failure;
    QString message;
    QByteArray bytes;
    std::optional<KugouMineUser> profile;
    // Decoding and up to 56 encodings stay off the UI thread; the veil shows meanwhile.
    QFuture<KugouAvatarBuild> work = QtConcurrent::run(WorkerPool::instance(), [path] { return _buildAvatarUploadBytes(path); });
    const KugouAvatarBuild build = co_await work;
    if (!self)
        co_return;
    if (!build.error.isEmpty()) {
        message = build.error;
    } else {
        bytes = build.bytes;
        ServiceResult<KugouMineUser> update = co_await service->updateMineUserAvatar(bytes);
        if (update)
            profile = std::move(update).value();
        else
            failure = update.failure();
    }
    if (!self)
        co_return;
    if (failure) {
        ServiceFailureRoute::showActionFailure(*failure, _formatErrorMessage(failure->message, QStringLiteral("头像更新失败")),
                                               [this](const QString &text) { toast(text); });
    } else if (!message.isEmpty()) {
        toast(message);
    } else if (profile) {
        _localAvatarBytes = bytes;
        if (!profile->avatarUrl.trimmed().isEmpty())
            _avatarUrl = profile->avatarUrl;
        toast(QStringLiteral("头像更新成功"));
    }
    _isUploadingAvatar = false;
    refresh();
}

// Default quality

QCoro::Task<> KugouMineAccountPage::_loadDefaultQuality()
{
    QPointer<KugouMineAccountPage> self(this);
    const KugouVipQualityPolicy policy;
    const QString key = co_await policy.resolveInitialQuality(m_inputs.accountId, m_inputs.vipType);
    if (!self)
        co_return;
    _selectedQualityKey = key;
    refresh();
    co_await _refreshDeviceQuality(false);
}

QCoro::Task<> KugouMineAccountPage::_refreshDeviceQuality(bool showError)
{
    if (_isLoadingQuality)
        co_return;
    _isLoadingQuality = true;
    QPointer<KugouMineAccountPage> self(this);
    std::optional<KugouMusicQualityState> state;
    try {
        state = co_await KugouMusicDeviceControlService::instance().fetchQuality();
    } catch (...) {
        state.reset();
    }
    if (!self)
        co_return;
    _isLoadingQuality = false;
    if (!state) {
        if (showError)
            toast(QStringLiteral("默认音质加载失败"));
        co_return;
    }
    _applyQualityState(*state);
}

void KugouMineAccountPage::_applyQualityState(const KugouMusicQualityState &state)
{
    const QList<KugouQualityChoice> kept = KugouQualityChoices::visibleOptions(state.options);
    const QString key = state.defaultQualityKey.trimmed();
    if (!key.isEmpty())
        _selectedQualityKey = key;
    // An empty list never clears the options already held.
    if (!kept.isEmpty())
        _qualityOptions = kept;
    refresh();
}

QCoro::Task<> KugouMineAccountPage::_showQualitySheet()
{
    QPointer<KugouMineAccountPage> self(this);
    if (_qualityOptions.isEmpty()) {
        co_await _refreshDeviceQuality(true);
        if (!self)
            co_return;
    }
    const std::optional<KugouQualityChoice> chosen = co_await showKugouQualitySheet(this, sheetOptions(), _selectedQualityKey, !m_inputs.isVip);
    if (!self || !chosen)
        co_return;
    co_await _selectQuality(*chosen);
}

QCoro::Task<> KugouMineAccountPage::_selectQuality(KugouQualityChoice option)
{
    QPointer<KugouMineAccountPage> self(this);
    const QString previous = _selectedQualityKey;
    const QString accountId = m_inputs.accountId;
    _selectedQualityKey = option.key;
    refresh();
    std::optional<KugouMusicQualityState> answer;
    try {
        answer = co_await KugouMusicDeviceControlService::instance().setQuality(option.key);
    } catch (...) {
        answer.reset();
    }
    if (!self)
        co_return;
    if (!answer) {
        _selectedQualityKey = previous;
        refresh();
        toast(QStringLiteral("默认音质设置失败"));
        co_return;
    }
    _applyQualityState(*answer);
    const KugouVipQualityPolicy policy;
    co_await policy.saveManualQuality(answer->defaultQualityKey, accountId);
    if (self)
        self->toast(QStringLiteral("已设置默认音质：") + answer->defaultQualityLabel);
}

QCoro::Task<> openKugouMineAccountPage(QWidget *context, KugouMusicHomeProvider *home)
{
    QPointer<QWidget> guard(context);
    QPointer<KugouMusicHomeProvider> state(home);
    const KugouMineAccountInputs inputs = home ? KugouMineAccountInputs::fromHome(*home) : KugouMineAccountInputs{};
    RouteFuture closed = AppNavigator::push(
        context,
        [inputs, state] {
            auto *page = new KugouMineAccountPage(inputs);
            // The tab's newer state reaches the open page.
            if (state)
                QObject::connect(state, &KugouMusicHomeProvider::changed, page,
                                 [page, state] { page->setInputs(KugouMineAccountInputs::fromHome(*state)); });
            return page;
        },
        AppPushOptions().withSettings(RouteSettings{QStringLiteral("kugou_mine_account"), {}}));
    co_await closed;
    // The page below is shown again only as the closing transition ends, so its visibility says
    // nothing yet: a tab still there reloads.
    if (guard && state)
        co_await state->loadMineData(true, false, true);
}

// Painting and keys

void KugouMineAccountPage::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QRectF r = rect();
    QLinearGradient fill(r.topLeft(), r.bottomLeft());
    if (_isUltraVip()) {
        fill.setColorAt(0, QColor(0x22, 0x1C, 0x30));
        fill.setColorAt(0.45, QColor(0x0E, 0x0C, 0x14));
    } else {
        fill.setColorAt(0, QColor(0x2A, 0x20, 0x1C));
        fill.setColorAt(0.45, QColor(0x12, 0x10, 0x10));
    }
    fill.setColorAt(1, argb(KugouColors::background));
    p.fillRect(r, fill);
    if (_isUltraVip()) {
        // A faint light across the top for ultra members.
        QRadialGradient light(QPointF(r.width() * 0.7, 0), r.width() * 0.7);
        light.setColorAt(0, QColor(0xE8, 0xC8, 0xFF, 46));
        light.setColorAt(1, QColor(0xE8, 0xC8, 0xFF, 0));
        p.fillRect(QRectF(0, 0, r.width(), r.height() * 0.4), light);
    }
}

void KugouMineAccountPage::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) {
        AppNavigator::maybePopNestedNavigator(Navigator::of(this));
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void KugouMineAccountPage::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::BackButton) {
        AppNavigator::maybePopNestedNavigator(Navigator::of(this));
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void KugouMineAccountPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int side = qMax(0, (width() - 720) / 2);
    layout()->setContentsMargins(side, 0, side, 0);
}
