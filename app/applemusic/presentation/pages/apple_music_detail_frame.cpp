/*
 * Builds the shared detail page: a tinted background, a pinned top bar, a header with cover, title
 * and action row, and a state block around the content a subclass supplies. A subclass calls
 * buildFrame once, then brackets its loads with _beginLoad and _endLoad; both end in renderState,
 * which picks content, spinner, error or empty text. Artwork follows a separate path, where
 * _syncCoverBackground updates cover and tint. The long-running actions are coroutines that may
 * outlast the page, so they hold it through a QPointer or report through a callback that does. The
 * track list page at the end fills the content with one list of tracks.
 */
#include "applemusic/presentation/pages/apple_music_detail_frame.h"
#include "applemusic/presentation/pages/apple_music_track_list_model.h"
#include "applemusic/presentation/pages/apple_music_track_list_page.h"
#include "applemusic/presentation/widgets/apple_music_marked_track_model.h"
#include "applemusic/presentation/widgets/apple_music_rows.h"
#include "kit/theme/pixel_font.h"
#include "kit/widgets/common/content_column.h"
#include "kit/widgets/music/track_row_painter.h"

#include "applemusic/data/models/apple_music_item.h"
#include "applemusic/data/models/apple_music_track.h"
#include "applemusic/data/services/apple_music_service.h"
#include "applemusic/presentation/pages/apple_music_detail_routes.h"
#include "applemusic/presentation/pages/apple_music_item_routes.h"
#include "applemusic/presentation/widgets/apple_music_detail_rules.h"
#include "applemusic/presentation/widgets/apple_music_song_action_sheet.h"
#include "applemusic/presentation/widgets/apple_music_song_links.h"
#include "applemusic/presentation/widgets/apple_music_spinner.h"
#include "applemusic/presentation/widgets/apple_music_style.h"
#include "core/services/diagnostic_log_service.h"
#include "core/utils/log_utils.h"
#include "core/utils/task_utils.h"
#include "generated/l10n/app_localizations.h"
#include "kit/navigation/app_navigator.h"
#include "kit/navigation/app_scope.h"
#include "kit/widgets/common/app_assets.h"
#include "kit/widgets/common/cover_image_cache.h"
#include "kit/widgets/common/pull_to_refresh.h"
#include "kit/widgets/common/toast_utils.h"
#include "kit/widgets/common/ui_text.h"
#include "kit/widgets/player/music_blur_gradient_background.h"
#include "providers/music_provider.h"
#include "providers/playback/cover_palette_extractor.h"
#include "kit/theme/text_colour.h"

#include <QtGui/QGuiApplication>
#include <algorithm>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStyleOptionButton>
#include <QtWidgets/QStylePainter>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace {

const QString kFrameTag = QStringLiteral("[AppleMusicDetail] ");
constexpr int kColumnMaxWidth = ContentColumn::kMaxWidth;
constexpr int kBottomClearance = 96;
constexpr int kSideMargin = 18;
constexpr int kTopBarHeight = 52;

// The black page: the top bar above the scroll over the whole width, the column padded by the side
// margins within the content's width.
StreamingDetailPage::Look pageLook()
{
    // The side margins lie inside the column, so its maximum is the content width plus 2 * 18 = 36
    // px. The scroll area starts at 52 px, the same constant that fixes the height of the top bar,
    // so the two have to change together.
    StreamingDetailPage::Look look;
    look.background = Qt::black;
    look.columnMaxWidth = kColumnMaxWidth + 2 * kSideMargin;
    look.scrollStyleSheet = QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }")
                            + AppleMusicStyle::scrollBarSheet();
    look.logTag = QStringLiteral("[AppleMusicDetail]");
    look.barSpansPage = true;
    look.scrollTop = kTopBarHeight;
    return look;
}

const QString kBackAsset = QStringLiteral("assets/images/applemusic/back.svg");
const QString kMoreAsset = QStringLiteral("assets/images/applemusic/more.svg");
const QString kPlayAsset = QStringLiteral("assets/images/applemusic/play.svg");
const QString kShuffleAsset = QStringLiteral("assets/images/applemusic/shuffle.svg");
const QString kAddAsset = QStringLiteral("assets/images/applemusic/add.svg");

} // namespace

QLabel *AppleMusicDetailFrame::textLabel(const QString &text, int px, int weight, const QColor &color, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // Plain text, so that a title holding angle brackets or ampersands is shown as written and not
    // read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    setPixelFont(label, px, QFont::Weight(weight));
    setTextColour(label, color);
    return label;
}

