#include "applemusic/presentation/pages/apple_music_album_detail_page.h"

#include "applemusic/data/services/apple_music_service.h"
#include "applemusic/presentation/widgets/apple_music_detail_rules.h"
#include "applemusic/presentation/widgets/apple_music_song_action_sheet.h"
#include "applemusic/presentation/widgets/apple_music_song_links.h"
#include "core/services/diagnostic_log_service.h"
#include "core/utils/error_text.h"
#include "core/utils/log_utils.h"
#include "core/utils/task_utils.h"
#include "generated/l10n/app_localizations.h"
#include "presentation/navigation/app_navigator.h"
#include "presentation/navigation/navigator.h"
#include "presentation/navigation/app_scope.h"
#include "presentation/widgets/common/app_assets.h"
#include "presentation/widgets/common/cover_image_cache.h"
#include "presentation/widgets/common/placeholder_page.h"
#include "presentation/widgets/common/pull_to_refresh.h"
#include "presentation/widgets/common/snack_bar.h"
#include "presentation/widgets/common/toast_utils.h"
#include "presentation/widgets/common/ui_text.h"
#include "presentation/widgets/player/floating_mini_player.h"
#include "presentation/widgets/player/music_blur_gradient_background.h"
#include "providers/music_provider.h"
#include "providers/playback/cover_palette_extractor.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStackedLayout>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace {

const QString kTag = QStringLiteral("[AppleMusicAlbumDetail] ");
constexpr int kColumnMaxWidth = 720;
constexpr int kBottomClearance = 96;
const QColor kAccent(0xFF, 0x21, 0x3E);
const QColor kSecondary(0x8D, 0x8E, 0x91);
const QColor kSpinner(0xFF, 0x2D, 0x55);
const QColor kSuccessSnack(0x1F, 0x7A, 0x45);
const QColor kFailureSnack(0xB3, 0x26, 0x1E);

const QString kBackAsset = QStringLiteral("assets/images/applemusic/back.svg");
const QString kPlayAsset = QStringLiteral("assets/images/applemusic/play.svg");
const QString kShuffleAsset = QStringLiteral("assets/images/applemusic/shuffle.svg");
const QString kAddAsset = QStringLiteral("assets/images/applemusic/add.svg");
const QString kEqAsset = QStringLiteral("assets/images/applemusic/equalizer.svg");

QLabel *textLabel(const QString &text, int px, int weight, const QColor &color, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    QFont font = label->font();
    font.setPixelSize(px);
    font.setWeight(QFont::Weight(weight));
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

QToolButton *iconButton(const QString &asset, int size, const QString &objectName, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedSize(44, 44);
    button->setIconSize(QSize(size, size));
    button->setIcon(AppAssets::pixmap(asset, QSize(size, size), parent->devicePixelRatioF(), Qt::white));
    button->setStyleSheet(QStringLiteral("QToolButton { background: transparent; border: none; border-radius: 22px; }"
                                         "QToolButton:hover { background: #22FFFFFF; }"));
    return button;
}

// The cover without artwork: a dark diagonal gradient with a white album mark.
QPixmap fallbackCover(int side, qreal dpr)
{
    QPixmap pixmap(QSize(side, side) * dpr);
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(0, 0, side, side), 12, 12);
    QLinearGradient gradient(0, 0, side, side);
    gradient.setColorAt(0, QColor(0x24, 0x26, 0x2A));
    gradient.setColorAt(1, QColor(0x0D, 0x0E, 0x10));
    painter.fillPath(clip, gradient);
    const QRectF mark(side / 2.0 - 24, side / 2.0 - 24, 48, 48);
    QColor white(255, 255, 255, int(255 * 0.86));
    painter.setPen(QPen(white, 3));
    painter.drawEllipse(mark.adjusted(4, 4, -4, -4));
    painter.setBrush(white);
    painter.drawEllipse(mark.center(), 5, 5);
    return pixmap;
}

QPixmap roundedCover(const QImage &image, int side, qreal dpr)
{
    QPixmap pixmap(QSize(side, side) * dpr);
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(0, 0, side, side), 12, 12);
    painter.setClipPath(clip);
    painter.drawImage(QRectF(0, 0, side, side), image);
    return pixmap;
}

} // namespace

// Track rows

AppleMusicAlbumTrackModel::AppleMusicAlbumTrackModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void AppleMusicAlbumTrackModel::setTracks(QList<AppleMusicTrackItem> tracks)
{
    beginResetModel();
    m_tracks = std::move(tracks);
    endResetModel();
}

void AppleMusicAlbumTrackModel::setProvider(MusicProvider *provider)
{
    if (m_provider == provider)
        return;
    if (m_provider)
        disconnect(m_provider, nullptr, this, nullptr);
    m_provider = provider;
    if (m_provider) {
        // Only the playing mark depends on the provider: repaint, never rebuild.
        connect(m_provider, &MusicProvider::changed, this, [this] {
            if (!m_tracks.isEmpty())
                Q_EMIT dataChanged(index(0), index(int(m_tracks.size()) - 1), {playingRole});
        });
    }
}

