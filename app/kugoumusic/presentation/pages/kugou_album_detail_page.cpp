#include "kugoumusic/presentation/pages/kugou_album_detail_page.h"
#include "presentation/widgets/common/content_column.h"

#include "core/utils/error_text.h"
#include "core/utils/log_utils.h"
#include "core/utils/task_utils.h"
#include "data/services/api_errors.h"
#include "generated/l10n/app_localizations.h"
#include "kugoumusic/data/services/kugou_auth_service.h"
#include "kugoumusic/data/services/kugou_bi_report_service.h"
#include "kugoumusic/data/services/kugou_failure_text.h"
#include "kugoumusic/data/services/kugou_music_device_control_service.h"
#include "kugoumusic/data/services/kugou_music_home_service.h"
#include "kugoumusic/presentation/providers/kugou_music_home_provider.h"
#include "kugoumusic/presentation/widgets/kugou_album_song_list.h"
#include "kugoumusic/presentation/widgets/kugou_music_widgets.h"
#include "kugoumusic/presentation/widgets/kugou_palette_background.h"
#include "presentation/navigation/app_navigator.h"
#include "presentation/navigation/app_scope.h"
#include "presentation/navigation/navigator.h"
#include "presentation/widgets/common/focus_frame.h"
#include "presentation/widgets/common/pull_to_refresh.h"
#include "presentation/widgets/common/ui_text.h"
#include "presentation/widgets/player/floating_mini_player.h"
#include "providers/music_provider.h"

#include <QtCore/QTimer>
#include <QtCore/QVariantAnimation>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtSvg/QSvgRenderer>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QGraphicsOpacityEffect>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

namespace {

constexpr int kColumnMax = ContentColumn::kMaxWidth;

QLabel *albumLabel(const QString &text, int px, QFont::Weight weight, const QColor &color, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    QFont f = label->font();
    f.setPixelSize(px);
    f.setWeight(weight);
    label->setFont(f);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, color);
    label->setPalette(pal);
    // Inside a button a label would take the button's text role.
    label->setForegroundRole(QPalette::WindowText);
    // Text starts on the reading side of the page, whatever the script of its content.
    label->setAlignment(Qt::AlignVCenter | Qt::AlignAbsolute | (label->layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft));
    return label;
}

// The album cover with the CD half hidden behind it, to its right, and the white mark.
class AlbumCoverStack : public QWidget {
public:
    explicit AlbumCoverStack(QWidget *parent)
        : QWidget(parent)
    {
        setFixedSize(228, 168);
    }
    void set(const QString &title, const QString &url)
    {
        m_title = title;
        m_url = url.trimmed();
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF cover(4, 4, 160, 160);
        QSvgRenderer cd(QStringLiteral(":/assets/images/icon_logo_cd.svg"));
        cd.render(&p, QRectF(cover.right() - 96, cover.top() + 6, 148, 148));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 90));
        p.drawRoundedRect(cover.translated(0, 4), 12, 12);
        KugouCoverSpec spec;
        spec.title = m_title;
        spec.label = m_title;
        spec.imageSource = m_url;
        spec.radius = 12;
        KugouMusicGeneratedCover::paint(p, cover, spec, m_covers.image(m_url, cover.size().toSize()), devicePixelRatioF());
        QSvgRenderer mark(QStringLiteral(":/assets/images/kugou_icons/logo_white.svg"));
        mark.render(&p, QRectF(cover.right() - 30, cover.top() + 8, 22, 22));
    }

private:
    QString m_title;
    QString m_url;
    KugouCoverLoader m_covers{this};
};

// The singer's small round avatar: the network picture, else the name's first character (or
// "歌") on a dark gradient.
class SingerAvatar : public QWidget {
public:
    explicit SingerAvatar(QWidget *parent)
        : QWidget(parent)
    {
        setFixedSize(24, 24);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void set(const QString &url, const QString &name)
    {
        m_url = url.trimmed();
        m_name = name;
        update();
    }
    static QString fallbackText(const QString &name)
    {
        const QString t = name.trimmed();
        if (t.isEmpty())
            return QStringLiteral("歌");
        return t.at(0).isHighSurrogate() && t.size() > 1 ? t.left(2) : t.left(1);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath circle;
        circle.addEllipse(QRectF(rect()));
        p.setClipPath(circle);
        const QImage picture = isKugouNetworkImage(m_url) ? m_covers.image(m_url, size()) : QImage();
        if (!picture.isNull()) {
            p.drawImage(QRectF(rect()), picture);
            return;
        }
        QLinearGradient g(0, 0, width(), height());
        g.setColorAt(0, QColor::fromRgba(0xFF4A4F57));
        g.setColorAt(1, QColor::fromRgba(0xFF222326));
        p.fillRect(rect(), g);
        QFont f = font();
        f.setPixelSize(12);
        f.setBold(true);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(rect(), Qt::AlignCenter, localizedUiText(this, fallbackText(m_name)));
    }

private:
    QString m_url;
    QString m_name;
    KugouCoverLoader m_covers{this};
};

class ClickRow : public QWidget {
public:
    std::function<void()> onClick;
    using QWidget::QWidget;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (onClick && rect().contains(event->position().toPoint()))
            onClick();
    }
};

} // namespace