namespace {

// The Play All pill. Its style sheet paints the pill; the glyph and the label are drawn here as one
// group in its middle, the glyph first in reading order. The style would set a right-to-left
// label against the pill's far end, away from its glyph and under the pill's rounded edge.
class PlayAllButton : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    // The style first draws the pill from an option stripped of text and icon, which keeps its
    // background and its hover and disabled looks. The group is then placed by hand over it.
    void paintEvent(QPaintEvent *) override
    {
        QStylePainter p(this);
        QStyleOptionButton option;
        initStyleOption(&option);
        const QString label = option.text;
        const QIcon glyph = option.icon;
        option.text.clear();
        option.icon = QIcon();
        p.drawControl(QStyle::CE_PushButton, option);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        constexpr int gap = 4;
        const QSize icon = iconSize();
        // A label too long for the pill is cut, clear of its rounded ends.
        const int room = width() - icon.width() - gap - 2 * 8;
        const int advance = option.fontMetrics.horizontalAdvance(label);
        const QString shown = advance > room ? option.fontMetrics.elidedText(label, Qt::ElideRight, room) : label;
        const int textWidth = std::min(advance, room);
        // For a pill 122 px wide with a 17 px icon the room is 122 - 17 - 4 - 16 = 85. A label of
        // 64 px gives start = 37 / 2 = 18: read left to right, the glyph covers 18 to 34 and the
        // text begins at 37. Read right to left, the glyph begins at 122 - 18 - 17 = 87 and the
        // text at 87 - 2 - 64 = 21.
        const int start = (width() - icon.width() - gap - textWidth) / 2;
        const QRect glyphBox(rtl ? width() - start - icon.width() : start, (height() - icon.height()) / 2, icon.width(), icon.height());
        // As the style spaces them: the group counts the whole gap, the label stands half of it off.
        const QRect textBox(rtl ? glyphBox.left() - gap / 2 - textWidth : glyphBox.right() + 1 + gap / 2, 0, textWidth, height());
        glyph.paint(&p, glyphBox, Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled);
        // AlignAbsolute stops Qt from mirroring the alignment a second time; left and right have
        // already been chosen for the reading direction.
        p.drawItemText(textBox, Qt::AlignVCenter | Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft), option.palette, isEnabled(), shown,
                       QPalette::ButtonText);
    }
};

// The radius of 22 is half the fixed side of 44, so the hover fill is a circle. The icon is made
// for the parent's pixel ratio at the time of the call.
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

// Shared by the real cover and the fallback, so the outline stays the same when the artwork
// arrives: a circle for an artist, a square with 12 px corners for the rest.
void clipShape(QPainterPath &clip, const QRectF &rect, AppleMusicDetailFrame::CoverShape shape)
{
    if (shape == AppleMusicDetailFrame::CoverShape::artist)
        clip.addEllipse(rect);
    else
        clip.addRoundedRect(rect, 12, 12);
}

// The cover without artwork: a dark diagonal gradient with a white mark of what the page shows.
QPixmap fallbackCover(int side, qreal dpr, AppleMusicDetailFrame::CoverShape shape)
{
    // The pixmap is allocated in device pixels and then told its ratio, so the drawing below works
    // in logical units: a side of 200 at ratio 2 is 400 by 400 pixels, still painted from 0 to
    // 200.
    QPixmap pixmap(QSize(side, side) * dpr);
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clipShape(clip, QRectF(0, 0, side, side), shape);
    QLinearGradient gradient(0, 0, side, side);
    gradient.setColorAt(0, AppleMusicStyle::dark().fallbackCoverTop);
    gradient.setColorAt(1, AppleMusicStyle::dark().fallbackCoverBottom);
    painter.fillPath(clip, gradient);
    // The mark is 48 px square around the middle: for a side of 200 it spans 76 to 124 both ways.
    const QRectF mark(side / 2.0 - 24, side / 2.0 - 24, 48, 48);
    QColor white(255, 255, 255, int(255 * 0.86));
    switch (shape) {
    case AppleMusicDetailFrame::CoverShape::album:
        painter.setPen(QPen(white, 3));
        painter.drawEllipse(mark.adjusted(4, 4, -4, -4));
        painter.setBrush(white);
        painter.drawEllipse(mark.center(), 5, 5);
        break;
    case AppleMusicDetailFrame::CoverShape::playlist:
        // Three lines of a list and a note.
        painter.setPen(QPen(white, 3, Qt::SolidLine, Qt::RoundCap));
        // The lines stand 10 px apart and are 24 px long, the last one 8 px shorter, so 16.
        for (int i = 0; i < 3; ++i)
            painter.drawLine(QPointF(mark.left() + 4, mark.top() + 10 + i * 10), QPointF(mark.left() + 28 - (i == 2 ? 8 : 0), mark.top() + 10 + i * 10));
        painter.drawLine(QPointF(mark.right() - 8, mark.top() + 8), QPointF(mark.right() - 8, mark.bottom() - 12));
        painter.setBrush(white);
        painter.drawEllipse(QPointF(mark.right() - 13, mark.bottom() - 11), 5, 4);
        break;
    case AppleMusicDetailFrame::CoverShape::artist:
        painter.setPen(Qt::NoPen);
        painter.setBrush(white);
        painter.drawEllipse(QPointF(mark.center().x(), mark.top() + 15), 10, 10);
        // Qt counts pie angles in sixteenths of a degree; 180 * 16 from 0 is the upper half of the
        // circle, the shoulders below the head.
        painter.drawPie(QRectF(mark.left() + 6, mark.top() + 28, 36, 36), 0, 180 * 16);
        break;
    }
    return pixmap;
}

QPixmap shapedCover(const QImage &image, int side, qreal dpr, AppleMusicDetailFrame::CoverShape shape)
{
    QPixmap pixmap(QSize(side, side) * dpr);
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clipShape(clip, QRectF(0, 0, side, side), shape);
    // The clip has to be set before the image is drawn; outside it the pixmap stays transparent
    // and the page's background shows through at the corners.
    painter.setClipPath(clip);
    painter.drawImage(QRectF(0, 0, side, side), image);
    return pixmap;
}

} // namespace

// Track rows

AppleMusicTrackListModel::AppleMusicTrackListModel(QObject *parent)
    : AppleMusicMarkedTrackModel(parent)
{
}

// A full model reset: views drop their selection and current index, and rows are read anew from
// the new list.
void AppleMusicTrackListModel::setTracks(QList<AppleMusicTrack> tracks)
{
    beginResetModel();
    m_tracks = std::move(tracks);
    endResetModel();
}