QString AppleMusicAlbumTrackModel::rowArtist(const AppleMusicTrackItem &track)
{
    return track.artistName.trimmed().isEmpty() ? track.subtitle : track.artistName;
}

bool AppleMusicAlbumTrackModel::isPlaying(int row) const
{
    if (!m_provider || row < 0 || row >= m_tracks.size())
        return false;
    const AppleMusicTrackItem &track = m_tracks[row];
    return AppleMusicDetailRules::_isTrackPlaying(AppleMusicDetailRules::CurrentTrack::of(*m_provider), rowArtist(track), track.title);
}

int AppleMusicAlbumTrackModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_tracks.size()); }

QVariant AppleMusicAlbumTrackModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_tracks.size())
        return {};
    const AppleMusicTrackItem &track = m_tracks[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return track.title;
    case artistRole:
        return rowArtist(track).trimmed();
    case durationRole:
        return track.durationText.isEmpty() ? QStringLiteral("--:--") : track.durationText;
    case playingRole:
        return isPlaying(index.row());
    default:
        return {};
    }
}

QSize AppleMusicIndexRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return QSize(option.rect.width(), kRowHeight);
}

QRect AppleMusicIndexRowDelegate::moreRect(const QRect &row)
{
    return QRect(row.right() - 40, row.top() + (row.height() - 36) / 2, 36, 36);
}

void AppleMusicIndexRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect row = option.rect;
    const bool rtl = option.direction == Qt::RightToLeft;
    if (option.state & (QStyle::State_MouseOver | QStyle::State_HasFocus))
        painter->fillRect(row, QColor(255, 255, 255, 0x12));
    const bool playing = index.data(AppleMusicAlbumTrackModel::playingRole).toBool();
    const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;

    auto mirrored = [&](QRect r) { return rtl ? QRect(row.left() + row.right() - r.right(), r.top(), r.width(), r.height()) : r; };

    const QRect lead = mirrored(QRect(row.left() + 4, row.top(), 28, row.height()));
    QFont font = option.font;
    if (playing) {
        const QRect eq(lead.center().x() - 8, lead.center().y() - 8, 16, 16);
        const QPixmap mark = AppAssets::pixmap(kEqAsset, QSize(16, 16), dpr, kAccent);
        if (!mark.isNull())
            painter->drawPixmap(eq, mark);
        else
            painter->fillRect(eq.adjusted(3, 3, -3, -3), kAccent);
    } else {
        font.setPixelSize(16);
        painter->setFont(font);
        painter->setPen(kSecondary);
        painter->drawText(lead, Qt::AlignCenter, QString::number(index.row() + 1));
    }

    const QRect more = mirrored(moreRect(row));
    const QPixmap moreIcon = AppAssets::pixmap(QStringLiteral("assets/images/applemusic/more.svg"), QSize(18, 18), dpr, kSecondary);
    painter->drawPixmap(more.center() - QPoint(9, 9), moreIcon);

    font.setPixelSize(14);
    font.setWeight(QFont::Normal);
    const QString duration = index.data(AppleMusicAlbumTrackModel::durationRole).toString();
    const int durationWidth = QFontMetrics(font).horizontalAdvance(duration) + 8;
    const QRect durationRect = mirrored(QRect(moreRect(row).left() - durationWidth, row.top(), durationWidth, row.height()));
    painter->setFont(font);
    painter->setPen(kSecondary);
    painter->drawText(durationRect, Qt::AlignVCenter | (rtl ? Qt::AlignLeft : Qt::AlignRight), duration);

    const int textLeft = row.left() + 4 + 28 + 12;
    const int textRight = moreRect(row).left() - durationWidth - 8;
    const QString artist = index.data(AppleMusicAlbumTrackModel::artistRole).toString();
    QFont titleFont = option.font;
    titleFont.setPixelSize(16);
    titleFont.setWeight(QFont::Medium);
    const int titleHeight = QFontMetrics(titleFont).height();
    const int artistHeight = artist.isEmpty() ? 0 : QFontMetrics(font).height() + 2;
    const int top = row.top() + (row.height() - titleHeight - artistHeight) / 2;
    const QRect titleRect = mirrored(QRect(textLeft, top, qMax(0, textRight - textLeft), titleHeight));
    painter->setFont(titleFont);
    painter->setPen(playing ? kAccent : QColor(Qt::white));
    const Qt::Alignment align = Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft);
    painter->drawText(titleRect, align, QFontMetrics(titleFont).elidedText(index.data().toString(), Qt::ElideRight, titleRect.width()));
    if (!artist.isEmpty()) {
        const QRect artistRect = mirrored(QRect(textLeft, top + titleHeight + 2, qMax(0, textRight - textLeft), artistHeight - 2));
        painter->setFont(font);
        painter->setPen(kSecondary);
        painter->drawText(artistRect, align, QFontMetrics(font).elidedText(artist, Qt::ElideRight, artistRect.width()));
    }
    painter->restore();
}

// Page

