#include "kugoumusic/presentation/pages/kugou_mine_tab.h"
#include "kugoumusic/presentation/pages/kugou_favorite_songs_card.h"
#include "kugoumusic/presentation/pages/kugou_premium_card.h"

#include "core/utils/task_utils.h"
#include "generated/l10n/app_localizations.h"
#include "kugoumusic/data/services/kugou_auth_service.h"
#include "kugoumusic/data/services/kugou_vip_service.h"
#include "kugoumusic/presentation/pages/kugou_account_pages.h"
#include "kugoumusic/presentation/pages/kugou_mine_account_page.h"
#include "kugoumusic/presentation/pages/kugou_mine_lists.h"
#include "kugoumusic/presentation/pages/kugou_mine_favorite_albums_page.h"
#include "kugoumusic/presentation/pages/kugou_mine_favorite_singers_page.h"
#include "kugoumusic/presentation/pages/kugou_mine_favorite_songs_page.h"
#include "kugoumusic/presentation/pages/kugou_mine_playlists_page.h"
#include "kugoumusic/presentation/pages/kugou_playlist_detail_page.h"
#include "kugoumusic/presentation/pages/kugou_recent_playback_page.h"
#include "kugoumusic/presentation/state/kugou_collection_item.h"
#include "kugoumusic/presentation/state/kugou_music_home_provider.h"
#include "kugoumusic/presentation/widgets/kugou_card_row.h"
#include "kugoumusic/presentation/widgets/kugou_cover_loader.h"
#include "kugoumusic/presentation/widgets/kugou_fitted_tab.h"
#include "kugoumusic/presentation/widgets/kugou_music_generated_cover.h"
#include "kugoumusic/presentation/widgets/kugou_music_widgets.h"
#include "kugoumusic/presentation/widgets/kugou_page_messages.h"
#include "kugoumusic/presentation/widgets/kugou_style.h"
#include "kugoumusic/presentation/widgets/kugou_widget_kit.h"
#include "kit/navigation/app_navigator.h"
#include "kit/navigation/navigator.h"
#include "kit/navigation/route.h"
#include "kit/theme/pixel_font.h"
#include "kit/widgets/common/pull_to_refresh.h"
#include "kit/widgets/common/service_failure_route.h"
#include "kit/widgets/common/ui_text.h"
#include "kit/widgets/common/reading_side.h"

#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

namespace {

KugouMineTab::SignIn g_signIn;
KugouMineTab::Logout g_logout;
KugouMineTab::Cashier g_cashier;

QCoro::Task<bool> signIn(QWidget *context)
{
    if (g_signIn)
        co_return co_await g_signIn(context);
    co_return co_await KugouLoginPage::open(context);
}

QCoro::Task<ServiceResult<void>> logout()
{
    if (g_logout)
        co_return co_await g_logout();
    KugouAuthService auth;
    co_return co_await auth.logoutSharedAuth();
}

// A cover reference as a picture: a loaded network picture, else a bundled one, else null.
QImage coverImage(KugouCoverLoader &loader, const QString &reference, const QSize &size, qreal dpr)
{
    if (isKugouNetworkImage(reference))
        return loader.image(reference.trimmed(), size);
    return kugouBundledImage(reference, size, dpr).toImage();
}

QLabel *plainLabel(const QString &text, QWidget *parent, const QString &style)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(style);
    return label;
}

QPushButton *asLink(QPushButton *b, const QString &name, const QString &style)
{
    b->setObjectName(name);
    b->setCursor(Qt::PointingHandCursor);
    b->setFlat(true);
    b->setStyleSheet(QStringLiteral("QPushButton{background:transparent;border:none;text-align:left;") + style + QStringLiteral("}"));
    return b;
}

QPushButton *linkButton(const QString &text, QWidget *parent, const QString &name, const QString &style)
{
    return asLink(new QPushButton(text, parent), name, style);
}