// Blankness is judged on the trimmed name, but the value comes back untrimmed; callers that show
// or compare it trim it themselves.
QString AppleMusicTrackListModel::rowArtist(const AppleMusicTrack &track)
{
    return track.artistName.trimmed().isEmpty() ? track.subtitle : track.artistName;
}

// Album "A" and artist "B" give "A · B"; with only one of them that one stands alone without the
// separator, and with neither the result is empty.
QString AppleMusicTrackListModel::playlistSubtitle(const AppleMusicTrack &track)
{
    const QString album = track.albumName.trimmed();
    const QString artist = rowArtist(track).trimmed();
    if (!album.isEmpty() && !artist.isEmpty())
        return album + QStringLiteral(" · ") + artist;
    return album.isEmpty() ? artist : album;
}

// False until a provider is bound and for a row outside the list, so it can be asked at any time.
bool AppleMusicTrackListModel::isPlaying(int row) const
{
    if (!m_provider || row < 0 || row >= m_tracks.size())
        return false;
    const AppleMusicTrack &track = m_tracks[row];
    // The row is matched by artist and title and no song id is passed, so two rows with the same
    // title and artist are marked together. The artist is the one the row falls back to, not the
    // raw field.
    return AppleMusicDetailRules::_isTrackPlaying(AppleMusicDetailRules::CurrentTrack::of(*m_provider), rowArtist(track).trimmed(), track.title);
}

// The lookup handed to the cover store reads the row's address at the time it is called, so after
// setTracks it answers for the new list. It answers with an empty string once the model is gone,
// and value() covers a row that no longer exists.
QImage AppleMusicTrackListModel::artwork(int row, const QSize &devicePixels) const
{
    auto *self = const_cast<AppleMusicTrackListModel *>(this);
    QPointer<AppleMusicTrackListModel> guard(self);
    return m_covers.cover(self, row, m_tracks.value(row).artworkUrl, devicePixels,
                          [guard](int r) { return guard ? guard->m_tracks.value(r).artworkUrl : QString(); }, int(m_tracks.size()));
}

int AppleMusicTrackListModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_tracks.size()); }

QVariant AppleMusicTrackListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_tracks.size())
        return {};
    const AppleMusicTrack &track = m_tracks[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
    case TitleRole:
        return track.title;
    case SubtitleRole:
        // An album's tracks name their artist; a playlist's their album and artist.
        return subtitle() == Subtitle::artist ? rowArtist(track).trimmed() : playlistSubtitle(track);
    case DurationRole:
        // A track without a duration gets a placeholder, so the column is not left blank.
        return track.durationText.isEmpty() ? QStringLiteral("--:--") : track.durationText;
    case MarkRole:
        return int(isPlaying(index.row()) ? TrackMark::playing : TrackMark::none);
    case PositionRole:
        return index.row() + 1;
    case AvailabilityRole:
        return true;
    default:
        return {};
    }
}

// Frame

AppleMusicDetailFrame::AppleMusicDetailFrame(Look look, QWidget *parent)
    : StreamingDetailPage(pageLook(), parent)
    , m_look(std::move(look))
    , m_service(std::make_shared<AppleMusicService>())
    , m_playbackLoginGuard(AppleMusicPlaybackLoginGuard::forDevice())
    , m_baseColor(m_look.base)
    , m_gradientColors{m_look.base, m_look.bottom}
{
    // A plain QWidget subclass paints a style sheet background only with this attribute. The type
    // selector also matches subclasses, so their pages turn black without a rule of their own.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("AppleMusicDetailFrame { background: black; }"));
}

AppleMusicDetailFrame::~AppleMusicDetailFrame() = default;

// A prefix "x" and the part "play-all" give "x-play-all". renderState and showsShuffle find their
// buttons by these names, so a renamed part has to change in both places.
QString AppleMusicDetailFrame::objectNameOf(const char *part) const { return m_look.prefix + u'-' + QLatin1String(part); }

// True when the button was built at all; renderState may still have it disabled.
bool AppleMusicDetailFrame::showsShuffle() const { return findChild<QToolButton *>(objectNameOf("shuffle")) != nullptr; }

// Calls virtual methods such as _buildSecondLine, _buildContent and _hasContent, so it has to run
// from the subclass and not from this class's constructor. It also has to come before any load,
// because renderState relies on the state block created here.
void AppleMusicDetailFrame::buildFrame()
{
    m_background = new MusicBlurGradientBackground(this);
    m_background->setColors(m_baseColor, m_gradientColors);
    setPinnedBar(_buildTopBar());
    scrollArea()->setObjectName(objectNameOf("scroll"));

    auto *column = new QVBoxLayout(contentColumn());
    column->setContentsMargins(kSideMargin, 0, kSideMargin, kBottomClearance);
    column->setSpacing(0);
    column->addWidget(_buildHeader());
    column->addSpacing(16);

    // The content is built here, before the final renderState asks _hasContent about it; a
    // subclass can therefore create its model in _buildContent.
    m_states = new StateView(stateLook(), _buildContent(contentColumn()), StateView::Shown::spinner, contentColumn());
    m_states->setOnRetry([this] { refresh(); });
    column->addWidget(m_states);
    column->addStretch(1);
    placeContent();
    renderState();
}