void AppleMusicAlbumDetailPage::open(QWidget *context, const AppleMusicItem &album)
{
    AppNavigator::push(context, [album] { return new AppleMusicAlbumDetailPage(album); });
}

AppleMusicAlbumDetailPage::AppleMusicAlbumDetailPage(AppleMusicItem album, QWidget *parent)
    : QWidget(parent)
    , m_album(std::move(album))
    , m_service(std::make_unique<AppleMusicService>())
    , m_playbackLoginGuard(AppleMusicPlaybackLoginGuard::forDevice())
{
    setObjectName(QStringLiteral("appleMusicAlbumDetailPage"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("AppleMusicAlbumDetailPage { background: black; }"));
    setFocusPolicy(Qt::StrongFocus);
    buildUi();
    runDetached(_syncCoverBackground(m_album.artworkUrl), kTag + QStringLiteral("tint"));
    runDetached(_loadTracks(), kTag + QStringLiteral("load"));
}

AppleMusicAlbumDetailPage::~AppleMusicAlbumDetailPage() = default;

const QList<AppleMusicTrackItem> &AppleMusicAlbumDetailPage::tracks() const { return m_model->tracks(); }

bool AppleMusicAlbumDetailPage::showsShuffle() const { return findChild<QToolButton *>(QStringLiteral("apple-album-shuffle")) != nullptr; }

void AppleMusicAlbumDetailPage::buildUi()
{
    m_background = new MusicBlurGradientBackground(this);
    m_background->setBlurSigma(0);
    m_background->setColors(m_baseColor, m_gradientColors);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(_buildTopBar());

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("apple-album-scroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"
                                           "QScrollBar:vertical { background: transparent; width: 6px; margin: 0; }"
                                           "QScrollBar::handle:vertical { background: #40FFFFFF; border-radius: 3px; min-height: 32px; }"
                                           "QScrollBar::add-line, QScrollBar::sub-line, QScrollBar::add-page, QScrollBar::sub-page { background: none; height: 0; }"));
    m_scroll->viewport()->setAutoFillBackground(false);
    outer->addWidget(m_scroll, 1);

    auto *holder = new QWidget;
    holder->setAutoFillBackground(false);
    auto *centre = new QHBoxLayout(holder);
    centre->setContentsMargins(18, 0, 18, kBottomClearance);
    m_column = new QWidget(holder);
    m_column->setMaximumWidth(kColumnMaxWidth);
    centre->addWidget(m_column);
    auto *column = new QVBoxLayout(m_column);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(_buildHeader());
    column->addSpacing(16);

    auto *states = new QWidget(m_column);
    m_states = new QStackedLayout(states);
    auto *loading = textLabel(QStringLiteral("…"), 28, QFont::Bold, kSpinner, states);
    loading->setObjectName(QStringLiteral("apple-album-loading"));
    loading->setAlignment(Qt::AlignCenter);
    loading->setMinimumHeight(120);
    m_states->addWidget(loading);
    m_states->addWidget(_buildErrorView());
    auto *empty = textLabel(localizedUiText(this, QStringLiteral("专辑暂无曲目")), 14, QFont::Normal, QColor(255, 255, 255, 178), states);
    empty->setObjectName(QStringLiteral("apple-album-empty"));
    empty->setAlignment(Qt::AlignCenter);
    empty->setMinimumHeight(120);
    m_states->addWidget(empty);

    m_model = new AppleMusicAlbumTrackModel(this);
    m_list = new QListView(states);
    m_list->setObjectName(QStringLiteral("apple-album-tracks"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(new AppleMusicIndexRowDelegate(m_list));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setUniformItemSizes(true);
    m_list->setMouseTracking(true);
    m_list->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    m_list->viewport()->setAutoFillBackground(false);
    m_list->viewport()->installEventFilter(this);
    m_list->installEventFilter(this);
    m_states->addWidget(m_list);
    column->addWidget(states);
    column->addStretch(1);
    m_scroll->setWidget(holder);

    m_pull = new PullToRefresh(m_scroll);
    connect(m_pull, &PullToRefresh::refreshRequested, this, &AppleMusicAlbumDetailPage::refresh);

    m_miniPlayer = FloatingMiniPlayer::create(this);
    renderState();
}

QWidget *AppleMusicAlbumDetailPage::_buildTopBar()
{
    auto *bar = new QWidget(this);
    bar->setFixedHeight(52);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(6, 0, 6, 0);
    QToolButton *back = iconButton(kBackAsset, 20, QStringLiteral("apple-album-back"), bar);
    if (QGuiApplication::layoutDirection() == Qt::RightToLeft)
        back->setIcon(QIcon(back->icon().pixmap(QSize(20, 20)).transformed(QTransform().scale(-1, 1))));
    back->setAccessibleName(localizedUiText(this, QStringLiteral("返回")));
    connect(back, &QToolButton::clicked, this, [this] {
        if (Navigator *navigator = Navigator::of(this))
            navigator->maybePop();
    });
    row->addWidget(back);
    row->addStretch(1);
    QToolButton *more = iconButton(QStringLiteral("assets/images/applemusic/more.svg"), 20, QStringLiteral("apple-album-more"), bar);
    more->setAccessibleName(localizedUiText(this, QStringLiteral("更多")));
    connect(more, &QToolButton::clicked, this, [this] { runDetached(_showAlbumActionSheet(), kTag + QStringLiteral("album sheet")); });
    row->addWidget(more);
    return bar;
}

QWidget *AppleMusicAlbumDetailPage::_buildHeader()
{
    auto *header = new QWidget(m_column);
    auto *column = new QVBoxLayout(header);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(0);
    m_coverLabel = new QLabel(header);
    m_coverLabel->setObjectName(QStringLiteral("apple-album-cover"));
    m_coverLabel->setAlignment(Qt::AlignCenter);
    column->addWidget(m_coverLabel, 0, Qt::AlignHCenter);
    column->addSpacing(18);

    auto *title = textLabel(m_album.title, 24, QFont::Bold, Qt::white, header);
    title->setObjectName(QStringLiteral("apple-album-title"));
    m_titleLabel = title;
    title->setMinimumWidth(0);
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    column->addWidget(title);
    column->addSpacing(6);

    const QString artist = m_album.subtitle.trimmed();
    auto *link = new QPushButton(artist.isEmpty() ? localizedUiText(this, QStringLiteral("未知艺人")) : artist, header);
    link->setObjectName(QStringLiteral("apple-album-artist"));
    link->setFlat(true);
    link->setCursor(Qt::PointingHandCursor);
    QFont font = link->font();
    font.setPixelSize(16);
    font.setWeight(QFont::Medium);
    link->setFont(font);
    link->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: none; text-align: left; padding: 0; }"
                                       "QPushButton:hover { text-decoration: underline; }")
                            .arg(kAccent.name()));
    connect(link, &QPushButton::clicked, this, &AppleMusicAlbumDetailPage::_openArtistDetailFromAlbum);
    column->addWidget(link, 0, Qt::AlignLeading);
    column->addSpacing(16);
    column->addWidget(_buildActionRow());
    return header;
}