// The circular avatar: the network picture, else the drawn stand-in.
class Avatar : public QWidget {
public:
    Avatar(QString url, QWidget *parent) : QWidget(parent), m_url(std::move(url)), m_loader(this) { setFixedSize(56, 56); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
        const QImage picture = isKugouNetworkImage(m_url) ? m_loader.image(m_url.trimmed(), size()) : QImage();
        if (picture.isNull()) {
            paintKugouFallbackCover(p, r, 0, true);
            return;
        }
        QPainterPath clip;
        clip.addEllipse(r);
        p.setClipPath(clip);
        p.drawImage(r, picture);
    }

private:
    QString m_url;
    KugouCoverLoader m_loader;
};

// One playlist card of the strip: the square cover, the title and the song count.
class PlaylistCard : public KugouTapWidget {
public:
    PlaylistCard(KugouCollectionItem item, std::function<void()> tap, QWidget *parent)
        : KugouTapWidget(std::move(tap), parent), m_item(std::move(item)), m_loader(this)
    {
        setObjectName(QStringLiteral("kugou-mine-playlist"));
        setFixedSize(112, 160);
        setAccessibleName(m_item.title);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF cover(0, 0, 112, 112);
        if (m_item.songCount > 0) {
            KugouCoverSpec spec;
            spec.title = m_item.title;
            spec.imageSource = m_item.imageUrl;
            spec.label = m_item.artLabel;
            spec.startColor = m_item.startColor;
            spec.endColor = m_item.endColor;
            spec.labelColor = m_item.textColor;
            spec.disc = true;
            spec.glow = true;
            KugouMusicGeneratedCover::paint(p, cover, spec, m_loader.image(m_item.imageUrl, cover.size().toSize()), devicePixelRatioF());
        } else {
            paintKugouFallbackCover(p, cover, 10, false);
        }
        paintLight(p, cover, 28, 10);
        QFont f = font();
        f.setPixelSize(13);
        p.setFont(f);
        p.setPen(Qt::white);
        const QFontMetrics fm(f);
        p.drawText(QRectF(0, 118, 112, 18), Qt::AlignLeft | Qt::AlignVCenter, fm.elidedText(m_item.title, Qt::ElideRight, 112));
        f.setPixelSize(11);
        p.setFont(f);
        p.setPen(argb(KugouColors::grey));
        p.drawText(QRectF(0, 138, 112, 16), Qt::AlignLeft | Qt::AlignVCenter, S::of(this).kugouSongsCount(m_item.songCount));
    }

private:
    KugouCollectionItem m_item;
    KugouCoverLoader m_loader;
};

// The strip of playlist cards: Shift with the wheel scrolls it sideways, and arrows show at its
// edges while the pointer is over it.
class Strip : public KugouCardRow {
public:
    explicit Strip(QWidget *parent) : KugouCardRow(parent)
    {
        setObjectName(QStringLiteral("kugou-mine-strip"));
        setFrameShape(QFrame::NoFrame);
        setFixedHeight(168);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        viewport()->setAutoFillBackground(false);
        setStyleSheet(QStringLiteral("QScrollArea{background:transparent;}"));
    }
};

// An entry row: title, grey subtitle, chevron.
class EntryRow : public KugouTapWidget {
public:
    EntryRow(QString title, QString subtitle, std::function<void()> tap, QWidget *parent)
        : KugouTapWidget(std::move(tap), parent), m_title(std::move(title)), m_subtitle(std::move(subtitle))
    {
        setObjectName(QStringLiteral("kugou-mine-entry"));
        setFixedHeight(56);
        setAccessibleName(m_title);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        paintLight(p, rect(), 16, 10);
        QFont f = font();
        f.setPixelSize(15);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(QRect(12, 8, width() - 60, 22), Qt::AlignLeft | Qt::AlignVCenter, m_title);
        f.setPixelSize(12);
        p.setFont(f);
        p.setPen(argb(KugouColors::grey));
        p.drawText(QRect(12, 30, width() - 60, 18), Qt::AlignLeft | Qt::AlignVCenter, m_subtitle);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const double x = rtl ? 20 : width() - 20;
        const double d = rtl ? -5 : 5;
        p.setPen(QPen(argb(KugouColors::grey), 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({QPointF(x - d, height() / 2.0 - 6), QPointF(x, height() / 2.0), QPointF(x - d, height() / 2.0 + 6)}));
    }

private:
    QString m_title, m_subtitle;
};

} // namespace