QWidget *AppleMusicDetailFrame::_buildTopBar()
{
    auto *bar = new QWidget(this);
    bar->setFixedHeight(kTopBarHeight);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(6, 0, 6, 0);
    QToolButton *back = iconButton(kBackAsset, 20, objectNameOf("back"), bar);
    // The asset points left, so it is flipped for a right-to-left application.
    if (QGuiApplication::layoutDirection() == Qt::RightToLeft)
        back->setIcon(QIcon(back->icon().pixmap(QSize(20, 20)).transformed(QTransform().scale(-1, 1))));
    back->setAccessibleName(localizedUiText(this, QStringLiteral("返回")));
    connect(back, &QToolButton::clicked, this, [this] { closePage(); });
    row->addWidget(back);
    row->addStretch(1);
    QToolButton *more = iconButton(kMoreAsset, 20, objectNameOf("more"), bar);
    more->setAccessibleName(localizedUiText(this, QStringLiteral("更多")));
    // The click handler cannot wait for a coroutine, so the task is run detached, under a tag that
    // names the action.
    connect(more, &QToolButton::clicked, this, [this] { runDetached(_showPageActionSheet(), kFrameTag + QStringLiteral("page sheet")); });
    row->addWidget(more);
    return bar;
}

QWidget *AppleMusicDetailFrame::_buildHeader()
{
    auto *header = new QWidget(contentColumn());
    auto *column = new QVBoxLayout(header);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(0);
    m_coverLabel = new QLabel(header);
    m_coverLabel->setObjectName(objectNameOf("cover"));
    m_coverLabel->setAlignment(Qt::AlignCenter);
    column->addWidget(m_coverLabel, 0, Qt::AlignHCenter);
    column->addSpacing(18);

    // Created empty: the text is set by layoutColumn, because the cut depends on the width.
    m_titleLabel = textLabel(QString(), 24, QFont::Bold, Qt::white, header);
    m_titleLabel->setObjectName(objectNameOf("title"));
    m_titleLabel->setMinimumWidth(0);
    // With its width hint ignored, a long title cannot force the column wider than the page.
    m_titleLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    if (m_look.centred)
        m_titleLabel->setAlignment(Qt::AlignCenter);
    column->addWidget(m_titleLabel);
    // A page without a second line returns null, and then the 6 px gap above it is left out too.
    if (QWidget *second = _buildSecondLine(header)) {
        column->addSpacing(6);
        column->addWidget(second, 0, m_look.centred ? Qt::AlignHCenter : Qt::AlignLeading);
    }
    column->addSpacing(16);
    column->addWidget(_buildActionRow());
    return header;
}

QWidget *AppleMusicDetailFrame::_buildActionRow()
{
    auto *actions = new QWidget(contentColumn());
    auto *row = new QHBoxLayout(actions);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    // Together with the stretch added after the buttons this centres the group; without it the
    // buttons start at the leading edge, and an add button is pushed to the far end.
    if (m_look.centred)
        row->addStretch(1);
    auto *playAll = new PlayAllButton(localizedUiText(this, QStringLiteral("播放全部")), actions);
    playAll->setObjectName(objectNameOf("play-all"));
    playAll->setFixedSize(122, 44);
    playAll->setCursor(Qt::PointingHandCursor);
    playAll->setIconSize(QSize(17, 17));
    playAll->setIcon(AppAssets::pixmap(kPlayAsset, QSize(17, 17), devicePixelRatioF(), Qt::white));
    setPixelFont(playAll, 16, QFont::Medium);
    const QColor accent = AppleMusicStyle::dark().detailAccent;
    // The disabled pill keeps its hue at 35 percent opacity; it is written as HexArgb below
    // because name() alone would drop the alpha.
    QColor faded = accent;
    faded.setAlphaF(0.35);
    playAll->setStyleSheet(QStringLiteral("QPushButton { color: white; background: %1; border: none; border-radius: 22px; }"
                                          "QPushButton:hover { background: %2; }"
                                          "QPushButton:disabled { color: rgba(255, 255, 255, 120); background: %3; }")
                               .arg(accent.name(), accent.lighter(115).name(), faded.name(QColor::HexArgb)));
    connect(playAll, &QPushButton::clicked, this, [this] { runDetached(_playAllAction(), kFrameTag + QStringLiteral("play all")); });
    row->addWidget(playAll);
    // Asked once, while the page is built. A page on a service without the protocol has no shuffle
    // button at all, which is why other code has to look it up and test for null.
    if (Service::instance().supportsContainerPlaylistProtocol()) {
        QToolButton *shuffle = iconButton(kShuffleAsset, m_look.shuffleIcon, objectNameOf("shuffle"), actions);
        shuffle->setAccessibleName(localizedUiText(this, QStringLiteral("随机播放")));
        connect(shuffle, &QToolButton::clicked, this, [this] { runDetached(_shuffleAction(), kFrameTag + QStringLiteral("shuffle")); });
        row->addWidget(shuffle);
    }
    row->addStretch(1);
    if (m_look.addButton) {
        QToolButton *add = iconButton(kAddAsset, 28, objectNameOf("add"), actions);
        add->setAccessibleName(localizedUiText(this, QStringLiteral("添加到资料库")));
        connect(add, &QToolButton::clicked, this, [this] { runDetached(_addAction(), kFrameTag + QStringLiteral("add to library")); });
        row->addWidget(add);
    }
    return actions;
}