// Shared views

KugouHeaderIconButton::KugouHeaderIconButton(const QString &icon, const QString &accessibleName, int size, QWidget *parent)
    : QWidget(parent)
    , m_icon(icon)
{
    setFixedSize(size, size);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(accessibleName);
}

void KugouHeaderIconButton::setIcon(const QString &icon)
{
    if (icon == m_icon)
        return;
    m_icon = icon;
    update();
}

void KugouHeaderIconButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (m_hover || FocusFrame::shows(this)) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, FocusFrame::shows(this) ? 40 : 24));
        p.drawEllipse(QRectF(rect()));
    }
    QSvgRenderer svg(QStringLiteral(":/assets/images/kugou_icons/") + m_icon + QStringLiteral(".svg"));
    const double s = width() * 0.6;
    QRectF target((width() - s) / 2, (height() - s) / 2, s, s);
    if (layoutDirection() == Qt::RightToLeft && m_icon == QLatin1String("back")) {
        p.translate(width(), 0);
        p.scale(-1, 1);
    }
    svg.render(&p, target);
}

void KugouHeaderIconButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
}

void KugouHeaderIconButton::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        Q_EMIT clicked();
        return;
    }
    QWidget::keyPressEvent(event);
}

void KugouHeaderIconButton::enterEvent(QEnterEvent *event)
{
    m_hover = true;
    update();
    QWidget::enterEvent(event);
}

void KugouHeaderIconButton::leaveEvent(QEvent *event)
{
    m_hover = false;
    update();
    QWidget::leaveEvent(event);
}

KugouDetailPinnedBar::KugouDetailPinnedBar(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("kugou-pinned-bar"));
    setFixedHeight(52);
    auto *line = new QHBoxLayout(this);
    line->setContentsMargins(8, 0, 16, 0);
    line->setSpacing(6);
    auto *back = new KugouHeaderIconButton(QStringLiteral("back"), S::of(this).remoteControlBack(), 40, this);
    connect(back, &KugouHeaderIconButton::clicked, this, &KugouDetailPinnedBar::backRequested);
    line->addWidget(back);
    m_back = nullptr;
    m_title = albumLabel(QString(), 16, QFont::DemiBold, Qt::white, this);
    m_title->setObjectName(QStringLiteral("kugou-pinned-title"));
    line->addWidget(m_title, 1);
    m_opacity = new QGraphicsOpacityEffect(this);
    m_opacity->setOpacity(0);
    setGraphicsEffect(m_opacity);
    m_fade = new QVariantAnimation(this);
    m_fade->setDuration(160);
    m_fade->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) { m_opacity->setOpacity(v.toDouble()); });
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
}

void KugouDetailPinnedBar::setTitle(const QString &title)
{
    m_title->setText(m_title->fontMetrics().elidedText(title, Qt::ElideRight, qMax(80, width() - 80)));
    m_title->setProperty("fullTitle", title);
}

QString KugouDetailPinnedBar::title() const { return m_title->property("fullTitle").toString(); }

void KugouDetailPinnedBar::setShown(bool shown)
{
    if (shown == m_shown)
        return;
    m_shown = shown;
    setAttribute(Qt::WA_TransparentForMouseEvents, !shown);
    m_fade->stop();
    m_fade->setStartValue(m_opacity->opacity());
    m_fade->setEndValue(shown ? 1.0 : 0.0);
    m_fade->start();
}

void KugouDetailPinnedBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor::fromRgba(KugouColors::background));
}

KugouDetailStatusView::KugouDetailStatusView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("kugou-detail-status"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 48, 24, 48);
    column->setSpacing(16);
    m_label = albumLabel(QString(), 14, QFont::Normal, QColor::fromRgba(KugouColors::grey), this);
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setWordWrap(true);
    column->addWidget(m_label);
    class Button : public QAbstractButton {
    public:
        using QAbstractButton::QAbstractButton;

    protected:
        void paintEvent(QPaintEvent *) override
        {
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(QColor::fromRgba(KugouColors::gold), FocusFrame::shows(this) ? 2 : 1));
            p.setBrush(underMouse() ? QColor(255, 210, 166, 30) : Qt::transparent);
            p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), height() / 2.0 - 1, height() / 2.0 - 1);
            QFont f = font();
            f.setPixelSize(14);
            p.setFont(f);
            p.setPen(QColor::fromRgba(KugouColors::gold));
            p.drawText(rect(), Qt::AlignCenter, text());
        }
        void keyPressEvent(QKeyEvent *event) override
        {
            if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
                click();
                return;
            }
            QAbstractButton::keyPressEvent(event);
        }
    };
    m_button = new Button(this);
    m_button->setObjectName(QStringLiteral("kugou-status-button"));
    m_button->setFixedSize(120, 36);
    m_button->setCursor(Qt::PointingHandCursor);
    m_button->setFocusPolicy(Qt::StrongFocus);
    m_button->setAttribute(Qt::WA_Hover);
    connect(m_button, &QAbstractButton::clicked, this, &KugouDetailStatusView::buttonClicked);
    column->addWidget(m_button, 0, Qt::AlignHCenter);
}