// Favourite-songs card

KugouFavoriteSongsCard::KugouFavoriteSongsCard(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("kugou-mine-favorite-songs"));
    setCursor(Qt::PointingHandCursor);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

QList<KugouFavoriteSongsCard::Placement> KugouFavoriteSongsCard::fan(const QSizeF &card, int k)
{
    static const double angles[] = {-0.16, 0.08, -0.06, 0.1, -0.08};
    QList<Placement> out;
    if (k <= 0)
        return out;
    k = qMin(k, 5);
    const double W = card.width(), H = card.height();
    const double s = 0.54 * H;
    const double f = k < 5 ? 0.56 * s : (W - 24 - s) / (k - 1);
    double x0 = k < 5 ? W - (s + (k - 1) * f) - 0.08 * W : 12;
    x0 = qMax(x0, k < 5 ? 0.34 * W : 12.0);
    for (int i = 0; i < k; ++i)
        out << Placement{QRectF(x0 + i * f, H + 0.05 * H - s, s, s), angles[i]};
    return out;
}

void KugouFavoriteSongsCard::setContent(qint64 count, const QStringList &covers)
{
    m_count = count;
    m_covers = covers.mid(0, int(qBound(qint64(0), count, qint64(5))));
    updateGeometry();
    update();
}

void KugouFavoriteSongsCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    QPainterPath clip;
    clip.addRoundedRect(r, 14, 14);
    p.setClipPath(clip);
    // The card's own backdrop: a warm diagonal wash with two soft rings.
    QLinearGradient wash(r.topLeft(), r.bottomRight());
    wash.setColorAt(0, QColor(0x5A, 0x40, 0x30));
    wash.setColorAt(1, QColor(0x1E, 0x16, 0x12));
    p.fillRect(r, wash);
    p.setPen(QPen(QColor(255, 210, 166, 36), 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(r.width() * 0.85, -r.height() * 0.1), r.height() * 0.7, r.height() * 0.7);
    p.drawEllipse(QPointF(r.width() * 0.85, -r.height() * 0.1), r.height() * 0.45, r.height() * 0.45);

    QFont f = pixelFont(font(), 16, QFont::Bold);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRectF(14, 16, r.width() - 28, 22), Qt::AlignLeft | Qt::AlignVCenter, S::of(this).kugouFavoriteSongs());
    f = pixelFont(f, 12);
    p.setFont(f);
    p.setPen(QColor(255, 255, 255, 170));
    p.drawText(QRectF(14, 40, r.width() - 28, 18), Qt::AlignLeft | Qt::AlignVCenter, S::of(this).kugouSongsCount(m_count));

    const QList<Placement> places = fan(r.size(), int(m_covers.size()));
    KugouCoverLoader loader(this);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    for (int i = int(places.size()) - 1; i >= 0; --i) {
        QRectF box = places.at(i).rect;
        if (rtl)
            box.moveLeft(r.width() - box.right());
        p.save();
        p.translate(box.center());
        p.rotate(places.at(i).angle * 180.0 / M_PI * (rtl ? -1 : 1));
        const QRectF local(-box.width() / 2, -box.height() / 2, box.width(), box.height());
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 70));
        p.drawRoundedRect(local.translated(4, 3), 8, 8);
        const QImage picture = coverImage(loader, m_covers.at(i), box.size().toSize(), devicePixelRatioF());
        if (picture.isNull()) {
            paintKugouFallbackCover(p, local, 8, false);
        } else {
            QPainterPath round;
            round.addRoundedRect(local, 8, 8);
            p.setClipPath(round, Qt::IntersectClip);
            p.drawImage(local, picture);
        }
        p.restore();
    }
}

void KugouFavoriteSongsCard::mouseReleaseEvent(QMouseEvent *) { Q_EMIT tapped(); }

// Premium card

KugouPremiumCard::State KugouPremiumCard::stateFor(bool member, const QString &vipType)
{
    if (!member)
        return State::free;
    return vipType.trimmed().toLower() == QLatin1String("ultra") ? State::ultra : State::premium;
}

KugouPremiumCard::KugouPremiumCard(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("kugou-mine-premium"));
    setFixedHeight(50);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

