#include "applemusic/presentation/widgets/apple_music_song_action_sheet.h"

#include "applemusic/data/services/apple_music_service.h"
#include "core/utils/task_utils.h"
#include "presentation/navigation/navigator.h"
#include "presentation/widgets/common/app_assets.h"
#include "presentation/widgets/common/bottom_sheet.h"
#include "presentation/widgets/common/cover_image_cache.h"
#include "presentation/widgets/common/ui_text.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStackedLayout>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <QCoro/QCoroSignal>

namespace {

const QColor kPanel(0x1C, 0x1C, 0x1E);
const QColor kSecondary(0x8D, 0x8E, 0x91);
const QColor kAccent(0xFF, 0x2D, 0x55);
constexpr int kCoverSide = 52;

QLabel *plainLabel(const QString &text, int px, int weight, const QColor &color, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    QFont font = label->font();
    font.setPixelSize(px);
    font.setWeight(QFont::Weight(weight));
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    label->setProperty("fullText", text);
    label->setText(text);
    return label;
}

// The song's cover: the artwork, or a dark tile with the title's first letter ("S" without one).
class SheetCover : public QWidget {
public:
    SheetCover(const QString &artworkUrl, const QString &title, QWidget *parent)
        : QWidget(parent)
        , m_letter(title.trimmed().isEmpty() ? QStringLiteral("S") : title.trimmed().left(1))
    {
        setFixedSize(kCoverSide, kCoverSide);
        const QString url = artworkUrl.trimmed();
        if (url.isEmpty())
            return;
        QPointer<SheetCover> self(this);
        CoverImageCache::instance().request(CoverImageCache::Source::network, url, QSize(kCoverSide, kCoverSide) * 2, this,
                                            [self](const QImage &image) {
                                                if (self && !image.isNull()) {
                                                    self->m_image = image;
                                                    self->update();
                                                }
                                            });
    }
    bool showsLetter() const { return m_image.isNull(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), 8, 8);
        painter.setClipPath(clip);
        if (!m_image.isNull()) {
            painter.drawImage(QRectF(rect()), m_image);
            return;
        }
        QLinearGradient gradient(0, 0, width(), height());
        gradient.setColorAt(0, QColor(0x3A, 0x3D, 0x44));
        gradient.setColorAt(1, QColor(0x16, 0x17, 0x1A));
        painter.fillRect(rect(), gradient);
        QFont font = painter.font();
        font.setPixelSize(20);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(rect(), Qt::AlignCenter, m_letter);
    }

private:
    QString m_letter;
    QImage m_image;
};

QWidget *sheetHeader(const QString &title, const QString &subtitle, const QString &artworkUrl, bool translate, QWidget *parent,
                     QWidget *trailing = nullptr, const QString &heading = QString())
{
    auto *header = new QWidget(parent);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(20, 4, 12, 12);
    row->setSpacing(12);
    row->addWidget(new SheetCover(artworkUrl, title, header));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    if (!heading.isEmpty())
        texts->addWidget(plainLabel(localizedUiText(parent, heading), 17, QFont::Bold, Qt::white, header));
    const QString shownTitle = translate ? localizedUiText(parent, title) : title;
    QLabel *titleLabel = plainLabel(shownTitle, heading.isEmpty() ? 16 : 14, heading.isEmpty() ? QFont::DemiBold : QFont::Normal,
                                    heading.isEmpty() ? QColor(Qt::white) : kSecondary, header);
    titleLabel->setObjectName(QStringLiteral("apple-sheet-title"));
    texts->addWidget(titleLabel);
    if (!subtitle.trimmed().isEmpty()) {
        QLabel *sub = plainLabel(translate ? localizedUiText(parent, subtitle) : subtitle, 13, QFont::Normal, kSecondary, header);
        sub->setObjectName(QStringLiteral("apple-sheet-subtitle"));
        texts->addWidget(sub);
    }
    row->addLayout(texts, 1);
    if (trailing)
        row->addWidget(trailing, 0, Qt::AlignTop);
    return header;
}

