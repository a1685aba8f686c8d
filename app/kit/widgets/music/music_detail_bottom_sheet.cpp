/*
 * Shows one song's details on a bottom sheet. The static show method passes a builder to
 * showAppBottomSheet; the constructor it runs picks a header by variant, then lays the pairs from
 * rowsFor in a two-column grid. The number of rows is kept for sizeHint. Closing goes through the
 * nearest navigator, either from the event filter on the sheet or from the close button of the
 * search-result variant.
 */
#include "kit/widgets/music/music_detail_bottom_sheet.h"

#include "core/localization/hardcoded_ui_text.h"
#include "core/utils/peer_time.h"
#include "generated/l10n/app_localizations.h"
#include "kit/navigation/navigator.h"
#include "kit/theme/theme_palette.h"
#include "kit/widgets/common/bottom_sheet.h"
#include "kit/widgets/common/reading_side.h"
#include "kit/widgets/common/shared_music_cover_widget.h"
#include "kit/widgets/common/themed_label.h"
#include "kit/widgets/music/music_icons.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

namespace {

// A missing artist and an empty one both give the fallback. The dereference is reached only when
// value_or returned some text, so the optional holds a value there.
QString orUnknownArtist(const std::optional<QString> &artist)
{
    return artist.value_or(QString()).isEmpty() ? QStringLiteral("未知艺术家") : *artist;
}

// The sheet closes on a tap anywhere on it.
class TapToClose : public QObject {
public:
    using QObject::QObject;

protected:
    // Acts on the release of any mouse button that reaches the sheet, and returns false so that
    // the event still goes its normal way. A left click on the close button is accepted by that
    // button and does not travel up to the sheet, so it does not pop a second route through this
    // filter.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonRelease)
            if (auto *w = qobject_cast<QWidget *>(watched))
                if (Navigator *owner = Navigator::of(w))
                    owner->pop();
        return false;
    }
};

// The close button of a sheet's title bar.
class CloseButton : public QAbstractButton {
public:
    explicit CloseButton(QWidget *parent)
        : QAbstractButton(parent)
    {
        setObjectName(QStringLiteral("musicDetailClose"));
        setCursor(Qt::PointingHandCursor);
        setFixedSize(32, 32);
        connect(this, &QAbstractButton::clicked, this, [this] {
            if (Navigator *owner = Navigator::of(this))
                owner->pop();
        });
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The integer centre of the 32 px button is (15, 15), so the 18 px icon box runs from 6 to
        // 24 on both axes.
        MusicIcons::paint(p, MusicIcons::Icon::close, QRectF(rect().center().x() - 9, rect().center().y() - 9, 18, 18),
                          ThemePalette::of(this).primaryText);
    }
};

} // namespace

// Both divisions drop the remainder, so a time is never rounded up: 125999 ms gives 2 minutes and
// 125 % 60 = 5 seconds, shown as "02:05". The range check comes first, so the arithmetic does not
// see a negative time.
QString MusicDetailBottomSheet::formatDuration(qint64 ms)
{
    if (!PeerTime::ms(ms))
        return PeerTime::unknownText();
    const qint64 minutes = ms / 60000;
    const qint64 seconds = (ms / 1000) % 60;
    return QStringLiteral("%1:%2").arg(minutes, 2, 10, QLatin1Char('0')).arg(seconds, 2, 10, QLatin1Char('0'));
}

QString MusicDetailBottomSheet::formatShortDuration(qint64 ms)
{
    if (!PeerTime::ms(ms))
        return PeerTime::unknownText();
    return QStringLiteral("%1:%2").arg(ms / 60000).arg((ms / 1000) % 60, 2, 10, QLatin1Char('0'));
}

// The context serves only to find the localized texts. The order of the appends is the order on
// the sheet, and rows that depend on known values make the count vary: library gives 4 or 5 rows,
// album 4, artist 4 to 7, playlist 3 to 5 and searchResult 4 to 6. Callers must not assume a fixed
// index for a row that follows an optional one.
QList<QPair<QString, QString>> MusicDetailBottomSheet::rowsFor(const QWidget *context, const MusicModel &m, Variant variant)
{
    const S &s = S::of(context);
    QList<QPair<QString, QString>> rows;
    switch (variant) {
    case Variant::library:
        rows.append({s.labelAlbum(), m.album() ? *m.album() : s.unknownAlbum()});
        rows.append({s.labelArtist(), orUnknownArtist(m.artist())});
        rows.append({s.labelFormat(), m.format() ? *m.format() : s.unknownFormat()});
        rows.append({s.labelFilePath(), m.path()});
        if (m.duration())
            rows.append({s.labelDuration(), formatDuration(*m.duration())});
        break;
    case Variant::album:
        rows.append({s.labelPlayDuration(), m.formattedDuration()});
        rows.append({s.labelAudioQuality(), m.audioQuality()});
        rows.append({s.labelFileSize(), m.formattedSize()});
        rows.append({s.labelFilePath(), m.path()});
        break;
    case Variant::artist:
        rows.append({s.labelAlbum(), m.album() ? *m.album() : s.unknownAlbum()});
        rows.append({s.labelArtist(), orUnknownArtist(m.artist())});
        rows.append({s.labelDuration(), m.formattedDuration()});
        rows.append({s.labelFormat(), m.format() ? *m.format() : s.statusUnknown()});
        if (m.bitRate())
            rows.append({s.labelBitRate(), QString::number(*m.bitRate()) + QStringLiteral(" kbps")});
        if (m.sampleRate())
            rows.append({s.labelSampleRate(), QString::number(*m.sampleRate()) + QStringLiteral(" Hz")});
        if (m.bitDepth())
            rows.append({s.labelBitDepth(), QString::number(*m.bitDepth()) + QStringLiteral(" bit")});
        break;
    // The braces give this case its own scope. Without them the names would clash with those of
    // the next case, and the jump to it would cross their initialisation, which C++ rejects.
    case Variant::playlist: {
        const auto label = [](const char *text) { return localizeHardcodedUiText(QString::fromUtf8(text)); };
        rows.append({label("歌曲名称"), m.displayTitle()});
        const QString artist = m.artist().value_or(QString());
        rows.append({label("艺术家"), artist.isEmpty() ? label("未知艺术家") : artist});
        // Folds a missing album into an empty one, so that a single test picks the fallback text
        // for both.
        const QString album = m.album().value_or(QString());
        rows.append({label("专辑"), album.isEmpty() ? localizeHardcodedUiText(QStringLiteral("未知专辑")) : album});
        if (!m.format().value_or(QString()).isEmpty())
            rows.append({label("格式"), m.format()->toUpper()});
        if (!m.path().isEmpty())
            rows.append({label("路径"), m.path()});
        break;
    }
    case Variant::searchResult: {
        rows.append({s.titleLabel(), m.displayTitle()});
        const QString artist = m.artist().value_or(QString());
        rows.append({s.neteaseArtistLabel(), artist.isEmpty() ? localizeHardcodedUiText(QStringLiteral("未知艺术家")) : artist});
        const QString album = m.album().value_or(QString());
        rows.append({s.neteaseAlbumLabel(), album.isEmpty() ? localizeHardcodedUiText(QStringLiteral("未知专辑")) : album});
        if (!m.format().value_or(QString()).isEmpty())
            rows.append({s.formatLabel(), m.format()->toUpper()});
        // A missing, zero or negative duration leaves the row out; the dereference below is
        // reached only with a positive value.
        if (m.duration().value_or(0) > 0)
            rows.append({s.labelDuration(), formatShortDuration(*m.duration())});
        rows.append({s.path(), m.path()});
        break;
    }
    }
    return rows;
}

