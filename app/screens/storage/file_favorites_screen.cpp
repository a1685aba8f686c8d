/*
 * Shows the player's favourite folders as painted cards and opens a favourite's browser when a
 * card is tapped. The first show event starts _load(), which waits for the storage client's reply,
 * copies it into the screen, hands the same list to the model and lets _updateView() choose
 * between loading, error and list. Pull to refresh and the error state's callback run the same
 * _load(). Screen and model hold their own copies of the list and receive them together, so a row
 * number means the same favourite in both. The delegate reads the favourite straight from the
 * model and fetches just the badge text through data().
 */
#include "screens/storage/file_favorites_screen.h"

#include "data/services/storage_client.h"
#include "generated/l10n/app_localizations.h"
#include "kit/navigation/app_navigator.h"
#include "kit/navigation/app_scope.h"
#include "kit/navigation/device_scope.h"
#include "kit/theme/pixel_font.h"
#include "screens/storage/file_favorite_browse_screen.h"
#include "screens/storage/storage_file_rules.h"
#include "screens/storage/storage_navigation.h"
#include "kit/theme/theme_palette.h"
#include "kit/widgets/common/common_state_widgets.h"
#include "kit/widgets/common/paint_cache.h"
#include "kit/widgets/common/painted_list_delegate.h"
#include "kit/widgets/common/pull_to_refresh.h"
#include "kit/widgets/common/toast_utils.h"
#include "kit/widgets/music/music_icons.h"
#include "kit/widgets/music/smooth_list_view.h"
#include "kit/widgets/music/list_page_chrome.h"
#include "providers/mdns_device_provider.h"

#include <QtCore/QPointer>
#include <QtGui/QPainter>
#include <QtWidgets/QVBoxLayout>

namespace {

constexpr int kCardHeight = 56;
constexpr int kCardGap = 8;

// The favourite's card: folder icon, name with the source badge, path, chevron.
class FavoriteCardDelegate : public PaintedListDelegate {
public:
    using PaintedListDelegate::PaintedListDelegate;
    // A row is 64 high, the 56 of the card plus the 8 of the gap, and paintRow() leaves that gap
    // unpainted below the card. The height must stay the same for all rows, because the
    // constructor turns on uniform item sizes.
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override { return QSize(320, kCardHeight + kCardGap); }

protected:
    void paintRow(QPainter &painter, const RowPaintContext &c, const QModelIndex &index) const override
    {
        // The card needs the whole FileFavorite, not single roles, so the index must belong to a
        // FileFavoritesModel itself. With another model, such as a proxy, the cast gives null and
        // the row stays unpainted.
        const auto *model = qobject_cast<const FileFavoritesModel *>(index.model());
        if (!model || index.row() >= model->favorites().size())
            return;
        const FileFavorite &favorite = model->favorites().at(index.row());
        const ThemePalette &p = c.palette;
        const bool rtl = c.direction == Qt::RightToLeft;
        const QRect card(c.rect.left(), c.rect.top(), c.rect.width(), kCardHeight);
        // The translucent card of the storage pages, lifted on hover.
        const QColor fill = c.hovered ? p.rowHover
                                                                   : (p.isWhite ? QColor(0, 0, 0, 10) : QColor(255, 255, 255, 20));
        PaintCache::fillRoundedRect(painter, card, 8, 8, fill);
        // Rectangles below are laid out for left to right, and this mirrors them inside the card
        // for right to left. With a card from 16 to 315, an icon from 22 to 66 moves to 265 to
        // 309, so its distance of 6 from the edge is kept on the other side.
        auto place = [&](const QRect &r) {
            return rtl ? QRect(card.left() + card.right() - r.right(), r.top(), r.width(), r.height()) : r;
        };
        const QRect icon = place(QRect(card.left() + 6, card.center().y() - 22, 45, 45));
        StorageFileRules::paintIcon(painter, StorageFileIcon::folder, icon);
        const int textLeft = card.left() + 60;
        // The 60 in front holds the icon, which ends 51 into the card. The 32 at the end keeps the
        // text clear of the chevron, which begins 26 before the right edge.
        const int textWidth = card.width() - 60 - 32;
        // First line: the name, then the source badge right after it.
        QFont nameFont = pixelFont(p.bodyFont(), 16, QFont::Medium);
        QFont badgeFont = p.captionFont();
        badgeFont.setPixelSize(9);
        const QString source = index.data(Qt::UserRole).toString();
        // The 10 is padding, 5 on either side of the centred text. An empty source gives width 0,
        // which also skips drawing the badge below.
        const int badgeWidth = source.isEmpty() ? 0 : QFontMetrics(badgeFont).horizontalAdvance(source) + 10;
        painter.setFont(nameFont);
        // The badge keeps its full width and the name gives way: a card 343 wide has 251 for text,
        // so a badge of 40 leaves 205 for the name. The floor of 20 keeps the width positive on a
        // very narrow card. The name is measured again after eliding, so the badge follows the
        // text that is really drawn.
        const QString name = painter.fontMetrics().elidedText(favorite.displayName, Qt::ElideRight, std::max(20, textWidth - badgeWidth - 6));
        const int nameWidth = painter.fontMetrics().horizontalAdvance(name);
        const QRect nameRect = place(QRect(textLeft, card.top() + 7, nameWidth, 22));
        painter.setPen(p.primaryText);
        // AlignAbsolute stops Qt from swapping left and right by layout direction; the side has
        // already been chosen from rtl.
        painter.drawText(nameRect, Qt::AlignVCenter | Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft), name);
        if (badgeWidth > 0) {
            const QRect badge = place(QRect(textLeft + nameWidth + 6, card.top() + 11, badgeWidth, 14));
            painter.setBrush(QColor::fromRgba(0xFF176681));
            painter.drawRoundedRect(badge, 3, 3);
            painter.setFont(badgeFont);
            painter.setPen(QColor::fromRgba(0xFF67C8EF));
            painter.drawText(badge, Qt::AlignCenter, source);
        }
        QFont pathFont = p.captionFont();
        pathFont.setPixelSize(12);
        painter.setFont(pathFont);
        painter.setPen(p.secondaryText);
        const QRect pathRect = place(QRect(textLeft, card.top() + 30, textWidth, 18));
        // A path reads left to right in every language.
        const Qt::LayoutDirection direction = painter.layoutDirection();
        painter.setLayoutDirection(Qt::LeftToRight);
        painter.drawText(pathRect, Qt::AlignVCenter | Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft),
                          painter.fontMetrics().elidedText(favorite.displayPath, Qt::ElideRight, textWidth));
        painter.setLayoutDirection(direction);
        QRectF chevron = place(QRect(card.right() - 26, card.center().y() - 10, 20, 20));
        // Moving the origin to the chevron's centre, flipping x and moving back mirrors the arrow
        // in place: a point 4 to the right of the centre lands 4 to the left of it.
        if (rtl) {
            painter.translate(chevron.center());
            painter.scale(-1, 1);
            painter.translate(-chevron.center());
        }
        MusicIcons::paint(painter, MusicIcons::Icon::chevron, chevron, p.secondaryText);
    }
};

} // namespace