void KugouDetailStatusView::setMessage(const QString &message, const QString &buttonLabel)
{
    m_text = message;
    m_label->setText(localizedUiText(this, message));
    m_button->setText(buttonLabel.isEmpty() ? QString() : localizedUiText(this, buttonLabel));
    m_button->setAccessibleName(m_button->text());
    m_button->setVisible(!buttonLabel.isEmpty());
}

// The page

KugouAlbumDetailPage::KugouAlbumDetailPage(const KugouAlbumPageInputs &inputs, QWidget *parent)
    : QWidget(parent)
    , m_inputs(inputs)
    , m_homeService(std::make_shared<KugouMusicHomeService>())
    , m_authService(std::make_unique<KugouAuthService>())
    , m_palette(new KugouCoverPalette(this))
{
    setObjectName(QStringLiteral("kugou-album-page"));
    setFocusPolicy(Qt::StrongFocus);
    _albumTitle = inputs.title.trimmed();
    _albumImagePath = inputs.coverUrl.trimmed();
    _artistName = inputs.artistName.trimmed();
    _intro = inputs.intro.trimmed();
    _qualityLabel = inputs.qualityLabel.trimmed();
    _publishTime = inputs.publishTime.trimmed();
    m_albumExtraId = inputs.albumExtraId.trimmed();
    m_favorite = !m_albumExtraId.isEmpty();

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("kugou-album-scroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; border: none; }"
                                           "QScrollBar:vertical { background: transparent; width: 6px; margin: 2px; }"
                                           "QScrollBar::handle:vertical { background: rgba(255,255,255,60); border-radius: 3px; min-height: 30px; }"
                                           "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"));
    m_content = new QWidget(m_scroll);
    m_content->setAutoFillBackground(false);
    auto *outer = new QVBoxLayout(m_content);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_hero = new KugouCoverPaletteBackground(m_content);
    auto *heroLine = new QHBoxLayout(m_hero);
    heroLine->setContentsMargins(0, 0, 0, 0);
    m_headerColumn = new QWidget(m_hero);
    m_headerColumn->setMaximumWidth(kColumnMax);
    auto *headerLayout = new QVBoxLayout(m_headerColumn);
    headerLayout->setContentsMargins(16, 10, 16, 18);
    headerLayout->setSpacing(10);
    buildHeader(headerLayout);
    heroLine->addWidget(m_headerColumn);
    outer->addWidget(m_hero);
    auto *bodyLine = new QHBoxLayout;
    bodyLine->setContentsMargins(0, 0, 0, 0);
    m_bodyColumn = new QWidget(m_content);
    m_bodyColumn->setMaximumWidth(kColumnMax);
    auto *body = new QVBoxLayout(m_bodyColumn);
    body->setContentsMargins(16, 18, 16, 104);
    body->setSpacing(10);
    m_spinner = new KugouProgressRing(m_bodyColumn);
    m_spinner->setFixedSize(36, 36);
    body->addWidget(m_spinner, 0, Qt::AlignHCenter);
    m_status = new KugouDetailStatusView(m_bodyColumn);
    connect(m_status, &KugouDetailStatusView::buttonClicked, this, [this] { _loadDetail(true); });
    body->addWidget(m_status);
    m_rows = new KugouSongRowsView(KugouSongRowsView::Style::album, m_bodyColumn);
    connect(m_rows, &KugouSongRowsView::tapped, this, [this](int i) {
        if (i >= 0 && i < m_songs.size())
            _playSong(m_songs.at(i));
    });
    connect(m_rows, &KugouSongRowsView::moreRequested, this, [this](int i) {
        if (i >= 0 && i < m_songs.size())
            _showSongActionSheet(m_songs.at(i));
    });
    m_rows->setCurrentMatcher([this](int i) {
        MusicProvider *provider = music();
        if (!provider || i >= m_songs.size())
            return false;
        const KugouAlbumSongDto &song = m_songs.at(i);
        return provider->isCurrentSongMatch(song.singerName, song.songName, song.songId);
    });
    body->addWidget(m_rows);
    m_moreSpinner = new KugouProgressRing(m_bodyColumn);
    m_moreSpinner->setFixedSize(24, 24);
    body->addWidget(m_moreSpinner, 0, Qt::AlignHCenter);
    body->addStretch(1);
    bodyLine->addWidget(m_bodyColumn);
    outer->addLayout(bodyLine, 1);
    m_scroll->setWidget(m_content);
    // The scroll area fills its widget; the page's backdrop shows through instead.
    m_content->setAutoFillBackground(false);
    m_pull = new PullToRefresh(m_scroll);
    connect(m_pull, &PullToRefresh::refreshRequested, this, [this] {
        QPointer<KugouAlbumDetailPage> self(this);
        runDetached([](QPointer<KugouAlbumDetailPage> page) -> QCoro::Task<> {
            auto load = page->_loadDetail(true);
            auto favorite = page->_refreshFavoriteState();
            co_await std::move(load);
            co_await std::move(favorite);
            if (page && page->m_pull)
                page->m_pull->setRefreshing(false);
        }(self), QStringLiteral("[KugouAlbumDetail] refresh"));
    });
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (value >= m_scroll->verticalScrollBar()->maximum() - 220)
            _loadDetail(false);
        _updatePinnedHeaderVisibility();
    });

    m_bar = new KugouDetailPinnedBar(this);
    connect(m_bar, &KugouDetailPinnedBar::backRequested, this, [this] { closePage(); });
    connect(m_palette, &KugouCoverPalette::changed, this, [this] { refreshPalette(); });
    if (MusicProvider *provider = music())
        connect(provider, &MusicProvider::changed, m_rows, &KugouSongRowsView::refreshPlaying);

    refreshHeader();
    refreshBody();
    m_palette->_updateCoverGradient(_albumImagePath);
    // The first loads start once the page stands, so its first frame shows the opener's values
    // (a collected album's filled mark among them).
    QTimer::singleShot(0, this, [this] {
        _loadDetail(true);
        _refreshFavoriteState();
    });
}