QFrame *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: #1FFFFFFF;"));
    return line;
}

// Header texts start at the reading side (Arabic: the right).
void alignToReadingSide(QWidget *sheet)
{
    const bool rtl = sheet->layoutDirection() == Qt::RightToLeft || QGuiApplication::layoutDirection() == Qt::RightToLeft;
    for (QLabel *label : sheet->findChildren<QLabel *>()) {
        if (label->objectName().startsWith(QLatin1String("apple-sheet")) || label->property("fullText").isValid())
            if (!(label->alignment() & Qt::AlignHCenter))
                label->setAlignment(Qt::AlignAbsolute | Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft));
    }
}

void paintPanel(QWidget *widget)
{
    QPainter painter(widget);
    painter.fillRect(widget->rect(), kPanel);
}

// A pixmap of the asset in white, else a small round mark so the row keeps its icon slot.
QPixmap rowIcon(const QString &asset, qreal dpr)
{
    QPixmap icon = AppAssets::pixmap(asset, QSize(22, 22), dpr, Qt::white);
    if (!icon.isNull())
        return icon;
    icon = QPixmap(QSize(22, 22) * dpr);
    icon.setDevicePixelRatio(dpr);
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::white, 2));
    painter.drawEllipse(QRectF(3, 3, 16, 16));
    return icon;
}

} // namespace

// Options

AppleMusicSongActionSheetOption AppleMusicSongActionSheetOption::addToLibrary(std::function<void()> action)
{
    return {QStringLiteral("添加到资料库"), QStringLiteral("assets/images/applemusic/action_library.svg"), std::move(action)};
}

AppleMusicSongActionSheetOption AppleMusicSongActionSheetOption::addToMyPlaylist(std::function<void()> action)
{
    return {QStringLiteral("添加到我的歌单"), QStringLiteral("assets/images/applemusic/action_my_playlist.svg"), std::move(action)};
}

AppleMusicSongActionSheetOption AppleMusicSongActionSheetOption::addToCurrentPlaylist(std::function<void()> action)
{
    return {QStringLiteral("添加到当前播放列表"), QStringLiteral("assets/images/applemusic/action_queue.svg"), std::move(action)};
}

AppleMusicSongActionSheetOption AppleMusicSongActionSheetOption::openArtist(std::function<void()> action)
{
    return {QStringLiteral("查看艺人"), QStringLiteral("assets/images/applemusic/action_artist.svg"), std::move(action)};
}

AppleMusicSongActionSheetOption AppleMusicSongActionSheetOption::openAlbum(std::function<void()> action)
{
    return {QStringLiteral("查看专辑"), QStringLiteral("assets/images/applemusic/action_album.svg"), std::move(action)};
}

// Song action sheet