StateViewLook AppleMusicDetailFrame::stateLook() const
{
    // Each state is a page of one stack named after the page, so the column keeps the height of
    // its largest state while the page loads, fails or has no tracks.
    StateViewLook look;
    look.stacked = true;
    const auto named = [](QWidget *box, const QString &name) {
        box->setObjectName(name);
        return box;
    };
    // The builders are kept by the look and run after this method has returned, so names and
    // colours are captured by value and not through this.
    look.loading.picture = [named, name = objectNameOf("loading"), colour = m_look.spinner](QWidget *box) {
        named(box, name)->setMinimumHeight(120);
        auto *spinner = new AppleMusicSpinner(28, box);
        spinner->setColor(colour);
        return spinner;
    };
    look.loading.pictureAlignment = Qt::AlignCenter;
    look.error.margins = QMargins(0, 24, 0, 24);
    look.error.text = [named, name = objectNameOf("error"), textName = objectNameOf("error-text")](QWidget *box) {
        auto *label = textLabel(QString(), 14, QFont::Normal, QColor(255, 255, 255, 204), named(box, name));
        label->setObjectName(textName);
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        return label;
    };
    look.error.retry = [name = objectNameOf("retry")](QWidget *box) {
        auto *retry = new QPushButton(localizedUiText(box, QStringLiteral("重试")), box);
        retry->setObjectName(name);
        retry->setFlat(true);
        retry->setCursor(Qt::PointingHandCursor);
        retry->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: none; padding: 8px 16px; }")
                                 .arg(AppleMusicStyle::dark().detailAccent.name()));
        return retry;
    };
    look.empty.margins = QMargins();
    look.empty.text = [named, name = objectNameOf("empty")](QWidget *box) {
        auto *label = textLabel(QString(), 14, QFont::Normal, AppleMusicStyle::dark().stateText, named(box, name));
        label->setAlignment(Qt::AlignCenter);
        label->setMinimumHeight(120);
        return label;
    };
    return look;
}

// May be called before buildFrame: the title is then only stored, and the first layout shows it.
void AppleMusicDetailFrame::setHeaderTitle(const QString &title)
{
    m_titleText = title;
    if (m_titleLabel)
        layoutColumn();
}

// Only stores the text and renders again. The message becomes visible when there is no content and
// no load running, since renderState ranks both above an error.
void AppleMusicDetailFrame::showLoadFailure(const ServiceFailure &failure)
{
    m_errorText = m_loadFailurePrefix + failure.message;
    renderState();
}

// A false answer tells the caller not to load, either because a load is already running or because
// there is nothing to identify what to load; in the second case the old content is cleared and
// blankText is shown as the error. After true the caller must reach _endLoad, or later loads are
// refused. Content already on the page stays during a reload.
bool AppleMusicDetailFrame::_beginLoad(bool known, const QString &blankText)
{
    if (m_loading)
        return false;
    if (!known) {
        m_errorText = blankText;
        _clearContent();
        renderState();
        return false;
    }
    m_loading = true;
    m_errorText.clear();
    renderState();
    return true;
}

// Pass null for success; the subclass is expected to have stored its new content by then, as this
// renders it.
void AppleMusicDetailFrame::_endLoad(const ServiceFailure *failure, const QString &tag)
{
    // Cleared before the failure is shown: a render with it still set and the content gone would
    // show the spinner in place of the error.
    m_loading = false;
    if (failure) {
        LogUtils::w(tag + QStringLiteral("load failed: ") + failure->message);
        // Content wins over an error in renderState, so the old rows have to go for the failure to
        // be seen.
        _clearContent();
        ServiceFailureRoute::showLoadFailure(this, *failure);
    }
    renderState();
}

// Brings the page in line with its fields and can be called as often as needed after buildFrame.
// The order of the cases is the rule: content first, then a running load, then an error, then the
// empty text. A first load therefore shows the spinner, while a reload over existing content
// leaves it in place and shows only the pull indicator.
void AppleMusicDetailFrame::renderState()
{
    const bool hasContent = _hasContent();
    // Runs before the state is switched, so the content has its size by the time it is shown.
    _layoutContent();
    const bool playable = _canPlayAll();
    if (auto *playAll = findChild<QPushButton *>(objectNameOf("play-all")))
        playAll->setEnabled(playable);
    if (auto *shuffle = findChild<QToolButton *>(objectNameOf("shuffle")))
        shuffle->setEnabled(playable);
    if (hasContent)
        m_states->showContent();
    else if (m_loading)
        m_states->showSpinner();
    else if (!m_errorText.isEmpty())
        m_states->showError(m_errorText);
    else
        m_states->showEmpty(m_look.emptyText);
    if (PullToRefresh *pull = pullToRefresh())
        pull->setRefreshing(m_loading && hasContent);
}

// Redoes what depends on the page's size: background, cover, and the cut and alignment of the
// title. It is also called when the cover or the title changes, and does nothing until buildFrame
// has made the background.
void AppleMusicDetailFrame::layoutColumn()
{
    if (!m_background)
        return;
    // The background is in no layout, so it is sized by hand and kept beneath its siblings.
    m_background->setGeometry(rect());
    m_background->lower();
    // The cover grows with the page only up to the content's maximum width; on a wider window its
    // side stays the same.
    const int side = AppleMusicDetailRules::coverSide(qMin(width(), kColumnMaxWidth));
    const qreal dpr = devicePixelRatioF();
    m_coverLabel->setFixedSize(side, side);
    m_coverLabel->setPixmap(m_cover.isNull() ? fallbackCover(side, dpr, m_look.shape) : shapedCover(m_cover, side, dpr, m_look.shape));
    // One line, cut with an ellipsis; the full title stays available as the tooltip.
    const int titleWidth = qMax(0, contentColumn()->width() - 2 * kSideMargin);
    // The margins of 18 px on both sides are taken off: a column of 400 px leaves 364 for the
    // title. It is cut from m_titleText, never from the label's own text, so a wider page brings
    // back what was cut.
    m_titleLabel->setText(m_titleLabel->fontMetrics().elidedText(m_titleText, Qt::ElideRight, titleWidth));
    // The title starts where the page's reading starts, whatever the script of the title.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    m_titleLabel->setAlignment(m_look.centred ? Qt::AlignCenter : Qt::AlignAbsolute | Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft));
    m_titleLabel->setToolTip(m_titleText);
}