KugouAlbumDetailPage::~KugouAlbumDetailPage() = default;

MusicProvider *KugouAlbumDetailPage::music() const { return AppScope::find<MusicProvider>(this); }

void KugouAlbumDetailPage::buildHeader(QVBoxLayout *column)
{
    const S &s = S::of(this);
    auto *top = new QHBoxLayout;
    top->setContentsMargins(-8, 0, 0, 0);
    auto *back = new KugouHeaderIconButton(QStringLiteral("back"), s.remoteControlBack(), 40, m_headerColumn);
    back->setObjectName(QStringLiteral("kugou-album-back"));
    connect(back, &KugouHeaderIconButton::clicked, this, [this] { closePage(); });
    top->addWidget(back);
    top->addStretch(1);
    column->addLayout(top);
    auto *cover = new AlbumCoverStack(m_headerColumn);
    m_coverStack = cover;
    column->addWidget(cover, 0, Qt::AlignHCenter);
    m_titleLabel = albumLabel(QString(), 22, QFont::Bold, Qt::white, m_headerColumn);
    m_titleLabel->setObjectName(QStringLiteral("kugou-album-title"));
    m_titleLabel->setWordWrap(true);
    m_titleLabel->setMaximumHeight(m_titleLabel->fontMetrics().lineSpacing() * 2 + 4);
    column->addWidget(m_titleLabel);
    auto *singerRow = new ClickRow(m_headerColumn);
    singerRow->setObjectName(QStringLiteral("kugou-album-singer"));
    singerRow->setCursor(Qt::PointingHandCursor);
    singerRow->onClick = [this] { _openSingerDetail(); };
    auto *singerLine = new QHBoxLayout(singerRow);
    singerLine->setContentsMargins(0, 0, 0, 0);
    singerLine->setSpacing(8);
    auto *avatar = new SingerAvatar(singerRow);
    m_singerAvatarView = avatar;
    singerLine->addWidget(avatar);
    m_singerName = albumLabel(QString(), 14, QFont::Medium, QColor(255, 255, 255, 220), singerRow);
    m_singerName->setAttribute(Qt::WA_TransparentForMouseEvents);
    singerLine->addWidget(m_singerName, 1);
    m_singerRow = singerRow;
    column->addWidget(singerRow);
    m_qualityRow = new QWidget(m_headerColumn);
    auto *qualityLine = new QHBoxLayout(m_qualityRow);
    qualityLine->setContentsMargins(0, 0, 0, 0);
    qualityLine->setSpacing(8);
    m_publishLabel = albumLabel(QString(), 12, QFont::Normal, QColor(255, 255, 255, 160), m_qualityRow);
    qualityLine->addWidget(m_publishLabel);
    qualityLine->addStretch(1);
    column->addWidget(m_qualityRow);
    m_introLabel = albumLabel(QString(), 13, QFont::Normal, QColor(255, 255, 255, 170), m_headerColumn);
    m_introLabel->setObjectName(QStringLiteral("kugou-album-intro"));
    column->addWidget(m_introLabel);
    auto *actions = new QHBoxLayout;
    actions->setSpacing(12);
    m_favoriteButton = new KugouHeaderIconButton(QStringLiteral("favorite"), s.favoriteAction(), 40, m_headerColumn);
    m_favoriteButton->setObjectName(QStringLiteral("kugou-album-favorite"));
    connect(m_favoriteButton, &KugouHeaderIconButton::clicked, this, [this] { _toggleFavorite(); });
    actions->addWidget(m_favoriteButton);
    auto *more = new KugouHeaderIconButton(QStringLiteral("more"), s.more(), 40, m_headerColumn);
    more->setObjectName(QStringLiteral("kugou-album-more"));
    connect(more, &KugouHeaderIconButton::clicked, this, [this] { _showAlbumMoreSheet(); });
    actions->addWidget(more);
    actions->addStretch(1);
    auto *playAll = new KugouHeaderIconButton(QStringLiteral("play_all"), s.playAll(), 48, m_headerColumn);
    playAll->setObjectName(QStringLiteral("kugou-album-play-all"));
    connect(playAll, &KugouHeaderIconButton::clicked, this, [this] { _playAlbum(); });
    actions->addWidget(playAll);
    column->addLayout(actions);
}

QString KugouAlbumDetailPage::_displayTitle() const
{
    return _albumTitle.trimmed().isEmpty() ? QStringLiteral("专辑详情") : _albumTitle;
}