// ---- The model.

int FileFavoritesModel::rowCount(const QModelIndex &parent) const
{
    // A list has no children below its rows, so a valid parent must report 0 under Qt's model
    // rules.
    return parent.isValid() ? 0 : int(m_favorites.size());
}

QVariant FileFavoritesModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_favorites.size())
        return {};
    const FileFavorite &favorite = m_favorites.at(index.row());
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return favorite.displayName;
    // The badge text depends on the language, so the strings are looked up through the widget that
    // is the model's parent; the screen passes itself for this. QObject::parent() is spelled out
    // because the item model classes have their own parent() taking an index, which hides it.
    if (role == Qt::UserRole)
        return FileFavoritesScreen::_sourceName(S::of(qobject_cast<QWidget *>(QObject::parent())), favorite);
    // An identifier for the row built from the favourite's id rather than its position: id 7 gives
    // "file-favorite-item-7", wherever it stands in the list.
    if (role == Qt::UserRole + 1)
        return QString(QStringLiteral("file-favorite-item-") + QString::number(favorite.id));
    return {};
}

// The list must change between the two reset calls, so that views drop their old indexes and read
// the rows anew. A reset also clears the selection and the current row.
void FileFavoritesModel::setFavorites(const QList<FileFavorite> &favorites)
{
    beginResetModel();
    m_favorites = favorites;
    endResetModel();
}

// ---- The screen.

