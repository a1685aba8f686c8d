#include "kugoumusic/presentation/widgets/kugou_singer_picker_sheet.h"

#include "generated/l10n/app_localizations.h"
#include "kit/widgets/common/ui_text.h"
#include "kugoumusic/presentation/widgets/kugou_sheet_look.h"
#include "kugoumusic/presentation/widgets/kugou_style.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QLayout>

namespace {

QString displaySingerName(const KugouSongSinger &singer)
{
    const QString name = singer.singerName.trimmed();
    return name.isEmpty() ? QStringLiteral("未知歌手") : name;
}

SongPickerLook singerPickerLook(int singerCount)
{
    SongPickerLook look = KugouSheetLook::picker(QStringLiteral("kugou-singer-picker"), QFont::Normal);
    look.hint = QSize(480, KugouSingerPickerSheet::heightFor(singerCount));
    look.margins = QMargins(0, 24, 0, 8);
    look.headingMargins = QMargins(20, 0, 12, 8);
    look.rowName = QStringLiteral("kugou-singer-row-%1");
    look.singleLine = true;
    look.trailing = [](QWidget *row) {
        return KugouSheetLook::label(row->layoutDirection() == Qt::RightToLeft ? QStringLiteral("‹") : QStringLiteral("›"), 20, QFont::Normal,
                                     QColor::fromRgba(KugouColors::grey), row);
    };
    return look;
}

QList<SongPickerRow> singerRows(const QList<KugouSongSinger> &singers)
{
    QList<SongPickerRow> rows;
    for (const KugouSongSinger &singer : singers) {
        const QString name = localizedUiText(nullptr, displaySingerName(singer));
        const QString avatar = singer.avatarUrl;
        rows.append({name, QString(), [name, avatar](QWidget *row) -> QWidget * { return new KugouSheetCover(name, avatar, false, 44, true, row); }});
    }
    return rows;
}

} // namespace

int KugouSingerPickerSheet::heightFor(int singerCount) { return qBound(220, singerCount * 64 + 120, 460); }

KugouSingerPickerSheet::KugouSingerPickerSheet(const QList<KugouSongSinger> &singers, QWidget *parent)
    : SongPickerSheet(QStringLiteral("选择歌手"), singerRows(singers), singerPickerLook(int(singers.size())), parent)
{
    SheetRowButton *close = KugouSheetLook::headingButton(QStringLiteral("kugou-singer-picker-close"), S::of(this).closeAction(),
                                                          QStringLiteral(":/assets/images/kugou_icons/close.svg"), this);
    close->setFixedSize(36, 36);
    close->layout()->setContentsMargins(7, 7, 7, 7);
    connect(close, &QAbstractButton::clicked, this, [this] { popSheetIfCurrent(this); });
    addHeadingWidget(close);
}
