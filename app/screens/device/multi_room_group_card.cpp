/*
 * Builds the card of a device that leads a group, and the volume row it uses for the group and for
 * each linked device. The constructor makes the fixed widgets once; setData then stores a snapshot
 * and pushes it into them, and _rebuildMembers brings the member rows in line with it. User input
 * travels the other way: a click or slider move goes through the matching callback, and no handler
 * here edits m_data, so the owner answers with another setData. Values written by setData don't
 * come back as volume callbacks, because setValueDb blocks the slider's signals.
 */
#include "screens/device/multi_room_group_card.h"

#include "core/utils/volume_display_utils.h"
#include "generated/l10n/app_localizations.h"
#include "screens/device/device_card_delegate.h"
#include "screens/device/device_card_icon_button.h"
#include "screens/device/device_card_label.h"
#include "screens/device/device_card_pill_button.h"
#include "screens/device/device_card_slider.h"
#include "screens/device/device_model_picture.h"
#include "screens/device/device_now_playing_cover.h"
#include "kit/theme/theme_palette.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

namespace {

// Width of the name column, used for the group label and for every member name; both must keep
// using it or the sliders no longer start at the same place.
constexpr int kNameColumn = 96;

// The pill with the number of linked devices.
class CountPill : public DeviceCardLabel {
public:
    using DeviceCardLabel::DeviceCardLabel;
    // Adds room for the rounded ends around the bare text: 8 pixels on the left and right, 2 above
    // and below. A text of 70 by 16 asks for 86 by 20.
    QSize sizeHint() const override { return DeviceCardLabel::sizeHint() + QSize(16, 4); }
    // The minimum equals the wish, so a tight title row takes its space from the name and not from
    // the pill.
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    // Replaces the label's own painting completely, which is why the text is drawn here too. A
    // corner radius of half the height turns the short sides into half circles.
    void paintEvent(QPaintEvent *) override
    {
        const ThemePalette p = ThemePalette::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = p.accent;
        fill.setAlphaF(0.18);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        painter.setPen(p.accent);
        painter.setFont(ThemePalette::of(this).captionFont());
        painter.drawText(rect(), Qt::AlignCenter, text());
    }
};

} // namespace

// ---- Volume.

MultiRoomPrototypeVolume::MultiRoomPrototypeVolume(const QString &label, QWidget *parent)
    : QWidget(parent)
{
    // The label isn't drawn by this widget; it serves as accessible name only, and the row's
    // visible name is a separate label placed by the card.
    setAccessibleName(label);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // The same -64 and 0 are the clamp limits in setValueDb, so a change of range has to touch
    // both.
    m_slider = new DeviceCardSlider(-64, 0, this);
    m_slider->setAccessibleName(label);
    row->addWidget(m_slider, 1);
    m_value = new DeviceCardLabel(ThemePalette::of(this).captionFont(), this);
    // A fixed width keeps the slider's length steady while the text beside it gets longer or
    // shorter.
    m_value->setFixedWidth(52);
    row->addWidget(m_value);
    auto report = [this](int value) {
        m_value->setText(VolumeDisplayUtils::formatDisplayValue(false, value));
        m_slider->setAccessibleDescription(m_value->text());
        // Tested at the moment of the move because the owner assigns onChanged after construction;
        // without it the text still follows the thumb.
        if (onChanged)
            onChanged(value);
    };
    connect(m_slider, &QSlider::sliderMoved, this, report);
    // Covers keys, wheel and page steps. actionTriggered is emitted before the slider has taken
    // over its new value, so the report is queued and reads value() afterwards. SliderMove is left
    // out because sliderMoved already reports drags.
    connect(m_slider, &QSlider::actionTriggered, this, [this, report](int action) {
        if (action != QAbstractSlider::SliderMove)
            QMetaObject::invokeMethod(this, [this, report] { report(m_slider->value()); }, Qt::QueuedConnection);
    });
    // Gives the value text and the accessible description a content before the owner sets a level.
    // No callback runs, since setValueDb doesn't go through report.
    setValueDb(-21);
}