QWidget *AppleMusicAlbumDetailPage::_buildActionRow()
{
    auto *actions = new QWidget(m_column);
    auto *row = new QHBoxLayout(actions);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    auto *playAll = new QPushButton(localizedUiText(this, QStringLiteral("播放全部")), actions);
    playAll->setObjectName(QStringLiteral("apple-album-play-all"));
    playAll->setFixedSize(122, 44);
    playAll->setCursor(Qt::PointingHandCursor);
    playAll->setIconSize(QSize(17, 17));
    playAll->setIcon(AppAssets::pixmap(kPlayAsset, QSize(17, 17), devicePixelRatioF(), Qt::white));
    QFont font = playAll->font();
    font.setPixelSize(16);
    font.setWeight(QFont::Medium);
    playAll->setFont(font);
    playAll->setStyleSheet(QStringLiteral("QPushButton { color: white; background: %1; border: none; border-radius: 22px; }"
                                          "QPushButton:hover { background: %2; }")
                               .arg(kAccent.name(), kAccent.lighter(115).name()));
    connect(playAll, &QPushButton::clicked, this, [this] { runDetached(_playAllTracks(), kTag + QStringLiteral("play all")); });
    row->addWidget(playAll);
    if (Service::instance().supportsContainerPlaylistProtocol()) {
        QToolButton *shuffle = iconButton(kShuffleAsset, 28, QStringLiteral("apple-album-shuffle"), actions);
        shuffle->setAccessibleName(localizedUiText(this, QStringLiteral("随机播放")));
        connect(shuffle, &QToolButton::clicked, this, [this] { runDetached(_shufflePlayTracks(), kTag + QStringLiteral("shuffle")); });
        row->addWidget(shuffle);
    }
    row->addStretch(1);
    QToolButton *add = iconButton(kAddAsset, 28, QStringLiteral("apple-album-add"), actions);
    add->setAccessibleName(localizedUiText(this, QStringLiteral("添加到资料库")));
    connect(add, &QToolButton::clicked, this, [this] { runDetached(_addAlbumToLibrary(), kTag + QStringLiteral("add to library")); });
    row->addWidget(add);
    return actions;
}

QWidget *AppleMusicAlbumDetailPage::_buildErrorView()
{
    auto *view = new QWidget(m_column);
    view->setObjectName(QStringLiteral("apple-album-error"));
    auto *column = new QVBoxLayout(view);
    column->setContentsMargins(0, 24, 0, 24);
    m_errorLabel = textLabel(QString(), 14, QFont::Normal, QColor(255, 255, 255, 204), view);
    m_errorLabel->setObjectName(QStringLiteral("apple-album-error-text"));
    m_errorLabel->setAlignment(Qt::AlignCenter);
    m_errorLabel->setWordWrap(true);
    column->addWidget(m_errorLabel);
    auto *retry = new QPushButton(localizedUiText(this, QStringLiteral("重试")), view);
    retry->setObjectName(QStringLiteral("apple-album-retry"));
    retry->setFlat(true);
    retry->setCursor(Qt::PointingHandCursor);
    retry->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: none; padding: 8px 16px; }").arg(kAccent.name()));
    connect(retry, &QPushButton::clicked, this, &AppleMusicAlbumDetailPage::refresh);
    column->addWidget(retry, 0, Qt::AlignHCenter);
    return view;
}