namespace {

const QString kRowStyle = QStringLiteral("QPushButton { color: white; background: transparent; border: none; text-align: %1; padding: 0 20px; }"
                                         "QPushButton:hover, QPushButton[keyboardFocus=\"true\"] { background: #14FFFFFF; }");

SongActionSheetLook appleSheetLook()
{
    SongActionSheetLook look;
    look.objectName = QStringLiteral("appleMusicSongActionSheet");
    look.titleName = QStringLiteral("apple-sheet-title");
    look.subtitleName = QStringLiteral("apple-sheet-subtitle");
    look.rowName = QStringLiteral("apple-sheet-option-%1");
    look.maxWidth = _AppleMusicSongActionSheet::kMaxWidth;
    look.hint = QSize(_AppleMusicSongActionSheet::kMaxWidth, 28 + kCoverSide + 16 + 1 + 12);
    look.margins = QMargins(0, 0, 0, 12);
    look.headerMargins = QMargins(20, 4, 12, 12);
    look.centreTexts = false;
    look.ownPanel = false;
    look.paintPanel = &paintPanel;
    // The song's texts read in the active language.
    look.label = [](const QString &text, bool title, QWidget *parent) {
        return title ? plainLabel(localizedUiText(parent, text), 16, QFont::DemiBold, Qt::white, parent)
                     : plainLabel(localizedUiText(parent, text), 13, QFont::Normal, kSecondary, parent);
    };
    look.divider = QColor::fromRgba(0x1FFFFFFF);
    look.rowHeight = _AppleMusicSongActionSheet::kRowHeight;
    look.row = [](const QString &label, const SongActionOption &option, QWidget *sheet) -> QAbstractButton * {
        auto *row = new QPushButton(sheet);
        row->setFixedHeight(_AppleMusicSongActionSheet::kRowHeight);
        row->setCursor(Qt::PointingHandCursor);
        row->setIcon(rowIcon(option.iconAsset, sheet->devicePixelRatioF()));
        row->setIconSize(QSize(22, 22));
        row->setText(QStringLiteral("  ") + label);
        QFont font = row->font();
        font.setPixelSize(16);
        row->setFont(font);
        row->setStyleSheet(kRowStyle.arg(QStringLiteral("left")));
        return row;
    };
    return look;
}

QList<SongActionOption> optionRows(const QStringList &labels, const QStringList &icons)
{
    QList<SongActionOption> rows;
    for (int i = 0; i < labels.size(); ++i)
        rows.append({labels.at(i), icons.value(i), {}});
    return rows;
}

} // namespace

_AppleMusicSongActionSheet::_AppleMusicSongActionSheet(const QString &title, const QString &subtitle, const QString &artworkUrl,
                                                       QStringList labels, QStringList icons, QWidget *parent)
    : SongActionSheet({title, subtitle, [artworkUrl, title](QWidget *header) -> QWidget * { return new SheetCover(artworkUrl, title, header); }},
                      optionRows(labels, icons), appleSheetLook(), parent)
{
    setFocusPolicy(Qt::StrongFocus);
}

QWidget *_AppleMusicSongActionSheet::row(int index) const { return rows().value(index); }

void _AppleMusicSongActionSheet::showEvent(QShowEvent *event)
{
    SongActionSheet::showEvent(event);
    // The texts start at the reading side: the direction is known once the sheet is placed.
    const bool rtl = layoutDirection() == Qt::RightToLeft || QGuiApplication::layoutDirection() == Qt::RightToLeft;
    alignToReadingSide(this);
    for (QAbstractButton *row : rows())
        row->setStyleSheet(kRowStyle.arg(rtl ? QStringLiteral("right") : QStringLiteral("left")));
}

QCoro::Task<> showAppleMusicSongActionSheet(QWidget *context, QString title, QString subtitle, QString artworkUrl,
                                            QList<AppleMusicSongActionSheetOption> options)
{
    QStringList labels, icons;
    QList<SongActionOption> rows;
    for (const AppleMusicSongActionSheetOption &option : options) {
        labels.append(option.label);
        icons.append(option.iconAsset);
        rows.append({option.label, option.iconAsset, option.action});
    }
    co_await showSongActionSheet(context, rows, QStringLiteral("/apple_music_song_actions"), [title, subtitle, artworkUrl, labels, icons] {
        return new _AppleMusicSongActionSheet(title, subtitle, artworkUrl, labels, icons);
    });
}

// Playlist picker