// Shows a level that comes from the owner. A drag in progress wins: the incoming value is dropped,
// not kept for later, so the thumb doesn't jump under the finger.
void MultiRoomPrototypeVolume::setValueDb(int db)
{
    if (m_slider->isSliderDown())
        return;
    // Levels outside the scale land on its ends: 5 becomes 0 and -80 becomes -64.
    const int v = std::clamp(db, -64, 0);
    // Silences the slider for the rest of the method, so an incoming level can't be mistaken for a
    // user's change; the text and the description are therefore written by hand below.
    const QSignalBlocker block(m_slider);
    m_slider->setValue(v);
    m_value->setText(VolumeDisplayUtils::formatDisplayValue(false, v));
    m_slider->setAccessibleDescription(m_value->text());
}

int MultiRoomPrototypeVolume::valueDb() const { return m_slider->value(); }
QString MultiRoomPrototypeVolume::valueText() const { return m_value->text(); }

void MultiRoomPrototypeVolume::setColor(const QColor &color)
{
    m_slider->setColor(color);
    m_value->setColor(color);
}

// ---- Card.

MultiRoomPrototypeGroupCard::MultiRoomPrototypeGroupCard(Callbacks callbacks, QWidget *parent)
    : QWidget(parent)
    , m_callbacks(std::move(callbacks))
{
    setObjectName(QStringLiteral("multiRoomGroupCard"));
    const ThemePalette p = ThemePalette::of(this);
    // Texts are read from the localizations once for the fixed widgets; setData reads them again
    // for the texts that depend on the data.
    const S &s = S::of(this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 10, 16, 14);
    column->setSpacing(6);

    auto *top = new QHBoxLayout;
    top->setSpacing(4);
    m_picture = new DeviceModelPicture(DeviceCardDelegate::kPictureSize, this);
    top->addWidget(m_picture, 0, Qt::AlignVCenter);
    top->addStretch(1);
    m_link = new DeviceCardPillButton(QStringLiteral("assets/images/svg/icon_multi_room_link.svg"), this);
    m_link->setObjectName(QStringLiteral("multiRoomGroupLinkButton"));
    m_link->setText(s.multiRoomEditTitle());
    m_link->setAccessibleName(s.multiRoomEditTitle());
    // As with the other buttons, the callback is looked up at click time and an unset one makes
    // the click do nothing.
    connect(m_link, &QAbstractButton::clicked, this, [this] {
        if (m_callbacks.onLink)
            m_callbacks.onLink();
    });
    top->addWidget(m_link, 0, Qt::AlignVCenter);
    m_settings = new DeviceCardIconButton(QStringLiteral("assets/images/svg/icon_device_settings.svg"), 20, s.deviceSettings(), this);
    connect(m_settings, &QAbstractButton::clicked, this, [this] {
        if (m_callbacks.onSettings)
            m_callbacks.onSettings();
    });
    top->addWidget(m_settings, 0, Qt::AlignVCenter);
    m_more = new DeviceCardIconButton(QStringLiteral("assets/images/icon_more.png"), 22, s.more(), this);
    connect(m_more, &QAbstractButton::clicked, this, [this] {
        if (m_callbacks.onMore)
            m_callbacks.onMore();
    });
    top->addWidget(m_more, 0, Qt::AlignVCenter);
    column->addLayout(top);

    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    QFont bold = p.titleFont();
    bold.setBold(true);
    m_name = new DeviceCardLabel(bold, this);
    // Preferred lets a long name shrink, while the Fixed pill keeps its size. The stretch at the
    // end takes the spare width, so the pill stays right behind the name instead of at the card's
    // edge.
    m_name->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    titleRow->addWidget(m_name, 0);
    m_pill = new CountPill(p.captionFont(), this);
    m_pill->setObjectName(QStringLiteral("multiRoomLinkedCount"));
    m_pill->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    titleRow->addWidget(m_pill, 0, Qt::AlignVCenter);
    titleRow->addStretch(1);
    column->addLayout(titleRow);

    m_track = new QWidget(this);
    auto *track = new QHBoxLayout(m_track);
    track->setContentsMargins(0, 4, 0, 4);
    track->setSpacing(12);
    m_cover = new DeviceNowPlayingCover(60, 10, m_track);
    track->addWidget(m_cover);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title = new DeviceCardLabel(p.bodyFont(), m_track);
    m_artist = new DeviceCardLabel(p.captionFont(), m_track);
    // Equal stretches above and below centre the title and artist vertically beside the 60 pixel
    // cover.
    texts->addStretch(1);
    texts->addWidget(m_title);
    texts->addWidget(m_artist);
    texts->addStretch(1);
    track->addLayout(texts, 1);
    column->addWidget(m_track);

    // The group row and the member rows share one grid: name column, slider, value.
    auto *groupRow = new QHBoxLayout;
    groupRow->setSpacing(8);
    auto *groupLabel = new DeviceCardLabel(p.captionFont(), this);
    groupLabel->setText(s.multiRoomGroupVolume());
    groupLabel->setFixedWidth(kNameColumn);
    groupRow->addWidget(groupLabel);
    m_group = new MultiRoomPrototypeVolume(s.multiRoomGroupVolume(), this);
    m_group->setObjectName(QStringLiteral("multiRoomGroupVolume"));
    // The row knows nothing of groups: it reports decibels, and the card decides which callback
    // they belong to. Member rows do the same but add their id.
    m_group->onChanged = [this](int db) {
        if (m_callbacks.onGroupVolume)
            m_callbacks.onGroupVolume(db);
    };
    groupRow->addWidget(m_group, 1);
    // Starts with the collapsed picture and text, matching the member area hidden below; setData
    // switches both together.
    m_expand = new DeviceCardIconButton(QStringLiteral("assets/images/multiroom_prototype/chevron-down.svg"), 18, s.multiRoomExpandDevices(), this);
    m_expand->setObjectName(QStringLiteral("multiRoomExpandButton"));
    connect(m_expand, &QAbstractButton::clicked, this, [this] {
        if (m_callbacks.onToggleExpanded)
            m_callbacks.onToggleExpanded();
    });
    groupRow->addWidget(m_expand);
    column->addLayout(groupRow);

    // One host widget for all member rows, so expanding and collapsing is a single visibility
    // change and the rows keep their state.
    m_membersHost = new QWidget(this);
    m_membersLayout = new QVBoxLayout(m_membersHost);
    m_membersLayout->setContentsMargins(0, 0, 0, 0);
    m_membersLayout->setSpacing(4);
    column->addWidget(m_membersHost);
    m_membersHost->hide();

    const QColor primary = p.primaryText;
    for (DeviceCardLabel *label : {m_name, m_title})
        label->setColor(primary);
    for (DeviceCardLabel *label : {m_artist, groupLabel})
        label->setColor(p.secondaryText);
    m_group->setColor(primary);
    m_settings->setTint(primary);
    m_more->setTint(primary);
    m_expand->setTint(primary);
    QColor pill = primary;
    pill.setAlphaF(0.12);
    m_link->setColors(primary, pill);
}