// Runs at every show and not just the first, so a _bindProvider override has to accept the same
// provider again.
void AppleMusicDetailFrame::showEvent(QShowEvent *event)
{
    StreamingDetailPage::showEvent(event);
    // The provider lives above the page's route; it is reachable once the page is in the tree.
    _bindProvider(AppScope::find<MusicProvider>(this));
    layoutColumn();
}

void AppleMusicDetailFrame::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F5) {
        refresh();
        return;
    }
    StreamingDetailPage::keyPressEvent(event);
}

// The model must outlive the list or be owned elsewhere, as the view does not take it over. Both
// scroll bars are off because the page does the scrolling; the list has to be given the height of
// its rows, as _layoutContent does on the track list page.
QListView *AppleMusicDetailFrame::makeRowList(QWidget *parent, const QString &objectName, QAbstractItemModel *model, TrackRowDelegate *delegate)
{
    auto *list = new QListView(parent);
    list->setObjectName(objectName);
    list->setModel(model);
    // A view does not own its delegate, so the parent is set here to have it deleted with the
    // list.
    delegate->setParent(list);
    list->setItemDelegate(delegate);
    list->setFrameShape(QFrame::NoFrame);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setUniformItemSizes(true);
    list->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    list->viewport()->setAutoFillBackground(false);
    return list;
}

// Two filters are needed: mouse events arrive at the viewport, key presses at the list itself.
// Entries are not removed again and eventFilter uses the list pointers directly, so a list
// attached here has to live as long as the frame receives events.
void AppleMusicDetailFrame::attachRows(QListView *list, std::function<void(int)> play, std::function<void(int)> sheet)
{
    list->setMouseTracking(true);
    list->viewport()->installEventFilter(this);
    list->installEventFilter(this);
    m_rowLists.append({list, std::move(play), std::move(sheet)});
}

// Turns events of the attached lists into row actions. A left release on the row's more area opens
// the sheet and anywhere else on the row plays it; a right release opens the sheet; Return or
// Enter plays the current row. Handled events return true and go no further, the others fall
// through to the base class.
bool AppleMusicDetailFrame::eventFilter(QObject *watched, QEvent *event)
{
    for (const RowList &rows : std::as_const(m_rowLists)) {
        QListView *list = rows.list;
        if (watched == list->viewport() && event->type() == QEvent::MouseButtonRelease) {
            auto *mouse = static_cast<QMouseEvent *>(event);
            const QModelIndex index = list->indexAt(mouse->position().toPoint());
            // A release beside the rows ends the search and is left to the base class.
            if (!index.isValid())
                break;
            if (mouse->button() == Qt::LeftButton) {
                if (AppleMusicRows::moreRect(list, index).contains(mouse->position().toPoint()))
                    rows.sheet(index.row());
                else
                    rows.play(index.row());
                return true;
            }
            if (mouse->button() == Qt::RightButton) {
                rows.sheet(index.row());
                return true;
            }
        }
        if (watched == list && event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && list->currentIndex().isValid()) {
                rows.play(list->currentIndex().row());
                return true;
            }
        }
    }
    return StreamingDetailPage::eventFilter(watched, event);
}

// Gives the page the cover and tint of an address. Two things run side by side: the image request,
// which only replaces the cover, and the palette extraction, which sets the background colours.
// The argument is taken by value because it is used within a coroutine.
QCoro::Task<> AppleMusicDetailFrame::_syncCoverBackground(QString artworkUrl)
{
    const QString url = artworkUrl.trimmed();
    // The address already in use needs no work. A blank one never stops here, so it always resets
    // the page to the colours of its look.
    if (!url.isEmpty() && url == m_coverKey)
        co_return;
    QPointer<AppleMusicDetailFrame> self(this);
    m_coverKey = url;
    // Marks this call as the newest. For addresses A, B and A again the generations are 1, 2 and
    // 3, so the answer to the first A is dropped although its address matches once more.
    const quint64 generation = ++m_paletteGeneration;
    if (url.isEmpty()) {
        m_cover = QImage();
        m_baseColor = m_look.base;
        m_gradientColors = {m_look.base, m_look.bottom};
        m_background->setColors(m_baseColor, m_gradientColors);
        layoutColumn();
        Q_EMIT tintChanged();
        co_return;
    }
    // The cover itself shows as soon as it loads, whatever the palette makes of it.
    CoverImageCache::instance().request(CoverImageCache::Source::network, url, QSize(520, 520), this, [self, url](const QImage &image) {
        // The image may arrive after the page is gone or has moved on to another address; either
        // way, as with a null image, the cover is left as it is.
        if (!self || image.isNull() || self->m_coverKey != url)
            return;
        self->m_cover = image;
        self->layoutColumn();
    });
    auto extract = CoverPaletteExtractor::extractGradientColors(CoverImageSource::fromNetwork(url), url);
    const std::optional<QList<QRgb>> answer = co_await std::move(extract);
    // The page may have been destroyed during the wait, so self is tested before any member is
    // read.
    if (!self || generation != self->m_paletteGeneration)
        co_return;
    // The look's two colours stand unless the extraction brought at least two; further colours are
    // ignored.
    QList<QRgb> gradient{m_look.base, m_look.bottom};
    if (answer && answer->size() >= 2)
        gradient = {answer->at(0), answer->at(1)};
    const QRgb base = gradient.first();
    QList<QColor> current, candidate;
    for (QRgb c : m_gradientColors)
        current.append(QColor::fromRgba(c));
    for (QRgb c : gradient)
        candidate.append(QColor::fromRgba(c));
    // Colours that count as the same are not applied again, which spares a repaint and a
    // tintChanged without a change.
    if (base == m_baseColor && AppleMusicDetailRules::_isSameGradientColors(current, candidate))
        co_return;
    m_baseColor = base;
    m_gradientColors = gradient;
    m_background->setColors(m_baseColor, m_gradientColors);
    Q_EMIT tintChanged();
}