_AppleMusicPlaylistPickerSheet::_AppleMusicPlaylistPickerSheet(AppleMusicService *service, const QString &title, const QString &subtitle,
                                                               const QString &artworkUrl, int maxHeight, QWidget *parent)
    : QWidget(parent)
    , m_service(service)
    , m_maxHeight(maxHeight)
{
    setObjectName(QStringLiteral("appleMusicPlaylistPicker"));
    setMaximumWidth(_AppleMusicSongActionSheet::kMaxWidth);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 12);
    column->setSpacing(0);
    auto *close = new QToolButton(this);
    close->setObjectName(QStringLiteral("apple-picker-close"));
    close->setAutoRaise(true);
    close->setText(QStringLiteral("✕"));
    close->setFixedSize(36, 36);
    close->setStyleSheet(QStringLiteral("QToolButton { color: white; background: transparent; border: none; font-size: 18px; }"
                                        "QToolButton:hover { background: #22FFFFFF; border-radius: 18px; }"));
    close->setAccessibleName(localizedUiText(this, QStringLiteral("关闭")));
    connect(close, &QToolButton::clicked, this, &_AppleMusicPlaylistPickerSheet::closeRequested);
    // The song's own title and subtitle are shown as the service wrote them.
    column->addWidget(sheetHeader(title, subtitle, artworkUrl, false, this, close, QStringLiteral("添加到歌单")));
    column->addWidget(divider(this));

    auto *body = new QWidget(this);
    m_states = new QStackedLayout(body);
    auto *loading = plainLabel(QStringLiteral("…"), 28, QFont::Bold, kAccent, body);
    loading->setObjectName(QStringLiteral("apple-picker-loading"));
    loading->setAlignment(Qt::AlignCenter);
    m_states->addWidget(loading);

    auto *error = new QWidget(body);
    auto *errorColumn = new QVBoxLayout(error);
    m_errorLabel = plainLabel(QString(), 14, QFont::Normal, QColor(255, 255, 255, 204), error);
    m_errorLabel->setObjectName(QStringLiteral("apple-picker-error"));
    m_errorLabel->setAlignment(Qt::AlignCenter);
    m_errorLabel->setWordWrap(true);
    errorColumn->addStretch(1);
    errorColumn->addWidget(m_errorLabel);
    auto *retry = new QPushButton(localizedUiText(this, QStringLiteral("重试")), error);
    retry->setObjectName(QStringLiteral("apple-picker-retry"));
    retry->setFlat(true);
    retry->setStyleSheet(QStringLiteral("QPushButton { color: #FF2D55; background: transparent; border: none; padding: 8px 16px; }"));
    connect(retry, &QPushButton::clicked, this, [this] { runDetached(_loadPlaylists(), QStringLiteral("[AppleMusicPlaylistPicker] load")); });
    errorColumn->addWidget(retry, 0, Qt::AlignHCenter);
    errorColumn->addStretch(1);
    m_states->addWidget(error);

    auto *empty = plainLabel(localizedUiText(this, QStringLiteral("我的歌单为空")), 14, QFont::Normal, QColor(255, 255, 255, 178), body);
    empty->setObjectName(QStringLiteral("apple-picker-empty"));
    empty->setAlignment(Qt::AlignCenter);
    m_states->addWidget(empty);

    m_list = new QListWidget(body);
    m_list->setObjectName(QStringLiteral("apple-picker-list"));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setIconSize(QSize(44, 44));
    m_list->setUniformItemSizes(true);
    m_list->setStyleSheet(QStringLiteral("QListWidget { background: transparent; color: white; font-size: 15px; padding: 0 12px; }"
                                         "QListWidget::item { height: 60px; padding: 0 8px; }"
                                         "QListWidget::item:hover, QListWidget::item:selected { background: #14FFFFFF; }"));
    connect(m_list, &QListWidget::itemActivated, this, [this](QListWidgetItem *item) {
        const int row = m_list->row(item);
        if (row >= 0 && row < m_playlists.size())
            Q_EMIT picked(m_playlists[row]);
    });
    connect(m_list, &QListWidget::itemClicked, m_list, &QListWidget::itemActivated);
    m_states->addWidget(m_list);
    column->addWidget(body, 1);
    render();
    runDetached(_loadPlaylists(), QStringLiteral("[AppleMusicPlaylistPicker] load"));
}

_AppleMusicPlaylistPickerSheet::~_AppleMusicPlaylistPickerSheet() { *m_alive = false; }

QSize _AppleMusicPlaylistPickerSheet::sizeHint() const
{
    const int wanted = 28 + kCoverSide + 16 + 1 + qMax(160, int(m_playlists.size()) * 60) + 12;
    return QSize(_AppleMusicSongActionSheet::kMaxWidth, m_maxHeight > 0 ? qMin(wanted, m_maxHeight) : wanted);
}