FileFavoritesScreen::FileFavoritesScreen(QWidget *parent)
    : StoragePageFrame(S::of(parent).fileFavoritesTitle(), parent)
    , m_model(new FileFavoritesModel(this))
{
    setObjectName(QStringLiteral("fileFavoritesScreen"));
    const S &s = S::of(this);
    auto *body = new ListStateStack(column());
    m_states = body;
    m_list = new SmoothListView(body);
    setInsetList(m_list);
    m_list->setObjectName(QStringLiteral("fileFavoritesList"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(new FavoriteCardDelegate(m_list));
    m_list->setUniformItemSizes(true);
    m_list->setMouseTracking(true);
    m_list->viewport()->setAttribute(Qt::WA_Hover);
    m_list->setListMargins(16, 16, 16, 0);
    // Activation and click share this check. The row is looked up in the screen's own list, so a
    // row outside it is ignored.
    auto open = [this](int row) {
        if (row >= 0 && row < m_favorites.size())
            _open(m_favorites.at(row));
    };
    connect(m_list, &SmoothListView::activatedRow, this, open);
    connect(m_list, &QAbstractItemView::clicked, this, [open](const QModelIndex &index) { open(index.row()); });
    body->addView(m_list);
    body->setViews(m_list);
    // The empty message lies over the list, so an empty page can still be pulled to refresh.
    m_emptyMessage = CommonStateWidgets::buildEmptyState(m_list->viewport(), s.fileFavoritesEmpty(), QString());
    m_emptyMessage->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *overlay = new QVBoxLayout(m_list->viewport());
    overlay->addWidget(m_emptyMessage);
    // The stretches split the spare height 55 to 45 between the message and the space below it,
    // which places the message a little above the middle.
    overlay->addStretch(45);
    overlay->setStretch(0, 55);
    m_emptyMessage->hide();
    bodyLayout()->addWidget(body, 1);
    m_pull = new PullToRefresh(m_list);
    connect(m_pull, &PullToRefresh::refreshRequested, this, [this] {
        // Runs when the load has finished, after a failed reply as well as a good one, so the
        // refresh indicator doesn't stay on.
        QCoro::connect(_load(), this, [this] { m_pull->setRefreshing(false); });
    });
    _updateView();
}

void FileFavoritesScreen::open(QWidget *context)
{
    AppNavigator::push(context, [] { return new FileFavoritesScreen; },
                       AppPushOptions().withBottomBarBehavior(BottomBarBehavior::hideOnScroll)
                           .withSettings(RouteSettings{QStringLiteral("/file_favorites"), {}}));
}

void FileFavoritesScreen::showEvent(QShowEvent *event)
{
    StoragePageFrame::showEvent(event);
    // Show events come again whenever the page reappears; the flag keeps those from loading the
    // list a second time.
    if (!m_started) {
        m_started = true;
        QCoro::connect(_load(), this, [] {});
    }
}

// Loading wins over an error, and an error over the list. An empty list is still the list state;
// showsEmptyMessage() tells that case apart.
FileFavoritesScreen::View FileFavoritesScreen::shownView() const
{
    if (m_loading)
        return View::loading;
    if (m_error)
        return View::error;
    return View::list;
}

bool FileFavoritesScreen::showsEmptyMessage() const
{
    return shownView() == View::list && m_favorites.isEmpty();
}

void FileFavoritesScreen::_updateView()
{
    // The error is built inside a lambda because m_error has no value in the other states, and
    // dereferencing it there would be undefined.
    m_states->showState(shownView(), [&] {
        return ListStateStack::Error{S::of(this).fileFavoritesLoadFailed(), *m_error, [this] { QCoro::connect(_load(), this, [] {}); }};
    });
    m_emptyMessage->setVisible(showsEmptyMessage());
}

QCoro::Task<> FileFavoritesScreen::_load()
{
    // The page can be closed while the reply is on its way. The pointer then turns null, and no
    // member may be touched after the wait before it has been checked.
    QPointer<FileFavoritesScreen> self(this);
    m_loading = true;
    m_error.reset();
    _updateView();
    const FileFavoritesResponse reply = co_await DeviceScope::of(this).storage().getFileFavorites();
    if (!self)
        co_return;
    m_loading = false;
    // A failed reply clears the old favourites and both capability flags, so nothing from an
    // earlier load can be opened.
    m_favorites = reply.isSuccess ? reply.items : QList<FileFavorite>();
    m_browseSupported = reply.isSuccess && reply.browseSupported;
    m_playSupported = reply.isSuccess && reply.playSupported;
    if (reply.isSuccess)
        m_error.reset();
    else
        m_error = reply.message.trimmed().isEmpty() ? S::of(this).fileFavoritesLoadFailed() : reply.message;
    m_model->setFavorites(m_favorites);
    _updateView();
}

// Types are compared trimmed and in upper case, so " usb " matches USB. NFS and SMB are shown as
// they are, being the same in every language here. An unknown type falls back to the label sent
// with the favourite, then to the raw type; if that is empty too, the card has no badge.
QString FileFavoritesScreen::_sourceName(const S &s, const FileFavorite &favorite)
{
    const QString type = favorite.sourceType.trimmed().toUpper();
    if (type == QLatin1String("LOCAL"))
        return s.favoriteSourceLocal();
    if (type == QLatin1String("DISK"))
        return s.favoriteSourceDisk();
    if (type == QLatin1String("USB"))
        return s.favoriteSourceUsb();
    if (type == QLatin1String("NFS") || type == QLatin1String("SMB"))
        return type;
    if (type == QLatin1String("BAIDU"))
        return s.favoriteSourceBaidu();
    if (type == QLatin1String("WEBDAV"))
        return s.favoriteSourceWebDav();
    if (favorite.sourceLabel && !favorite.sourceLabel->isEmpty())
        return *favorite.sourceLabel;
    return favorite.sourceType;
}

// The connection is checked before the browse flag, so a lost connection is reported as such and
// not as a missing feature.
void FileFavoritesScreen::_open(const FileFavorite &favorite)
{
    MdnsDeviceProvider *mdns = AppScope::find<MdnsDeviceProvider>(this);
    if (!mdns || !mdns->isHttpMainPathUsable()) {
        ToastUtils::show(this, S::of(this).pleaseConnectDeviceFirst());
        return;
    }
    if (!m_browseSupported) {
        ToastUtils::show(this, S::of(this).fileFavoritesBrowseUnsupported());
        return;
    }
    FileFavoriteBrowseScreen::open(this, favorite, m_playSupported);
}