void AppleMusicAlbumDetailPage::renderState()
{
    const bool hasTracks = !m_model->tracks().isEmpty();
    if (hasTracks) {
        m_list->setFixedHeight(int(m_model->tracks().size()) * AppleMusicIndexRowDelegate::kRowHeight);
        m_states->setCurrentWidget(m_list);
    } else if (m_loading) {
        m_states->setCurrentIndex(0);
    } else if (!m_errorText.isEmpty()) {
        m_errorLabel->setText(localizedUiText(this, m_errorText));
        m_states->setCurrentIndex(1);
    } else {
        m_states->setCurrentIndex(2);
    }
    if (m_pull)
        m_pull->setRefreshing(m_loading && hasTracks);
}

void AppleMusicAlbumDetailPage::layoutColumn()
{
    m_background->setGeometry(rect());
    m_background->lower();
    const int side = AppleMusicDetailRules::coverSide(qMin(width(), kColumnMaxWidth));
    const qreal dpr = devicePixelRatioF();
    m_coverLabel->setFixedSize(side, side);
    m_coverLabel->setPixmap(m_cover.isNull() ? fallbackCover(side, dpr) : roundedCover(m_cover, side, dpr));
    // One line, cut with an ellipsis; the full title stays available as the tooltip.
    const int titleWidth = qMax(0, m_column->width());
    m_titleLabel->setText(m_titleLabel->fontMetrics().elidedText(m_album.title, Qt::ElideRight, titleWidth));
    m_titleLabel->setToolTip(m_album.title);
    if (m_miniPlayer)
        FloatingMiniPlayer::place(m_miniPlayer, this);
}

void AppleMusicAlbumDetailPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutColumn();
}

void AppleMusicAlbumDetailPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The provider lives above the page's route; it is reachable once the page is in the tree.
    m_model->setProvider(AppScope::find<MusicProvider>(this));
    layoutColumn();
}