QAbstractButton *MultiRoomPrototypeGroupCard::linkButton() const { return m_link; }
QAbstractButton *MultiRoomPrototypeGroupCard::expandButton() const { return m_expand; }
QAbstractButton *MultiRoomPrototypeGroupCard::settingsButton() const { return m_settings; }
QString MultiRoomPrototypeGroupCard::pillText() const { return m_pill->text(); }
QString MultiRoomPrototypeGroupCard::titleText() const { return m_title->text(); }

// Safe to call as often as the state changes: rows are reused while the member ids stay the same,
// and a slider held by the user keeps its position.
void MultiRoomPrototypeGroupCard::setData(const MultiRoomGroupCardData &data)
{
    const S &s = S::of(this);
    // Stored first because _rebuildMembers reads the members from m_data, not from the argument.
    m_data = data;
    m_picture->setAsset(DeviceCardDelegate::_getDeviceIcon(data.model), ThemePalette::of(this).secondaryText);
    m_name->setText(data.deviceName);
    // Asks the layout to measure the name again; the pill gets the same below, so it follows the
    // end of the new text.
    m_name->updateGeometry();
    m_pill->setText(s.multiRoomLinkedDevicesCount(data.linkedCount));
    m_pill->updateGeometry();
    m_track->setVisible(true);
    m_title->setText(data.title);
    m_artist->setText(data.artist);
    m_cover->setDefaultFor(data.coverTitle);
    m_cover->load(data.coverSources);
    m_group->setValueDb(data.groupVolumeDb);
    const QString expandLabel = data.expanded ? s.multiRoomCollapseDevices() : s.multiRoomExpandDevices();
    m_expand->setAccessibleName(expandLabel);
    m_expand->setToolTip(expandLabel);
    m_expand->setAsset(data.expanded ? QStringLiteral("assets/images/multiroom_prototype/chevron-up.svg")
                                     : QStringLiteral("assets/images/multiroom_prototype/chevron-down.svg"));
    // Runs also while collapsed, so the rows are already filled when the host is made visible.
    _rebuildMembers();
    m_membersHost->setVisible(data.expanded);
}