void _AppleMusicPlaylistPickerSheet::paintEvent(QPaintEvent *) { paintPanel(this); }

void _AppleMusicPlaylistPickerSheet::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    alignToReadingSide(this);
}

void _AppleMusicPlaylistPickerSheet::render()
{
    if (m_loading) {
        m_states->setCurrentIndex(0);
    } else if (!m_errorText.isEmpty()) {
        m_errorLabel->setText(localizedUiText(this, m_errorText));
        m_states->setCurrentIndex(1);
    } else if (m_playlists.isEmpty()) {
        m_states->setCurrentIndex(2);
    } else {
        m_list->clear();
        for (const AppleMusicItem &playlist : m_playlists) {
            QString text = playlist.title.trimmed().isEmpty() ? playlist.id : playlist.title;
            if (!playlist.subtitle.trimmed().isEmpty())
                text += u'\n' + playlist.subtitle.trimmed();
            auto *item = new QListWidgetItem(text, m_list);
            item->setSizeHint(QSize(0, 60));
        }
        m_states->setCurrentWidget(m_list);
    }
    updateGeometry();
}

QCoro::Task<> _AppleMusicPlaylistPickerSheet::_loadPlaylists()
{
    std::shared_ptr<bool> alive = m_alive;
    m_loading = true;
    m_errorText.clear();
    render();
    ServiceResult<QList<AppleMusicItem>> loaded(
        ServiceFailure{ServiceFailureKind::unknown, std::nullopt, QStringLiteral("Apple Music service unavailable")});
    if (m_service) {
        auto read = m_service->getLibraryPlaylists(kPageSize, 0);
        loaded = co_await std::move(read);
    }
    if (!*alive)
        co_return;
    m_playlists.clear();
    if (!loaded) {
        m_errorText = QStringLiteral("加载我的歌单失败: ") + loaded.failure().message;
    } else {
        for (const AppleMusicItem &playlist : loaded.value()) {
            if (!playlist.id.trimmed().isEmpty())
                m_playlists.append(playlist);
        }
    }
    m_loading = false;
    render();
}

QCoro::Task<std::optional<AppleMusicItem>> showAppleMusicPlaylistPickerSheet(QWidget *context, AppleMusicService *service, QString title,
                                                                            QString subtitle, QString artworkUrl)
{
    Navigator *navigator = Navigator::rootOf(context);
    if (!navigator || !service)
        co_return std::nullopt;
    auto chosen = std::make_shared<std::optional<AppleMusicItem>>();
    const int maxHeight = int(navigator->height() * _AppleMusicPlaylistPickerSheet::kMaxHeightFraction);
    QPointer<AppleMusicService> target(service);
    auto *route = new ModalBottomSheetRoute(
        [target, title, subtitle, artworkUrl, maxHeight, chosen]() -> QWidget * {
            auto *picker = new _AppleMusicPlaylistPickerSheet(target.data(), title, subtitle, artworkUrl, maxHeight);
            auto closeWith = [picker, chosen](std::optional<AppleMusicItem> result) {
                Navigator *owner = Navigator::of(picker);
                if (!owner || !owner->currentRoute() || !owner->currentRoute()->page() || !owner->currentRoute()->page()->isAncestorOf(picker))
                    return;
                *chosen = std::move(result);
                owner->pop(true);
            };
            QObject::connect(picker, &_AppleMusicPlaylistPickerSheet::picked, picker, [closeWith](const AppleMusicItem &playlist) { closeWith(playlist); });
            QObject::connect(picker, &_AppleMusicPlaylistPickerSheet::closeRequested, picker, [closeWith] { closeWith(std::nullopt); });
            return picker;
        },
        true, RouteSettings{QStringLiteral("/apple_music_playlist_picker"), {}});
    co_await navigator->push(route);
    co_return *chosen;
}