void AppleMusicDetailFrame::_showPlaybackSnackBar(bool success, const QString &text)
{
    AppleMusicItemRoutes::showPlaybackSnackBar(m_snackBar, this, success, text);
}

// For callers whose work can end after the page has closed: the returned function holds the page
// weakly and then does nothing.
std::function<void(bool, const QString &)> AppleMusicDetailFrame::_snackBarWhileShown()
{
    QPointer<AppleMusicDetailFrame> self(this);
    return [self](bool ok, const QString &text) {
        if (self)
            self->_showPlaybackSnackBar(ok, text);
    };
}

// Signed in is the one status that stays silent, as the play has then gone ahead.
void AppleMusicDetailFrame::_showAppleMusicLoginStatus(AppleMusicDeviceLoginStatus status)
{
    const S &s = S::of(this);
    switch (status) {
    case AppleMusicDeviceLoginStatus::loggedIn: return;
    case AppleMusicDeviceLoginStatus::loggedOut: ToastUtils::show(this, s.appleMusicLoginRequired()); return;
    case AppleMusicDeviceLoginStatus::timeout: ToastUtils::show(this, s.appleMusicLoginCheckTimeout()); return;
    case AppleMusicDeviceLoginStatus::unknown: ToastUtils::show(this, s.appleMusicLoginCheckFailed()); return;
    }
}

// Runs send only if the login guard reports the device signed in, and then tells the user about
// any other status. m_playbackBusy is set for the whole time but not tested here, so a caller that
// wants one play at a time has to look at it first.
QCoro::Task<> AppleMusicDetailFrame::_runGuardedPlay(std::function<QCoro::Task<>()> send, QString what)
{
    QPointer<AppleMusicDetailFrame> self(this);
    m_playbackBusy = true;
    std::optional<AppleMusicDeviceLoginStatus> status;
    try {
        // Kept in a named variable: the captures of a coroutine lambda live in the lambda object,
        // which must still exist while the guard waits on it. The page is tested again inside
        // because the sign-in check may take longer than the page lives.
        auto play = [self, send]() -> QCoro::Task<> {
            if (!self)
                co_return;
            auto sending = send();
            co_await std::move(sending);
        };
        auto guarded = m_playbackLoginGuard.runIfLoggedIn(play);
        status = co_await std::move(guarded);
    } catch (...) {
        // A failing check or send must not end the program: it is logged as an uncaught error
        // would be, and the user is told the sign-in could not be checked.
        DiagnosticLogService::instance().reportUncaughtError(kFrameTag + what, std::current_exception());
    }
    // Past this point members are written, so a closed page ends here. An exception leaves status
    // empty, which the last line reports as unknown.
    if (!self)
        co_return;
    m_playbackBusy = false;
    _showAppleMusicLoginStatus(status.value_or(AppleMusicDeviceLoginStatus::unknown));
}

// Takes the steps in a fixed order: a blank id is refused with blankText, then the sign-in is
// obtained, and only then is write called, with the trimmed id. Refusing first spares the user a
// sign-in for something that could not be added.
QCoro::Task<> AppleMusicDetailFrame::_addToLibrary(QString id, QString blankText, std::function<QCoro::Task<ServiceResult<bool>>(QString)> write,
                                                   QString what)
{
    const QString trimmed = id.trimmed();
    if (trimmed.isEmpty()) {
        _showPlaybackSnackBar(false, blankText);
        co_return;
    }
    QPointer<AppleMusicDetailFrame> self(this);
    const QString failed = QStringLiteral("添加到资料库失败");
    const auto show = _snackBarWhileShown();
    auto signIn = AppleMusicItemRoutes::signInForLibraryWrite(kFrameTag + what, failed, show);
    const bool signedIn = co_await std::move(signIn);
    // A page closed during the sign-in ends the action here, so nothing is written for it.
    if (!signedIn || !self)
        co_return;
    // From here on no member is used, so the page may close while the write runs; show then has no
    // effect, and the result still goes to showLibraryWrite.
    auto writing = write(trimmed);
    const ServiceResult<bool> added = co_await std::move(writing);
    // A write refused before sending (no token) is logged and reported as a failure.
    AppleMusicItemRoutes::showLibraryWrite(added, QStringLiteral("已添加到资料库"), failed, kFrameTag + what, show);
}

QCoro::Task<> AppleMusicDetailFrame::_addSongToLibrary(QString songId)
{
    // The writer holds its own share of the service and not the page, so the request can finish
    // after the page has been destroyed.
    const std::shared_ptr<AppleMusicService> service = m_service;
    auto add = _addToLibrary(songId, QStringLiteral("当前内容暂无可添加曲目"), [service](QString id) { return service->addSongToLibrary(id); },
                             QStringLiteral("add song to library"));
    co_await std::move(add);
}

// Ids are trimmed, blanks and repeats dropped, and the first occurrence keeps its place: "1", " 1
// ", "" and "2" become "1" and "2". If nothing is left the user is told so and no playlist is
// asked for.
QCoro::Task<> AppleMusicDetailFrame::_addSongIdsToMyPlaylist(QString artworkUrl, QStringList songIds, QString subtitle, QString title)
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
    auto add = AppleMusicItemRoutes::addToPickedLibraryPlaylist(this, m_service, ids, title, subtitle, artworkUrl,
                                                                kFrameTag + QStringLiteral("add to my playlist"), _snackBarWhileShown());
    co_await std::move(add);
}