void MultiRoomPrototypeGroupCard::_rebuildMembers()
{
    QStringList ids;
    for (const MultiRoomPrototypeDevice &member : std::as_const(m_data.members))
        ids.append(member.id);
    // The comparison includes the order: going from a, b to b, a builds new rows too, since rows
    // are matched to members by position.
    if (ids != m_memberIds) {
        // Another set of members: new rows; otherwise the rows stay and only their values move.
        while (QLayoutItem *item = m_membersLayout->takeAt(0)) {
            // takeAt hands over only the layout item, so the row needs its own deletion. Deferring
            // it keeps a row alive when the rebuild was set off from one of its own signals.
            if (QWidget *w = item->widget())
                w->deleteLater();
            delete item;
        }
        // These lists hold bare pointers to widgets inside the rows just given up, so they must be
        // emptied before the new rows are added.
        m_memberVolumes.clear();
        m_memberNames.clear();
        m_memberIds = ids;
        const ThemePalette p = ThemePalette::of(this);
        const S &s = S::of(this);
        for (const MultiRoomPrototypeDevice &member : std::as_const(m_data.members)) {
            auto *row = new QWidget(m_membersHost);
            auto *line = new QHBoxLayout(row);
            line->setContentsMargins(0, 0, 0, 0);
            line->setSpacing(8);
            auto *name = new DeviceCardLabel(p.captionFont(), row);
            name->setFixedWidth(kNameColumn);
            name->setColor(p.primaryText);
            line->addWidget(name);
            auto *volume = new MultiRoomPrototypeVolume(s.multiRoomDeviceVolume(member.name), row);
            volume->setColor(p.primaryText);
            // The callback outlives this loop and the current m_data, so it keeps its own copy of
            // the id rather than a reference to the member.
            const QString id = member.id;
            volume->onChanged = [this, id](int db) {
                if (m_callbacks.onPeerVolume)
                    m_callbacks.onPeerVolume(id, db);
            };
            line->addWidget(volume, 1);
            // Keeps the member sliders on the group slider's grid (the expand button's width).
            line->addSpacing(32);
            m_membersLayout->addWidget(row);
            m_memberVolumes.append(volume);
            m_memberNames.append(name);
        }
    }
    // The three lists run in parallel, so index i means the same device in each. This step also
    // runs for reused rows, which is how new names and levels reach them.
    for (int i = 0; i < m_data.members.size() && i < m_memberVolumes.size(); ++i) {
        m_memberNames[i]->setText(m_data.members[i].name);
        m_memberVolumes[i]->setValueDb(m_data.members[i].volumeDb);
    }
}

// Paints only the rounded background; the child widgets draw themselves on top of it.
void MultiRoomPrototypeGroupCard::paintEvent(QPaintEvent *)
{
    const ThemePalette p = ThemePalette::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(p.surfaceAlt);
    painter.drawRoundedRect(QRectF(rect()), 14, 14);
}