void KugouPremiumCard::setContent(bool loggedIn, bool member, const QString &vipType, const QString &expireText)
{
    m_loggedIn = loggedIn;
    m_state = stateFor(member, vipType);
    m_expire = expireText;
    update();
}

QString KugouPremiumCard::rightText() const
{
    if (m_state == State::free)
        return localizedUiText(this, QStringLiteral("立即开通"));
    return (m_expire.trimmed().isEmpty() ? QStringLiteral("-") : localizedUiText(this, m_expire)) + QStringLiteral(">");
}

void KugouPremiumCard::setOpening(bool opening)
{
    m_opening = opening;
    setEnabled(!opening);
    update();
}

void KugouPremiumCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    p.setPen(Qt::NoPen);
    p.setBrush(m_state == State::ultra ? argb(0xFF040404) : argb(0xFF42312B));
    p.drawRoundedRect(r, 8, 8);
    // Laid out left to right; a right-to-left page reads the card mirrored, the level at its right.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const auto side = [&](const QRectF &box) { return rtl ? QRectF(r.width() - box.right(), box.top(), box.width(), box.height()) : box; };
    const Qt::Alignment lead = Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft);
    const Qt::Alignment trail = Qt::AlignAbsolute | (rtl ? Qt::AlignLeft : Qt::AlignRight);
    // The level's mark: a crown for the members, a ring for a free account, in our own drawing.
    const QColor mark = m_state == State::ultra ? QColor(0xE8, 0xC8, 0xFF) : argb(KugouColors::gold);
    const QRectF badge = side(QRectF(12, (r.height() - 28) / 2, 28, 28));
    p.setBrush(QColor(mark.red(), mark.green(), mark.blue(), 40));
    p.drawEllipse(badge);
    p.setPen(QPen(mark, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    const QPointF c = badge.center();
    p.drawPolyline(QPolygonF({c + QPointF(-8, 5), c + QPointF(-8, -4), c + QPointF(-4, 0), c + QPointF(0, -7), c + QPointF(4, 0),
                              c + QPointF(8, -4), c + QPointF(8, 5), c + QPointF(-8, 5)}));
    QFont f = pixelFont(font(), 15, QFont::Bold);
    f.setItalic(true);
    p.setFont(f);
    p.setPen(mark);
    const QString word = m_state == State::ultra ? QStringLiteral("ULTRA") : m_state == State::premium ? QStringLiteral("PREMIUM")
                                                                                                    : QStringLiteral("PREMIUM");
    p.drawText(side(QRectF(48, 0, r.width() / 2, r.height())), lead | Qt::AlignVCenter, word);
    f.setItalic(false);
    f = pixelFont(f, 13, m_state == State::free ? QFont::Bold : QFont::Normal);
    p.setFont(f);
    if (m_opening) {
        p.setPen(QPen(argb(KugouColors::gold), 2, Qt::SolidLine, Qt::RoundCap));
        p.drawArc(side(QRectF(r.width() - 34, (r.height() - 18) / 2, 18, 18)), 90 * 16, -270 * 16);
        return;
    }
    if (m_state == State::free) {
        const QString text = rightText();
        const double w = QFontMetrics(f).horizontalAdvance(text) + 24;
        const QRectF pill = side(QRectF(r.width() - 12 - w, (r.height() - 28) / 2, w, 28));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xFF, 0xB8, 0x7A));
        p.drawRoundedRect(pill, 14, 14);
        p.setPen(argb(KugouColors::onGold));
        p.drawText(pill, Qt::AlignCenter, text);
    } else {
        p.setPen(QColor(0xF5, 0xDE, 0xB8));
        p.drawText(side(QRectF(r.width() / 2, 0, r.width() / 2 - 14, r.height())), trail | Qt::AlignVCenter, rightText());
    }
}

void KugouPremiumCard::mouseReleaseEvent(QMouseEvent *)
{
    if (!m_opening)
        Q_EMIT tapped();
}

void KugouPremiumCard::keyPressEvent(QKeyEvent *e)
{
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space) && !m_opening)
        Q_EMIT tapped();
    else
        QWidget::keyPressEvent(e);
}

