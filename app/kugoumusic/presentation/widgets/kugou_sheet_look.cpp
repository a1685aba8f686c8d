#include "kugoumusic/presentation/widgets/kugou_sheet_look.h"

#include "kit/widgets/common/ui_text.h"
#include "kit/widgets/music/song_action_sheet.h"
#include "kugoumusic/presentation/widgets/kugou_music_generated_cover.h"
#include "kugoumusic/presentation/widgets/kugou_style.h"
#include "kugoumusic/presentation/widgets/kugou_widget_kit.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtSvg/QSvgRenderer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>

namespace {

constexpr quint32 kSheetPanel = 0xFF17171A;
constexpr quint32 kSheetDivider = 0x1FFFFFFF;
constexpr quint32 kRowHover = 0x14FFFFFF;

class IconView : public QWidget {
public:
    IconView(const QPixmap &pixmap, QWidget *parent)
        : QWidget(parent)
        , m_pixmap(pixmap)
    {
        setFixedSize(22, 22);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.drawPixmap(QRectF(rect()), m_pixmap, QRectF(m_pixmap.rect()));
    }

private:
    QPixmap m_pixmap;
};

QColor rowHover() { return QColor::fromRgba(kRowHover); }

void paintPanel(QWidget *sheet) { paintRoundedSheetPanel(sheet, QColor::fromRgba(kSheetPanel), QColor(255, 255, 255, 60), 36, 20); }

} // namespace

KitSheetLook KugouSheetLook::frame(const QString &name)
{
    KitSheetLook look;
    look.objectName = name;
    look.paintPanel = &paintPanel;
    look.focusOnShow = true;
    look.divider = QColor::fromRgba(kSheetDivider);
    look.hover = rowHover();
    return look;
}

QLabel *KugouSheetLook::label(const QString &text, int px, QFont::Weight weight, const QColor &colour, QWidget *parent)
{
    QLabel *label = kugouDetailLabel(text, px, weight, colour, parent);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

QPixmap KugouSheetLook::svg(const QString &resource, int size, qreal dpr)
{
    QSvgRenderer svg(resource);
    if (!svg.isValid())
        return QPixmap();
    QPixmap pixmap(QSize(size, size) * dpr);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    svg.render(&p, QRectF(0, 0, size * dpr, size * dpr));
    p.end();
    pixmap.setDevicePixelRatio(dpr);
    return pixmap;
}

SongPickerLook KugouSheetLook::picker(const QString &name, QFont::Weight titleWeight)
{
    SongPickerLook look{frame(name)};
    look.label = [titleWeight](const QString &text, SongPickerLook::Text role, QWidget *parent) {
        switch (role) {
        case SongPickerLook::Text::heading:
            return label(localizedUiText(parent, text), 17, QFont::DemiBold, Qt::white, parent);
        case SongPickerLook::Text::title:
            return label(text, 15, titleWeight, Qt::white, parent);
        case SongPickerLook::Text::subtitle:
            break;
        }
        return label(text, 12, QFont::Normal, QColor::fromRgba(KugouColors::grey), parent);
    };
    return look;
}

SheetRowButton *KugouSheetLook::headingButton(const QString &name, const QString &accessibleName, const QString &icon, QWidget *sheet)
{
    auto *button = new SheetRowButton(rowHover(), sheet);
    button->setObjectName(name);
    button->setAccessibleName(accessibleName);
    new QHBoxLayout(button);
    button->layout()->addWidget(new IconView(svg(icon, 22, sheet->devicePixelRatioF()), button));
    return button;
}

KugouSheetCover::KugouSheetCover(const QString &title, const QString &coverUrl, bool defaultArtwork, int size, bool round, QWidget *parent)
    : QWidget(parent)
    , m_title(title)
    , m_url(coverUrl.trimmed())
    , m_default(defaultArtwork)
    , m_round(round)
{
    setFixedSize(size, size);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void KugouSheetCover::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    QPainterPath clip;
    if (m_round)
        clip.addEllipse(r);
    else
        clip.addRoundedRect(r, 8, 8);
    p.setClipPath(clip);
    if (m_default) {
        QSvgRenderer svg(QStringLiteral(":/assets/images/svg/icon_kugou_playlist_default_cover.svg"));
        svg.render(&p, r);
        return;
    }
    KugouCoverSpec spec;
    spec.title = m_title;
    spec.label = m_title;
    spec.imageSource = m_url;
    spec.radius = m_round ? r.width() / 2 : 8;
    spec.labelInset = 4;
    KugouMusicGeneratedCover::paint(p, r, spec, m_covers.image(m_url, size()), devicePixelRatioF());
}