QString KugouAlbumDetailPage::_displayArtistName() const
{
    return _artistName.trimmed().isEmpty() ? QStringLiteral("未知歌手") : _artistName;
}

void KugouAlbumDetailPage::refreshHeader()
{
    const QString title = localizedUiText(this, _displayTitle());
    static_cast<AlbumCoverStack *>(m_coverStack)->set(_displayTitle(), _albumImagePath);
    m_titleLabel->setText(title);
    const QString artist = localizedUiText(this, _displayArtistName());
    m_singerName->setText(artist);
    static_cast<SingerAvatar *>(m_singerAvatarView)->set(m_singerAvatar, _artistName);
    delete m_qualityBadge;
    m_qualityBadge = nullptr;
    const QString quality = _normalizeQualityLabel(_qualityLabel);
    if (!quality.isEmpty()) {
        auto *badge = new KugouMusicQualityIcon(quality, 16, m_qualityRow);
        if (badge->hasBadge()) {
            static_cast<QHBoxLayout *>(m_qualityRow->layout())->insertWidget(0, badge);
            m_qualityBadge = badge;
        } else {
            delete badge;
        }
    }
    m_publishLabel->setText(_publishTime.trimmed());
    m_publishLabel->setVisible(!_publishTime.trimmed().isEmpty());
    m_qualityRow->setVisible(m_qualityBadge || !_publishTime.trimmed().isEmpty());
    const QString intro = _intro.trimmed();
    m_introLabel->setVisible(!intro.isEmpty());
    m_introLabel->setText(m_introLabel->fontMetrics().elidedText(intro.simplified(), Qt::ElideRight, qMax(120, m_headerColumn->width() - 32)));
    m_favoriteButton->setIcon(m_favorite ? QStringLiteral("favorite_filled") : QStringLiteral("favorite"));
    m_bar->setTitle(title);
}

void KugouAlbumDetailPage::refreshBody()
{
    const bool empty = m_songs.isEmpty();
    m_spinner->setVisible(m_loading && empty);
    const bool failed = !m_loading && empty && m_failure && !m_failure->isEmpty();
    if (failed)
        m_status->setMessage(*m_failure, QStringLiteral("重试"));
    else if (!m_loading && empty)
        m_status->setMessage(QStringLiteral("专辑暂无歌曲"));
    m_status->setVisible(!m_loading && empty);
    m_rows->setVisible(!empty);
    m_moreSpinner->setVisible(m_loadingMore);
}

void KugouAlbumDetailPage::refreshPalette() { m_hero->setColors(m_palette->baseColor(), m_palette->gradientColors()); }

// Loading

QString KugouAlbumDetailPage::_pickPreferredText(const QString &current, const QString &candidate)
{
    const QString t = candidate.trimmed();
    return t.isEmpty() ? current : t;
}

QCoro::Task<> KugouAlbumDetailPage::_loadDetail(bool refresh)
{
    const QString albumId = m_inputs.albumId.trimmed();
    if (albumId.isEmpty()) {
        m_loading = false;
        m_loadingMore = false;
        m_hasMore = false;
        m_failure = QStringLiteral("专辑信息错误");
        refreshBody();
        co_return;
    }
    int page = 1;
    if (refresh) {
        // A refresh outdates every load still running: their replies are dropped.
        ++m_loadGeneration;
        m_loading = true;
        m_loadingMore = false;
        m_failure.reset();
        m_hasMore = true;
        m_nextPage = 1;
    } else {
        if (m_loadingMore || m_loading || !m_hasMore)
            co_return;
        m_loadingMore = true;
        m_failure.reset();
        page = m_nextPage;
    }
    refreshBody();
    const int generation = m_loadGeneration;
    QPointer<KugouAlbumDetailPage> self(this);
    const ServiceResult<KugouAlbumDetailPayload> result = co_await m_homeService->fetchAlbumDetail(albumId, page);
    if (!self || generation != m_loadGeneration)
        co_return;
    if (!result) {
        ServiceFailureRoute::showLoadFailure(this, result.failure());
        co_return;
    }
    const KugouAlbumDetailPayload *payload = &result.value();
    const QString cover = _pickPreferredText(_albumImagePath, payload->coverUrl);
    _albumTitle = _pickPreferredText(_albumTitle, payload->albumName);
    _artistName = _pickPreferredText(_artistName, payload->singerName);
    _intro = _pickPreferredText(_intro, payload->intro);
    _qualityLabel = _pickPreferredText(_qualityLabel, payload->qualityLabel);
    _publishTime = _pickPreferredText(_publishTime, payload->publishTime);
    m_singerId = _pickPreferredText(m_singerId, payload->singerId);
    m_singerAvatar = _pickPreferredText(m_singerAvatar, payload->singerAvatarUrl);
    _albumImagePath = cover;
    if (!payload->albumExtraId.trimmed().isEmpty()) {
        m_albumExtraId = payload->albumExtraId.trimmed();
        m_favorite = true;
    }
    if (refresh)
        m_songs = payload->songs;
    else
        m_songs.append(payload->songs);
    m_nextPage = page + 1;
    m_hasMore = payload->songs.size() >= 20;
    m_loading = false;
    m_loadingMore = false;
    m_failure.reset();
    QList<KugouSongRowsView::Row> rows;
    for (const KugouAlbumSongDto &song : std::as_const(m_songs))
        rows.append({song.songName, song.singerName, _normalizeQualityLabel(song.qualityLabel), QString(), QString()});
    m_rows->setRows(rows);
    refreshHeader();
    refreshBody();
    m_palette->_updateCoverGradient(cover);
    if (m_hasMore && m_scroll->verticalScrollBar()->maximum() <= 220)
        QTimer::singleShot(0, this, [self] {
            if (self && self->m_scroll->verticalScrollBar()->value() >= self->m_scroll->verticalScrollBar()->maximum() - 220)
                self->_loadDetail(false);
        });
}