// The tab

void KugouMineTab::setFlowsForTesting(SignIn s, Logout l, Cashier c)
{
    g_signIn = std::move(s);
    g_logout = std::move(l);
    g_cashier = std::move(c);
}

KugouMineTab::KugouMineTab(KugouMusicHomeProvider *home, QWidget *parent) : QWidget(parent), m_home(home)
{
    setObjectName(QStringLiteral("kugou-mine-tab"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea{background:transparent;}"));
    auto *content = new QWidget;
    m_column = new QVBoxLayout(content);
    m_column->setContentsMargins(16, 4, 16, 104);
    m_column->setSpacing(14);
    m_scroll->setWidget(content);
    content->setAutoFillBackground(false);
    outer->addWidget(m_scroll);
    m_pull = new PullToRefresh(m_scroll);
    connect(m_pull, &PullToRefresh::refreshRequested, this, [this] {
        auto reload = [](QPointer<KugouMusicHomeProvider> home) -> QCoro::Task<> {
            if (home) {
                auto load = home->loadMineData(true, true, true);
                co_await std::move(load);
            }
        };
        kugouRefresh(
            this, reload(m_home),
            [this] { m_pull->setRefreshing(false); },
            QStringLiteral("[KugouMine] refresh"));
    });
    m_premium = new KugouPremiumCard(content);
    connect(m_premium, &KugouPremiumCard::tapped, this, [this] { runDetached(_handleOpenVip(), QStringLiteral("[KugouMine] vip")); });
    m_favorite = new KugouFavoriteSongsCard(content);
    connect(m_favorite, &KugouFavoriteSongsCard::tapped, this, [this] {
        runDetached(_openMineListPage([] { return new KugouMineFavoriteSongsPage; }), QStringLiteral("[KugouMine] favourite songs"));
    });
    if (m_home)
        connect(m_home, &KugouMusicHomeProvider::changed, this, &KugouMineTab::rebuild);
    rebuild();
}

void KugouMineTab::toast(const QString &text) { KugouPageMessages::toast(this, text); }

void KugouMineTab::rebuild()
{
    if (!m_home)
        return;
    _handleMineAuthExpired();
    KugouMusicHomeProvider &h = *m_home;
    QWidget *content = m_scroll->widget();
    // Everything but the two stateful cards is made again.
    while (QLayoutItem *item = m_column->takeAt(0)) {
        if (QWidget *w = item->widget(); w && w != m_premium && w != m_favorite)
            w->deleteLater();
        delete item;
    }
    if (h.mineError) {
        auto *banner = new QWidget(content);
        banner->setObjectName(QStringLiteral("kugou-mine-banner"));
        banner->setStyleSheet(QStringLiteral("#kugou-mine-banner{background:rgba(255,107,90,40);border-radius:10px;}"));
        auto *row = new QHBoxLayout(banner);
        row->setContentsMargins(12, 8, 8, 8);
        auto *message = plainLabel(localizedUiText(this, *h.mineError), banner, QStringLiteral("color:#FFB4A8;font-size:13px;"));
        message->setWordWrap(true);
        row->addWidget(message, 1);
        auto *retry = linkButton(localizedUiText(this, QStringLiteral("重试")), banner, QStringLiteral("kugou-mine-retry"),
                                 QStringLiteral("color:#FFD2A6;font-size:13px;font-weight:600;"));
        connect(retry, &QPushButton::clicked, this, [this] {
            if (m_home)
                runDetached(m_home->loadMineData(true, false, true), QStringLiteral("[KugouMine] retry"));
        });
        row->addWidget(retry);
        m_column->addWidget(banner);
    }

    auto *profile = new QWidget(content);
    profile->setObjectName(QStringLiteral("kugou-mine-profile"));
    auto *prow = new QHBoxLayout(profile);
    prow->setContentsMargins(0, 0, 0, 0);
    prow->setSpacing(12);
    prow->addWidget(new Avatar(h.mineAvatarUrl, profile));
    auto *names = new QVBoxLayout;
    names->setSpacing(2);
    auto *name = plainLabel(h.mineNickname.trimmed().isEmpty() ? QStringLiteral("USER NAME") : h.mineNickname, profile,
                            QStringLiteral("color:white;font-size:18px;font-weight:700;"));
    name->setObjectName(QStringLiteral("kugou-mine-name"));
    // The name starts on the reading side, beside the avatar, whatever its script.
    keepOnReadingSide(name);
    names->addWidget(name);
    auto *switcher = linkButton(localizedUiText(this, QStringLiteral("切换账号 >")), profile, QStringLiteral("kugou-mine-switch"),
                                QStringLiteral("color:#8C8D92;font-size:13px;"));
    connect(switcher, &QPushButton::clicked, this, [this] { runDetached(_handleSwitchAccount(), QStringLiteral("[KugouMine] switch")); });
    names->addWidget(switcher, 0, Qt::AlignLeft);
    prow->addLayout(names, 1);
    auto *account = new QPushButton(profile);
    account->setObjectName(QStringLiteral("kugou-mine-account"));
    account->setAccessibleName(h.mineNickname);
    account->setCursor(Qt::PointingHandCursor);
    account->setFixedSize(36, 36);
    account->setText(QStringLiteral("•••"));
    account->setStyleSheet(QStringLiteral("QPushButton{color:white;background:rgba(255,255,255,28);border:none;border-radius:18px;}"
                                          "QPushButton:hover,QPushButton[keyboardFocus=\"true\"]{background:rgba(255,255,255,48);}"));
    connect(account, &QPushButton::clicked, this, [this] {
        runDetached(openKugouMineAccountPage(this, m_home), QStringLiteral("[KugouMine] account"));
    });
    prow->addWidget(account);
    m_column->addWidget(profile);

    m_premium->setContent(h.mineLoggedIn, h.mineIsVip, h.mineVipType, h.mineVipExpireText);
    m_column->addWidget(m_premium);
    m_favorite->setContent(h.mineFavoriteSongCount, h.mineFavoriteSongCovers);
    m_column->addWidget(m_favorite);

    const bool favoriteMode = h.minePlaylistMode == KugouMusicHomeProvider::MinePlaylistMode::favorite;
    auto *modeRow = new QWidget(content);
    auto *mrow = new QHBoxLayout(modeRow);
    mrow->setContentsMargins(0, 0, 0, 0);
    mrow->setSpacing(18);
    const QString on = QStringLiteral("color:white;font-size:15px;font-weight:700;");
    const QString off = QStringLiteral("color:#8C8D92;font-size:15px;font-weight:500;");
    // Too narrow for both labels (Arabic at a phone's width), the row keeps the chosen one whole
    // and cuts the other, rather than pushing the whole column past the tab's edge.
    auto *own = new KugouFittedTab(modeRow);
    asLink(own, QStringLiteral("kugou-mine-own"), favoriteMode ? off : on);
    own->setLabel(S::of(this).kugouCreatedPlaylistsWithCount(h.mineSelfPlaylistCount), !favoriteMode);
    auto *saved = new KugouFittedTab(modeRow);
    asLink(saved, QStringLiteral("kugou-mine-saved"), favoriteMode ? on : off);
    saved->setLabel(S::of(this).kugouSavedPlaylistsWithCount(h.mineFavoritePlaylistCount), favoriteMode);
    connect(own, &QPushButton::clicked, this, [this] { if (m_home) m_home->setMinePlaylistMode(false); });
    connect(saved, &QPushButton::clicked, this, [this] { if (m_home) m_home->setMinePlaylistMode(true); });
    mrow->addWidget(own);
    mrow->addWidget(saved);
    mrow->addStretch(1);
    auto *chevron = linkButton(QStringLiteral("›"), modeRow, QStringLiteral("kugou-mine-playlists-more"), QStringLiteral("color:#8C8D92;font-size:22px;"));
    chevron->setAccessibleName(S::of(this).kugouCreatedPlaylistsWithCount(h.mineSelfPlaylistCount));
    connect(chevron, &QPushButton::clicked, this, [this] {
        if (!m_home)
            return;
        const KugouMinePlaylistMode mode = m_home->minePlaylistMode == KugouMusicHomeProvider::MinePlaylistMode::favorite
            ? KugouMinePlaylistMode::favorite
            : KugouMinePlaylistMode::self;
        const qint64 own = m_home->mineSelfPlaylistCount, saved = m_home->mineFavoritePlaylistCount;
        QPointer<KugouMusicHomeProvider> home(m_home);
        KugouMinePlaylistsPage::Changed changed = [home]() -> QCoro::Task<> {
            if (home)
                co_await home->loadMineData(true);
        };
        runDetached(_openMineListPage([mode, own, saved, changed] { return new KugouMinePlaylistsPage(mode, own, saved, changed); }),
                    QStringLiteral("[KugouMine] playlists"));
    });
    mrow->addWidget(chevron);
    m_column->addWidget(modeRow);

    const QList<KugouCollectionItem> &lists = favoriteMode ? h.mineFavoritePlaylists : h.mineSelfPlaylists;
    if (lists.isEmpty()) {
        auto *empty = plainLabel(favoriteMode ? S::of(this).kugouNoSavedPlaylists() : S::of(this).kugouNoCreatedPlaylists(), content,
                                 QStringLiteral("color:#8C8D92;font-size:13px;background:rgba(255,255,255,12);border-radius:10px;padding:28px;"));
        empty->setObjectName(QStringLiteral("kugou-mine-playlists-empty"));
        empty->setAlignment(Qt::AlignCenter);
        m_column->addWidget(empty);
    } else {
        auto *strip = new Strip(content);
        auto *cards = new QWidget;
        auto *crow = new QHBoxLayout(cards);
        crow->setContentsMargins(0, 0, 0, 0);
        crow->setSpacing(12);
        for (const KugouCollectionItem &item : lists) {
            crow->addWidget(new PlaylistCard(item, [this, item] { runDetached(_openPlaylistDetail(item), QStringLiteral("[KugouMine] playlist")); }, cards));
        }
        crow->addStretch(1);
        strip->setWidget(cards);
        cards->setAutoFillBackground(false);
        m_column->addWidget(strip);
    }

    auto *entries = new QWidget(content);
    auto *erow = new QVBoxLayout(entries);
    erow->setContentsMargins(0, 0, 0, 0);
    erow->setSpacing(2);
    const S &s = S::of(this);
    struct Entry {
        QString title, subtitle;
        std::function<QWidget *()> page;
    };
    const qint64 singers = h.mineFavoriteSingerCount, albums = h.mineFavoriteAlbumCount, recent = h.mineRecentPlayedCount;
    std::shared_ptr<KugouMusicHomeService> service = h.service();
    const QList<Entry> list{{s.unifiedFavoritesSectionKugouSavedArtists(), s.artistCount(singers), [singers] { return new KugouMineFavoriteSingersPage(singers); }},
                            {s.unifiedFavoritesSectionKugouSavedAlbums(), s.albumCount(albums), [albums] { return new KugouMineFavoriteAlbumsPage(albums); }},
                            {s.recentlyPlayed(), s.kugouSongsCount(recent), [recent, service] { return new KugouRecentPlaybackPage(recent, service); }}};
    for (const Entry &e : list) {
        erow->addWidget(new EntryRow(e.title, e.subtitle, [this, e] { runDetached(_openMineListPage(e.page), QStringLiteral("[KugouMine] entry")); }, entries));
    }
    m_column->addWidget(entries);
    m_column->addStretch(1);
}

QCoro::Task<> KugouMineTab::_openMineListPage(std::function<QWidget *()> page)
{
    QPointer<KugouMineTab> self(this);
    RouteFuture closed = AppNavigator::push(this, std::move(page));
    co_await closed;
    // The tab shows again only after the close has been answered: its being there is what counts.
    if (self && self->m_home)
        co_await self->m_home->loadMineData(true);
}

QCoro::Task<> KugouMineTab::_openPlaylistDetail(KugouCollectionItem item)
{
    const QString id = item.playlistId.value_or(QString()).trimmed();
    if (id.isEmpty()) {
        toast(item.title + localizedUiText(this, QStringLiteral(" 待接入")));
        co_return;
    }
    const bool favorite = m_home && m_home->minePlaylistMode == KugouMusicHomeProvider::MinePlaylistMode::favorite;
    QPointer<KugouMineTab> self(this);
    RouteFuture closed = openKugouPlaylistDetailPage(
        this, KugouPlaylistPageInputs{id, item.playlistExtraId.value_or(QString()), item.title, item.imageUrl, item.description.value_or(QString()),
                                      favorite ? KugouPlaylistSongSource::favorite : KugouPlaylistSongSource::selfBuilt, item.songCount});
    co_await closed;
    // As with the list pages: the tab shows again only after the close has been answered.
    if (self && self->m_home)
        co_await self->m_home->loadMineData(true);
}

QCoro::Task<> KugouMineTab::_handleOpenVip()
{
    if (m_premium->isOpening())
        co_return;
    m_premium->setOpening(true);
    QPointer<KugouMineTab> self(this);
    if (!m_premium->loggedIn()) {
        const bool signedIn = co_await signIn(this);
        if (!self)
            co_return;
        if (!signedIn) {
            m_premium->setOpening(false);
            co_return;
        }
        if (m_home)
            co_await m_home->refreshMineAfterAuthChanged();
        if (!self)
            co_return;
    }
    if (g_cashier) {
        co_await g_cashier(this, QStringLiteral("2"));
    } else {
        KugouVipService vip;
        const ServiceResult<QString> address = co_await vip.getCashierPage(QStringLiteral("2"));
        if (!self)
            co_return;
        if (!address) {
            ServiceFailureRoute::showActionFailure(address.failure(),
                                                   localizedUiText(this, KugouMineLists::normalizeError(address.failure(), QStringLiteral("打开收银台失败"))),
                                                   [this](const QString &text) { toast(text); });
        } else if (!KugouVipCashierPage::_checkedAddress(address.value())) {
            toast(localizedUiText(this, QStringLiteral("收银台地址无效")));
        } else if (isVisible()) {
            co_await KugouVipCashierPage::open(this, address.value());
        }
    }
    if (!self)
        co_return;
    m_premium->setOpening(false);
}

void KugouMineTab::closeKugouPage()
{
    if (m_closer) {
        m_closer();
        return;
    }
    if (Navigator *navigator = Navigator::of(this))
        navigator->pop(QVariant());
}

QCoro::Task<> KugouMineTab::_handleSwitchAccount()
{
    if (m_authFlowRunning)
        co_return;
    m_authFlowRunning = true;
    QPointer<KugouMineTab> self(this);
    const ServiceResult<void> loggedOut = co_await logout();
    if (!loggedOut) {
        if (self) {
            ServiceFailureRoute::showActionFailure(loggedOut.failure(),
                                                   localizedUiText(this, KugouMineLists::normalizeError(loggedOut.failure(), QStringLiteral("退出当前账号失败"))),
                                                   [this](const QString &text) { toast(text); });
            m_authFlowRunning = false;
        }
        co_return;
    }
    if (!self)
        co_return;
    const bool signedIn = co_await signIn(this);
    if (!self)
        co_return;
    m_authFlowRunning = false;
    if (signedIn) {
        if (m_home)
            co_await m_home->refreshMineAfterAuthChanged();
    } else {
        // Signed out now: the Kugou page has nothing left to show.
        closeKugouPage();
    }
}

void KugouMineTab::_handleMineAuthExpired()
{
    if (!m_home)
        return;
    const int g = m_home->mineAuthExpiredSignal;
    if (g == 0 || g == m_handledAuthExpiredGeneration || m_authFlowRunning)
        return;
    m_handledAuthExpiredGeneration = g;
    QTimer::singleShot(0, this, [this] {
        if (!isVisible() || m_authFlowRunning)
            return;
        m_authFlowRunning = true;
        runDetached([](QPointer<KugouMineTab> tab) -> QCoro::Task<> {
            const bool signedIn = co_await signIn(tab);
            if (!tab)
                co_return;
            tab->m_authFlowRunning = false;
            if (signedIn && tab->isVisible() && tab->m_home)
                co_await tab->m_home->refreshMineAfterAuthChanged();
        }(this), QStringLiteral("[KugouMine] expired sign-in"));
    });
}