// Unlike _runGuardedPlay this neither consults the page's login guard nor touches m_playbackBusy;
// the outcome is reported through the callback that tolerates a closed page.
QCoro::Task<> AppleMusicDetailFrame::_runQueueCommand(std::function<QCoro::Task<Service::Answer>()> send, QString what)
{
    auto run = AppleMusicItemRoutes::runQueueCommand(this, std::move(send), kFrameTag + what, _snackBarWhileShown());
    co_await std::move(run);
}

// The artist record is derived from the song's own fields. Where none can be made of them a
// message is shown and no page opens.
void AppleMusicDetailFrame::_openArtistOfSong(const QString &artistName, const QString &songId, const QString &artworkUrl, const QString &url)
{
    const std::optional<AppleMusicItem> artist = AppleMusicSongLinks::artistItemFor(artistName, songId, artworkUrl, url);
    if (!artist) {
        _showActionSnackBar(QStringLiteral("暂无艺人信息"));
        return;
    }
    AppleMusicDetailRoutes::openArtist(this, *artist);
}

// The album counterpart, worked out from an address; the title and subtitle given are passed along
// for the record.
void AppleMusicDetailFrame::_openAlbumOfSong(const QString &address, const QString &titleFallback, const QString &subtitle, const QString &artworkUrl)
{
    const std::optional<AppleMusicItem> album = AppleMusicSongLinks::albumItemFor(address, titleFallback, subtitle, artworkUrl);
    if (!album) {
        _showActionSnackBar(QStringLiteral("暂无专辑信息"));
        return;
    }
    AppleMusicDetailRoutes::openAlbum(this, *album);
}

// Track list pages

AppleMusicTrackListPage::AppleMusicTrackListPage(Look look, Rows rows, QWidget *parent)
    : AppleMusicDetailFrame(std::move(look), parent)
    , m_rows(std::move(rows))
{
}

// Valid only after _buildContent has run, since the model is created there.
const QList<AppleMusicTrack> &AppleMusicTrackListPage::tracks() const { return m_model->tracks(); }

// One id per row in the order of the rows, blanks included, so an index into the rows also fits
// this list.
QStringList AppleMusicTrackListPage::songIds() const
{
    QStringList ids;
    for (const AppleMusicTrack &track : m_model->tracks())
        ids.append(track.resolvedSongId());
    return ids;
}

// Each action carries its own copy of the track, so a reload that replaces the rows while the
// sheet is open does not change what it adds. The page is held weakly and handed to the action
// when it runs.
AppleMusicSongSheetActions AppleMusicTrackListPage::trackSheetActions(const AppleMusicTrack &track, const QString &subtitle, const QString &tag)
{
    QPointer<AppleMusicTrackListPage> self(this);
    auto later = [self, tag](auto make) { return sheetTask(self, tag + QStringLiteral("track action"), make); };
    return {
        .addToLibrary = later([track](AppleMusicTrackListPage *page) { return page->_addSongToLibrary(track.resolvedSongId()); }),
        .addToMyPlaylist = later([track, subtitle](AppleMusicTrackListPage *page) {
            return page->_addSongIdsToMyPlaylist(track.artworkUrl, {track.resolvedSongId()}, subtitle, track.title);
        }),
        .addToCurrentPlaylist = later([track](AppleMusicTrackListPage *page) { return page->_addTrackToCurrentPlaylist(track); }),
    };
}

QCoro::Task<> AppleMusicTrackListPage::_addTrackToCurrentPlaylist(AppleMusicTrack track)
{
    // The address is read now and copied into send, so sending does not reach back into the page.
    const QString url = _pageUrl();
    auto send = [track, url]() { return Service::instance().addToCurrentPlaylistFromTrack(track, url); };
    auto run = _runQueueCommand(send, QStringLiteral("add to current playlist"));
    co_await std::move(run);
}

QWidget *AppleMusicTrackListPage::_buildContent(QWidget *parent)
{
    m_model = new AppleMusicTrackListModel(this);
    // Left at the model's own default when the page sets no subtitle kind.
    if (m_rows.subtitle)
        m_model->setSubtitle(*m_rows.subtitle);
    m_list = makeRowList(parent, objectNameOf("tracks"), m_model, AppleMusicRows::delegate(m_rows.style));
    attachRows(
        m_list, [this](int row) { runDetached(_playTrackAtIndex(row), m_rows.logTag + QStringLiteral("play row")); },
        [this](int row) { runDetached(_showTrackActionSheet(row), m_rows.logTag + QStringLiteral("track sheet")); });
    return m_list;
}

// Rows count as content, so an album or playlist that loads without tracks shows the empty text.
bool AppleMusicTrackListPage::_hasContent() const { return !m_model->tracks().isEmpty(); }

// The list does not scroll, so it gets the height of its rows: 10 rows of 56 px make 560.
// m_rows.height has to match what the delegate draws, or rows would be cut off or leave a gap. An
// empty list keeps its old height, as it is not the state shown.
void AppleMusicTrackListPage::_layoutContent()
{
    if (!m_model->tracks().isEmpty())
        m_list->setFixedHeight(int(m_model->tracks().size()) * m_rows.height);
}

void AppleMusicTrackListPage::_bindProvider(MusicProvider *provider) { m_model->setProvider(provider); }

// Emptying the model makes _hasContent false, which lets the next renderState show the error or
// the empty text.
void AppleMusicTrackListPage::_clearContent() { m_model->setTracks({}); }