// Favourite

void KugouAlbumDetailPage::showLoadFailure(const ServiceFailure &failure)
{
    m_loading = false;
    m_loadingMore = false;
    m_failure = kugouFailureText(failure);
    LogUtils::w(QStringLiteral("[KugouAlbumDetail] load failed: ") + *m_failure);
    refreshBody();
}

QCoro::Task<ServiceResult<void>> KugouAlbumDetailPage::_ensureRuntimeAuthReady()
{
    if (m_runtimeAuthReady)
        co_return ServiceResult<void>();
    QPointer<KugouAlbumDetailPage> self(this);
    const ServiceResult<void> restored = co_await serviceResultOf(m_authService->restoreRuntimeAuthIfPossible());
    if (self && restored)
        m_runtimeAuthReady = true;
    co_return restored;
}

QCoro::Task<> KugouAlbumDetailPage::_refreshFavoriteState()
{
    const QString albumId = m_inputs.albumId.trimmed();
    if (albumId.isEmpty())
        co_return;
    QPointer<KugouAlbumDetailPage> self(this);
    const ServiceResult<void> ready = co_await _ensureRuntimeAuthReady();
    if (!self)
        co_return;
    const ServiceResult<KugouFavoriteState> state =
        ready ? co_await m_homeService->fetchAlbumFavoriteState(albumId) : ServiceResult<KugouFavoriteState>(ready.failure());
    if (!state) {
        LogUtils::w(QStringLiteral("[KugouAlbumDetail] favourite lookup failed: ") + state.failure().message);
        co_return;
    }
    if (!self)
        co_return;
    m_favorite = state.value().isFavorite;
    m_albumExtraId = state.value().extraId;
    refreshHeader();
}

QCoro::Task<> KugouAlbumDetailPage::_toggleFavorite()
{
    const QString albumId = m_inputs.albumId.trimmed();
    if (albumId.isEmpty() || m_favoriteBusy)
        co_return;
    m_favoriteBusy = true;
    QPointer<KugouAlbumDetailPage> self(this);
    const ServiceResult<void> ready = co_await _ensureRuntimeAuthReady();
    if (!self)
        co_return;
    const ServiceResult<KugouFavoriteState> state =
        ready ? co_await m_homeService->setAlbumFavorite(albumId, !m_favorite, m_albumExtraId, QStringLiteral("/album/songs"), QString(),
                                                         KugouBiPages::albumDetail)
              : ServiceResult<KugouFavoriteState>(ready.failure());
    if (!state) {
        LogUtils::w(QStringLiteral("[KugouAlbumDetail] favourite change failed: ") + state.failure().message);
    } else if (self) {
        m_favorite = state.value().isFavorite;
        m_albumExtraId = state.value().extraId;
    }
    if (!self)
        co_return;
    m_favoriteBusy = false;
    refreshHeader();
}

// Device commands

KugouDeviceCard KugouAlbumDetailPage::_buildAlbumCard(const QString &extSongId) const
{
    return KugouDeviceCard::forAlbum(m_inputs.albumId, _displayArtistName(), _albumImagePath, _displayTitle(), extSongId);
}

KugouDeviceSource KugouAlbumDetailPage::_albumSource() const
{
    return KugouDeviceSource{QStringLiteral("album"), m_inputs.albumId.trimmed(), _displayTitle(), QString()};
}

void KugouAlbumDetailPage::_showDeviceResponse(const std::optional<nlohmann::ordered_json> &reply)
{
    if (KugouMusicDeviceControlService::isSuccess(reply))
        return;
    _showHint(KugouMusicDeviceControlService::messageOf(reply, QStringLiteral("操作失败")));
}

QCoro::Task<> KugouAlbumDetailPage::_playSong(KugouAlbumSongDto song)
{
    if (song.songId.trimmed().isEmpty()) {
        _showHint(QStringLiteral("歌曲信息缺失，暂时无法播放"));
        co_return;
    }
    if (MusicProvider *provider = music())
        provider->previewKugouHifiTrack(_displayTitle(), song.singerName, _albumImagePath, song.qualityLabel, song.songId, song.songName);
    const KugouDeviceTrack track = KugouDeviceTrack::fromAlbumSong(song, _displayTitle(), _albumImagePath);
    QPointer<KugouAlbumDetailPage> self(this);
    auto play = KugouMusicDeviceControlService::instance().playContextTrack(_buildAlbumCard(song.songId), _displayTitle(), _albumSource(), track,
                                                                             _albumImagePath);
    const std::optional<nlohmann::ordered_json> reply = co_await std::move(play);
    if (self)
        _showDeviceResponse(reply);
}