void AppleMusicAlbumDetailPage::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F5) {
        refresh();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        if (Navigator *navigator = Navigator::of(this))
            navigator->maybePop();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool AppleMusicAlbumDetailPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_list->viewport() && event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        const QModelIndex index = m_list->indexAt(mouse->position().toPoint());
        if (index.isValid() && mouse->button() == Qt::LeftButton) {
            QRect more = AppleMusicIndexRowDelegate::moreRect(m_list->visualRect(index));
            if (m_list->layoutDirection() == Qt::RightToLeft) {
                const QRect row = m_list->visualRect(index);
                more.moveLeft(row.left() + row.right() - more.right());
            }
            if (more.contains(mouse->position().toPoint()))
                runDetached(_showTrackActionSheet(index.row()), kTag + QStringLiteral("track sheet"));
            else
                runDetached(_playTrackAtIndex(index.row()), kTag + QStringLiteral("play row"));
            return true;
        }
        if (index.isValid() && mouse->button() == Qt::RightButton) {
            runDetached(_showTrackActionSheet(index.row()), kTag + QStringLiteral("track sheet"));
            return true;
        }
    }
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && m_list->currentIndex().isValid()) {
            runDetached(_playTrackAtIndex(m_list->currentIndex().row()), kTag + QStringLiteral("play row"));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void AppleMusicAlbumDetailPage::refresh() { runDetached(_loadTracks(), kTag + QStringLiteral("load")); }

QCoro::Task<> AppleMusicAlbumDetailPage::_loadTracks()
{
    if (m_loading)
        co_return;
    const QString id = m_album.id.trimmed();
    if (id.isEmpty()) {
        m_errorText = QStringLiteral("专辑ID为空，无法加载曲目");
        m_model->setTracks({});
        renderState();
        Q_EMIT loadFinished();
        co_return;
    }
    QPointer<AppleMusicAlbumDetailPage> self(this);
    m_loading = true;
    m_errorText.clear();
    renderState();
    QList<AppleMusicTrackItem> tracks;
    QString failure;
    bool failed = false;
    try {
        auto read = m_service->getAlbumTracks(id);
        tracks = co_await std::move(read);
    } catch (const std::exception &error) {
        failed = true;
        failure = ::errorText(error);
    }
    if (!self)
        co_return;
    if (failed) {
        LogUtils::w(kTag + QStringLiteral("load failed: ") + failure);
        m_model->setTracks({});
        m_errorText = QStringLiteral("专辑曲目加载失败: ") + failure;
    } else {
        m_model->setTracks(std::move(tracks));
        m_errorText.clear();
    }
    m_loading = false;
    renderState();
    Q_EMIT loadFinished();
}

QCoro::Task<> AppleMusicAlbumDetailPage::_syncCoverBackground(QString artworkUrl)
{
    const QString url = artworkUrl.trimmed();
    if (!url.isEmpty() && url == m_coverKey)
        co_return;
    QPointer<AppleMusicAlbumDetailPage> self(this);
    m_coverKey = url;
    const quint64 generation = ++m_paletteGeneration;
    if (url.isEmpty()) {
        m_cover = QImage();
        m_baseColor = kDefaultBase;
        m_gradientColors = {kDefaultBase, kDefaultBottom};
        m_background->setColors(m_baseColor, m_gradientColors);
        layoutColumn();
        Q_EMIT tintChanged();
        co_return;
    }
    // The cover itself shows as soon as it loads, whatever the palette makes of it.
    CoverImageCache::instance().request(CoverImageCache::Source::network, url, QSize(520, 520), this, [self, url](const QImage &image) {
        if (!self || image.isNull() || self->m_coverKey != url)
            return;
        self->m_cover = image;
        self->layoutColumn();
    });
    auto extract = CoverPaletteExtractor::extractGradientColors(CoverImageSource::fromNetwork(url), url);
    const std::optional<QList<QRgb>> answer = co_await std::move(extract);
    if (!self || generation != self->m_paletteGeneration)
        co_return;
    QList<QRgb> gradient{kDefaultBase, kDefaultBottom};
    if (answer && answer->size() >= 2)
        gradient = {answer->at(0), answer->at(1)};
    const QRgb base = gradient.first();
    QList<QColor> current, candidate;
    for (QRgb c : m_gradientColors)
        current.append(QColor::fromRgba(c));
    for (QRgb c : gradient)
        candidate.append(QColor::fromRgba(c));
    if (base == m_baseColor && AppleMusicDetailRules::_isSameGradientColors(current, candidate))
        co_return;
    m_baseColor = base;
    m_gradientColors = gradient;
    m_background->setColors(m_baseColor, m_gradientColors);
    Q_EMIT tintChanged();
}

static AppleMusicPlaylistOptions albumOptions(const AppleMusicItem &album, qint64 songMode = 0)
{
    AppleMusicPlaylistOptions options;
    options.containerId = album.id;
    options.fallbackTargetUrl = album.url;
    options.songMode = songMode;
    return options;
}

QCoro::Task<> AppleMusicAlbumDetailPage::_playTrackAtIndex(int index)
{
    if (m_playbackBusy) {
        ToastUtils::show(this, QStringLiteral("Apple Music 正在处理播放，请稍候"));
        co_return;
    }
    if (m_model->tracks().isEmpty()) {
        _showPlaybackSnackBar(false, QStringLiteral("当前专辑暂无可播放曲目"));
        co_return;
    }
    QPointer<AppleMusicAlbumDetailPage> self(this);
    m_playbackBusy = true;
    const QList<AppleMusicTrackItem> tracks = m_model->tracks();
    const AppleMusicPlaylistOptions options = albumOptions(m_album);
    std::optional<AppleMusicDeviceLoginStatus> status;
    try {
        auto play = [self, tracks, index, options]() -> QCoro::Task<> {
            if (!self)
                co_return;
            auto send = Service::instance().playPlaylistFromTracks(tracks, QStringLiteral("album"), qint64(index), options);
            co_await std::move(send);
        };
        auto guarded = m_playbackLoginGuard.runIfLoggedIn(play);
        status = co_await std::move(guarded);
    } catch (...) {
        // A failing check or send must not end the program: it is logged as an uncaught error
        // would be, and the user is told the sign-in could not be checked.
        DiagnosticLogService::instance().reportUncaughtError(kTag + QStringLiteral("play row"), std::current_exception());
    }
    if (!self)
        co_return;
    m_playbackBusy = false;
    _showAppleMusicLoginStatus(status.value_or(AppleMusicDeviceLoginStatus::unknown));
}

QCoro::Task<> AppleMusicAlbumDetailPage::_playAllTracks()
{
    if (m_model->tracks().isEmpty()) {
        _showPlaybackSnackBar(false, QStringLiteral("当前专辑暂无可播放曲目"));
        co_return;
    }
    auto send = Service::instance().playPlaylistFromTracks(m_model->tracks(), QStringLiteral("album"), qint64(0), albumOptions(m_album));
    co_await std::move(send);
}

QCoro::Task<> AppleMusicAlbumDetailPage::_shufflePlayTracks()
{
    if (m_model->tracks().isEmpty())
        co_return;
    auto send = Service::instance().playPlaylistFromTracks(m_model->tracks(), QStringLiteral("album"), std::nullopt, albumOptions(m_album, 1));
    co_await std::move(send);
}

QCoro::Task<> AppleMusicAlbumDetailPage::_addAlbumToLibrary()
{
    const QString id = m_album.id.trimmed();
    if (id.isEmpty()) {
        _showPlaybackSnackBar(false, QStringLiteral("专辑ID为空，无法添加到资料库"));
        co_return;
    }
    QPointer<AppleMusicAlbumDetailPage> self(this);
    bool added = false;
    try {
        auto login = Service::instance().login();
        co_await std::move(login);
        if (!self)
            co_return;
        auto write = m_service->addAlbumToLibrary(id);
        added = co_await std::move(write);
    } catch (...) {
        // A write refused before sending (no token) is logged and reported as a failure.
        DiagnosticLogService::instance().reportUncaughtError(kTag + QStringLiteral("add to library"), std::current_exception());
    }
    if (!self)
        co_return;
    _showPlaybackSnackBar(added, added ? QStringLiteral("已添加到资料库") : QStringLiteral("添加到资料库失败"));
}

std::optional<AppleMusicItem> AppleMusicAlbumDetailPage::_artistItemFromAlbum() const
{
    const QString name = m_album.subtitle.trimmed();
    if (name.isEmpty())
        return std::nullopt;
    AppleMusicItem artist;
    artist.id = AppleMusicSongLinks::syntheticArtistId(name, m_album.id);
    artist.type = QStringLiteral("artists");
    artist.title = name;
    artist.subtitle = QStringLiteral("艺人");
    artist.artworkUrl = m_album.artworkUrl;
    artist.url = m_album.url;
    artist.typeLabel = QStringLiteral("艺人");
    artist.playabilityKnown = false;
    artist.hasPlayParameters = false;
    artist.isPlayable = true;
    return artist;
}

void AppleMusicAlbumDetailPage::_openArtistDetailFromAlbum()
{
    const std::optional<AppleMusicItem> artist = _artistItemFromAlbum();
    if (!artist) {
        _showPlaybackSnackBar(true, QStringLiteral("暂无艺人信息"));
        return;
    }
    // The artist page is still the shared placeholder; it receives the name-resolved artist.
    const QString title = artist->title;
    AppNavigator::push(this, [title] { return new PlaceholderPage(QStringLiteral("appleMusicArtistDetailPage"), title); });
}

void AppleMusicAlbumDetailPage::_showPlaybackSnackBar(bool success, const QString &text)
{
    if (m_snackBar)
        static_cast<SnackBar *>(m_snackBar.data())->dismiss();
    SnackBar *bar = SnackBar::show(this, localizedUiText(this, text));
    if (bar)
        bar->setProperty("background", success ? kSuccessSnack : kFailureSnack);
    m_snackBar = bar;
}

void AppleMusicAlbumDetailPage::_showAppleMusicLoginStatus(AppleMusicDeviceLoginStatus status)
{
    const S &s = S::of(this);
    switch (status) {
    case AppleMusicDeviceLoginStatus::loggedIn: return;
    case AppleMusicDeviceLoginStatus::loggedOut: ToastUtils::show(this, s.appleMusicLoginRequired()); return;
    case AppleMusicDeviceLoginStatus::timeout: ToastUtils::show(this, s.appleMusicLoginCheckTimeout()); return;
    case AppleMusicDeviceLoginStatus::unknown: ToastUtils::show(this, s.appleMusicLoginCheckFailed()); return;
    }
}

// Song actions

namespace {

QString trackSubtitle(const AppleMusicTrackItem &track)
{
    const QString artist = track.artistName.trimmed();
    return artist.isEmpty() ? track.subtitle.trimmed() : artist;
}

} // namespace

QCoro::Task<> AppleMusicAlbumDetailPage::_showAlbumActionSheet()
{
    QPointer<AppleMusicAlbumDetailPage> self(this);
    const QString subtitle = m_album.subtitle.trimmed().isEmpty() ? QStringLiteral("专辑") : m_album.subtitle.trimmed();
    using Option = AppleMusicSongActionSheetOption;
    auto later = [self](auto make) {
        return [self, make] {
            if (self)
                runDetached(make(self.data()), kTag + QStringLiteral("album action"));
        };
    };
    QList<Option> options{
        Option::addToLibrary(later([](AppleMusicAlbumDetailPage *page) { return page->_addAlbumToLibrary(); })),
        Option::addToMyPlaylist(later([subtitle](AppleMusicAlbumDetailPage *page) {
            QStringList ids;
            for (const AppleMusicTrackItem &track : page->tracks())
                ids.append(track.resolvedSongId());
            return page->_addSongIdsToMyPlaylist(page->m_album.artworkUrl, ids, subtitle, page->m_album.title);
        })),
        Option::addToCurrentPlaylist(later([](AppleMusicAlbumDetailPage *page) { return page->_addAllTracksToCurrentPlaylist(); })),
    };
    auto sheet = showAppleMusicSongActionSheet(this, m_album.title, subtitle, m_album.artworkUrl, options);
    co_await std::move(sheet);
}

QCoro::Task<> AppleMusicAlbumDetailPage::_showTrackActionSheet(int index)
{
    if (index < 0 || index >= m_model->tracks().size())
        co_return;
    QPointer<AppleMusicAlbumDetailPage> self(this);
    const AppleMusicTrackItem track = m_model->tracks()[index];
    const QString subtitle = trackSubtitle(track);
    using Option = AppleMusicSongActionSheetOption;
    auto later = [self](auto make) {
        return [self, make] {
            if (self)
                runDetached(make(self.data()), kTag + QStringLiteral("track action"));
        };
    };
    QList<Option> options{
        Option::addToLibrary(later([track](AppleMusicAlbumDetailPage *page) { return page->_addTrackToLibrary(track); })),
        Option::addToMyPlaylist(later([track, subtitle](AppleMusicAlbumDetailPage *page) {
            return page->_addSongIdsToMyPlaylist(track.artworkUrl, {track.resolvedSongId()}, subtitle, track.title);
        })),
        Option::addToCurrentPlaylist(later([track](AppleMusicAlbumDetailPage *page) { return page->_addTrackToCurrentPlaylist(track); })),
    };
    auto sheet = showAppleMusicSongActionSheet(this, track.title, subtitle, track.artworkUrl, options);
    co_await std::move(sheet);
}

QCoro::Task<> AppleMusicAlbumDetailPage::_addTrackToLibrary(AppleMusicTrackItem track)
{
    const QString id = track.resolvedSongId().trimmed();
    if (id.isEmpty()) {
        _showPlaybackSnackBar(false, QStringLiteral("当前内容暂无可添加曲目"));
        co_return;
    }
    QPointer<AppleMusicAlbumDetailPage> self(this);
    bool added = false;
    try {
        auto login = Service::instance().login();
        co_await std::move(login);
        if (!self)
            co_return;
        auto write = m_service->addSongToLibrary(id);
        added = co_await std::move(write);
    } catch (...) {
        DiagnosticLogService::instance().reportUncaughtError(kTag + QStringLiteral("add song to library"), std::current_exception());
    }
    if (!self)
        co_return;
    _showPlaybackSnackBar(added, added ? QStringLiteral("已添加到资料库") : QStringLiteral("添加到资料库失败"));
}

QCoro::Task<> AppleMusicAlbumDetailPage::_addSongIdsToMyPlaylist(QString artworkUrl, QStringList songIds, QString subtitle, QString title)
{
    QStringList ids;
    for (const QString &id : songIds) {
        const QString trimmed = id.trimmed();
        if (!trimmed.isEmpty() && !ids.contains(trimmed))
            ids.append(trimmed);
    }
    if (ids.isEmpty()) {
        _showPlaybackSnackBar(false, QStringLiteral("当前内容暂无可添加曲目"));
        co_return;
    }
    QPointer<AppleMusicAlbumDetailPage> self(this);
    bool added = false;
    try {
        auto login = Service::instance().login();
        co_await std::move(login);
        if (!self)
            co_return;
        auto pick = showAppleMusicPlaylistPickerSheet(this, m_service.get(), title, subtitle, artworkUrl);
        const std::optional<AppleMusicItem> playlist = co_await std::move(pick);
        if (!self || !playlist)
            co_return;
        auto write = m_service->addSongsToLibraryPlaylist(playlist->id, ids);
        added = co_await std::move(write);
    } catch (...) {
        DiagnosticLogService::instance().reportUncaughtError(kTag + QStringLiteral("add to my playlist"), std::current_exception());
    }
    if (!self)
        co_return;
    _showPlaybackSnackBar(added, added ? QStringLiteral("已添加到我的歌单") : QStringLiteral("添加到我的歌单失败"));
}

QCoro::Task<> AppleMusicAlbumDetailPage::_addTrackToCurrentPlaylist(AppleMusicTrackItem track)
{
    QPointer<AppleMusicAlbumDetailPage> self(this);
    Service::Answer answer;
    try {
        auto login = Service::instance().login();
        co_await std::move(login);
        auto send = Service::instance().addToCurrentPlaylistFromTrack(track, m_album.url);
        answer = co_await std::move(send);
    } catch (...) {
        DiagnosticLogService::instance().reportUncaughtError(kTag + QStringLiteral("add to current playlist"), std::current_exception());
    }
    if (!self)
        co_return;
    const bool ok = Service::isSuccess(answer);
    _showPlaybackSnackBar(ok, Service::messageOf(answer, ok ? QStringLiteral("已添加到当前播放列表") : QStringLiteral("添加到当前播放列表失败")));
}

QCoro::Task<> AppleMusicAlbumDetailPage::_addAllTracksToCurrentPlaylist()
{
    if (m_model->tracks().isEmpty()) {
        _showPlaybackSnackBar(false, QStringLiteral("当前专辑暂无可添加曲目"));
        co_return;
    }
    QPointer<AppleMusicAlbumDetailPage> self(this);
    const QList<AppleMusicTrackItem> tracks = m_model->tracks();
    const AppleMusicItem album = m_album;
    Service::Answer answer;
    try {
        auto login = Service::instance().login();
        co_await std::move(login);
        auto send = Service::instance().addToCurrentPlaylistFromTracks(tracks, album.id, album.url, QStringLiteral("album"));
        answer = co_await std::move(send);
    } catch (...) {
        DiagnosticLogService::instance().reportUncaughtError(kTag + QStringLiteral("add album to current playlist"), std::current_exception());
    }
    if (!self)
        co_return;
    const bool ok = Service::isSuccess(answer);
    _showPlaybackSnackBar(ok, Service::messageOf(answer, ok ? QStringLiteral("已添加到当前播放列表") : QStringLiteral("添加到当前播放列表失败")));
}