MusicDetailBottomSheet::MusicDetailBottomSheet(const MusicModel &music, Variant variant, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("musicDetailSheet"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 8, 20, 16);
    column->setSpacing(20);
    auto *header = new QHBoxLayout;
    header->setSpacing(16);
    // These two variants name the song in their first row, so the header carries a sheet title
    // instead. The title's stretch of 1 takes the free width and pushes the close button, where
    // there is one, to the trailing edge.
    if (variant == Variant::playlist || variant == Variant::searchResult) {
        // A title bar naming the sheet; the song itself is the first row.
        const S &s = S::of(this);
        auto *title = new ThemedLabel(variant == Variant::playlist ? s.songInfo() : s.songDetails(), ThemedLabel::Role::title, this);
        title->setObjectName(QStringLiteral("musicDetailTitle"));
        QFont bold = title->font();
        bold.setBold(true);
        title->setFont(bold);
        header->addWidget(title, 1);
        if (variant == Variant::searchResult)
            header->addWidget(new CloseButton(this));
        column->addLayout(header);
    } else {
        header->addWidget(new SharedMusicCoverWidget(music, 60, 8, std::nullopt, this));
        auto *texts = new QVBoxLayout;
        texts->setSpacing(4);
        texts->addStretch(1);
        auto *title = new ThemedLabel(music.displayTitle(), ThemedLabel::Role::title, this);
        keepOnReadingSide(title);
        texts->addWidget(title);
        auto *artist = new ThemedLabel(orUnknownArtist(music.artist()), ThemedLabel::Role::secondary, this);
        keepOnReadingSide(artist);
        texts->addWidget(artist);
        texts->addStretch(1);
        header->addLayout(texts, 1);
        column->addLayout(header);
    }

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(10);
    grid->setColumnMinimumWidth(0, 80);
    grid->setColumnStretch(1, 1);
    const auto rows = rowsFor(this, music, variant);
    for (int i = 0; i < rows.size(); ++i) {
        auto *label = new ThemedLabel(rows[i].first, ThemedLabel::Role::secondary, this);
        label->setAlignment(Qt::AlignTop | Qt::AlignLeading);
        auto *value = new ThemedLabel(rows[i].second, ThemedLabel::Role::primary, this);
        // Lets a long value such as a path grow downwards instead of asking for a wider sheet.
        value->setWordWrap(true);
        keepOnReadingSide(value);
        // The number in the name is the pair's index in rowsFor, so a value widget can be found by
        // its row.
        value->setObjectName(QStringLiteral("musicDetailValue_%1").arg(i));
        grid->addWidget(label, i, 0, Qt::AlignTop);
        grid->addWidget(value, i, 1, Qt::AlignTop);
    }
    m_rows = int(rows.size());
    column->addLayout(grid);
    // The filter is a child of the sheet and is deleted with it.
    auto *closer = new TapToClose(this);
    installEventFilter(closer);
}

// The height is the larger of the layout's own hint and a floor that grows by 30 for each row. The
// 8, 60 and 20 match the top margin, cover size and column spacing set in the constructor, so they
// should change together. With 4 rows the floor is 8 + 60 + 20 + 120 + 24 = 232.
QSize MusicDetailBottomSheet::sizeHint() const
{
    return QSize(360, std::max(QWidget::sizeHint().height(), 8 + 60 + 20 + m_rows * 30 + 24));
}

// The builder captures the song by value, so it does not depend on the caller's reference staying
// valid, and it creates the sheet without a parent.
void MusicDetailBottomSheet::show(QWidget *context, const MusicModel &music, Variant variant)
{
    showAppBottomSheet(context, [music, variant]() -> QWidget * { return new MusicDetailBottomSheet(music, variant); }, true,
                       RouteSettings{QStringLiteral("/music_details"), {}});
}