QCoro::Task<> KugouAlbumDetailPage::_playAlbum()
{
    if (m_inputs.albumId.trimmed().isEmpty()) {
        _showHint(QStringLiteral("专辑信息缺失，暂时无法播放"));
        co_return;
    }
    QPointer<KugouAlbumDetailPage> self(this);
    auto play = KugouMusicDeviceControlService::instance().playCollection(_buildAlbumCard(), _displayTitle(), _albumImagePath, _albumSource());
    const std::optional<nlohmann::ordered_json> reply = co_await std::move(play);
    if (self)
        _showDeviceResponse(reply);
}

QCoro::Task<> KugouAlbumDetailPage::_addAlbumToCurrentPlaylist()
{
    if (m_inputs.albumId.trimmed().isEmpty()) {
        _showHint(QStringLiteral("专辑信息缺失，暂时无法添加"));
        co_return;
    }
    QPointer<KugouAlbumDetailPage> self(this);
    auto add = KugouMusicDeviceControlService::instance().addCollectionToCurrentPlaylist(_buildAlbumCard(), _displayTitle(), _albumImagePath,
                                                                                        _albumSource());
    const std::optional<nlohmann::ordered_json> reply = co_await std::move(add);
    if (self)
        _showDeviceResponse(reply);
}

// Sheets

QList<KugouSongActionSheetOption> KugouAlbumDetailPage::_albumMoreOptions()
{
    QPointer<KugouAlbumDetailPage> self(this);
    return {
        {QStringLiteral("添加到当前播放列表"), QStringLiteral("assets/images/icon_add_play.png"),
         [self] {
             if (self)
                 self->_addAlbumToCurrentPlaylist();
         }},
        {m_favorite ? QStringLiteral("取消收藏") : QStringLiteral("收藏"),
         m_favorite ? QStringLiteral("assets/images/icon_collection_yes.png") : QStringLiteral("assets/images/svg/icon_add_net_collection.svg"),
         [self] {
             if (self)
                 self->_toggleFavorite();
         }},
    };
}

void KugouAlbumDetailPage::_showAlbumMoreSheet()
{
    KugouSongActionSheetArgs args;
    args.title = _displayTitle();
    args.subtitle = _displayArtistName();
    args.coverUrl = _albumImagePath;
    args.options = _albumMoreOptions();
    showKugouSongActionSheet(this, args);
}

KugouSongActionSheetArgs KugouAlbumDetailPage::_songActionArgs(const KugouAlbumSongDto &song)
{
    QPointer<KugouAlbumDetailPage> self(this);
    KugouSongActionSheetArgs args;
    args.coverUrl = _albumImagePath;
    args.title = song.songName.trimmed().isEmpty() ? QStringLiteral("-") : song.songName;
    const QString singer = song.singerName.trimmed().isEmpty() ? _displayArtistName() : song.singerName;
    args.subtitle = singer;
    args.songId = song.songId;
    args.albumId = m_inputs.albumId;
    args.albumName = _displayTitle();
    args.singerId = m_singerId;
    args.singerName = singer;
    args.singers = song.singers;
    args.onViewSingerTap = [self](const KugouSongSingerDto &picked) {
        if (self)
            self->_openSelectedSingerDetail(picked);
    };
    if (!m_singerId.trimmed().isEmpty())
        args.onViewArtistTap = [self] {
            if (self)
                self->_openSingerDetail();
        };
    args.onViewAlbumTap = [self] {
        if (self)
            self->_showHint(QStringLiteral("已在专辑详情页"));
    };
    return args;
}

void KugouAlbumDetailPage::_showSongActionSheet(const KugouAlbumSongDto &song) { showKugouSongActionSheet(this, _songActionArgs(song)); }

// Singers

void KugouAlbumDetailPage::_openSingerDetail()
{
    if (m_singerId.trimmed().isEmpty()) {
        _showHint(QStringLiteral("歌手信息加载中，请稍后重试"));
        return;
    }
    KugouDetailOpeners::openSinger(this, KugouSingerPageInputs{m_singerId.trimmed(), _displayArtistName(), m_singerAvatar, QString()});
}

bool KugouAlbumDetailPage::_isSameSingerName(const QString &a, const QString &b) { return a.trimmed().toLower() == b.trimmed().toLower(); }

QCoro::Task<> KugouAlbumDetailPage::_openSelectedSingerDetail(KugouSongSingerDto singer)
{
    QString id = singer.singerId.trimmed();
    QString name = singer.singerName.trimmed();
    QString avatar = singer.avatarUrl.trimmed();
    if (id.isEmpty() && !m_singerId.trimmed().isEmpty() && (name.isEmpty() || _isSameSingerName(name, _displayArtistName()))) {
        id = m_singerId.trimmed();
        if (name.isEmpty())
            name = _displayArtistName();
        if (avatar.isEmpty())
            avatar = m_singerAvatar;
    }
    QPointer<KugouAlbumDetailPage> self(this);
    if (id.isEmpty() && !name.isEmpty()) {
        const ServiceResult<KugouSearchPagePayload<KugouSearchSingerDto>> found = co_await m_homeService->fetchSearchSingers(name, 5, 1);
        if (!found) {
            LogUtils::w(QStringLiteral("[KugouAlbumDetail] singer search failed: ") + found.failure().message);
        } else if (const std::optional<KugouSearchSingerDto> picked = KugouSongActions::_pickSearchSinger(found.value().items, name, false)) {
            id = picked->singerId.trimmed();
            if (!picked->singerName.trimmed().isEmpty())
                name = picked->singerName.trimmed();
            avatar = picked->avatarUrl;
        }
    }
    if (!self)
        co_return;
    if (id.isEmpty()) {
        _showHint(QStringLiteral("歌手信息缺失，暂时无法打开"));
        co_return;
    }
    KugouDetailOpeners::openSinger(this, KugouSingerPageInputs{id, name.isEmpty() ? QStringLiteral("歌手详情") : name, avatar, QString()});
}

// Quality

QString KugouAlbumDetailPage::_normalizeQualityLabel(const QString &label)
{
    const QString t = label.trimmed();
    if (t.isEmpty())
        return QString();
    const QString lower = t.toLower();
    if (lower == QLatin1String("tape_192khz") || lower.contains(QLatin1String("192")))
        return QStringLiteral("超母带");
    if (lower == QLatin1String("tape_96khz") || lower == QStringLiteral("母带") || (lower.contains(QLatin1String("96")) && t.contains(QStringLiteral("母带"))))
        return QStringLiteral("母带");
    if (lower == QLatin1String("super") || lower == QLatin1String("dsd"))
        return QStringLiteral("DSD");
    if (lower == QLatin1String("hires2") || lower == QLatin1String("hires") || lower == QLatin1String("hi-res"))
        return QStringLiteral("Hi-Res");
    return t;
}

// Pinned bar and layout

void KugouAlbumDetailPage::_updatePinnedHeaderVisibility()
{
    if (!m_titleLabel || !m_titleLabel->isVisible() || m_titleLabel->size().isEmpty())
        return;
    const double top = m_titleLabel->mapTo(this, QPoint(0, 0)).y();
    const bool pinned = pinnedForTitleTop(top, 0);
    if (pinned == m_pinned)
        return;
    m_pinned = pinned;
    m_bar->setShown(pinned);
}

void KugouAlbumDetailPage::_showHint(const QString &text) { showKugouPageHint(this, text); }

void KugouAlbumDetailPage::layoutColumns()
{
    m_scroll->setGeometry(rect());
    const int column = qMin(width(), kColumnMax);
    m_bar->setGeometry((width() - column) / 2, 0, column, m_bar->height());
    m_bar->raise();
    if (m_miniPlayer) {
        FloatingMiniPlayer::place(m_miniPlayer, this);
        m_miniPlayer->raise();
    }
}

void KugouAlbumDetailPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutColumns();
    refreshHeader();
}

void KugouAlbumDetailPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_miniPlayer) {
        m_miniPlayer = FloatingMiniPlayer::create(this);
        if (m_miniPlayer)
            m_miniPlayer->show();
    }
    layoutColumns();
    if (!m_exposed) {
        m_exposed = true;
        QPointer<KugouAlbumDetailPage> self(this);
        QTimer::singleShot(0, this, [self] {
            if (self && self->isVisible())
                runDetached(KugouBiReportService::instance().reportPageExposure(KugouBiPages::albumDetail),
                            QStringLiteral("[KugouAlbumDetail] exposure"));
        });
    }
}

void KugouAlbumDetailPage::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor::fromRgba(KugouColors::background));
}

void KugouAlbumDetailPage::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        closePage();
        return;
    }
    QWidget::keyPressEvent(event);
}

void KugouAlbumDetailPage::closePage()
{
    if (Navigator *navigator = Navigator::of(this))
        navigator->maybePop();
}

void KugouDetailOpeners::openAlbum(QWidget *context, const KugouAlbumPageInputs &inputs)
{
    if (_openAlbumOverride(context, inputs))
        return;
    AppNavigator::push(context, [inputs] { return new KugouAlbumDetailPage(inputs); },
                       AppPushOptions().withSettings(RouteSettings{QStringLiteral("/kugou_album_detail"), {}}));
}

void openKugouAlbumDetailPage(QWidget *context, const KugouAlbumPageInputs &inputs) { KugouDetailOpeners::openAlbum(context, inputs); }

KugouAlbumPageInputs kugouAlbumInputsForCard(const KugouCollectionItem &item, bool artistFallsBackToSubtitle)
{
    KugouAlbumPageInputs inputs;
    inputs.albumId = item.albumId.value_or(QString()).trimmed();
    inputs.title = item.title;
    inputs.coverUrl = item.imageUrl;
    inputs.artistName = item.artistName ? *item.artistName : (artistFallsBackToSubtitle ? item.subtitle : QString());
    inputs.publishTime = item.publishTime.value_or(QString());
    inputs.qualityLabel = item.qualityLabel.value_or(item.qualityBadge.value_or(QString()));
    inputs.intro = item.intro.value_or(item.description.value_or(QString()));
    return inputs;
}
