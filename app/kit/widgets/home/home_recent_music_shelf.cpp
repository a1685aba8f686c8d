/*
 * Lays out recently played songs in two columns and marks the one that is starting or current. The
 * constructor makes a RecentRow per record, alternating between the left and right host, and each
 * row carries a cover and a CoverMark on top of it. The shelf keeps two test functions, and
 * refreshMarks() asks them about each row's song and passes the answers to the mark. Marks
 * therefore follow the player only when refreshMarks() is called. The height is fixed from the
 * number of records, while resizeEvent() sets the column widths.
 */
#include "kit/widgets/home/home_recent_music_shelf.h"
#include "kit/widgets/common/ui_text.h"

#include "core/localization/hardcoded_ui_text.h"
#include "kit/widgets/common/focus_frame.h"
#include "kit/widgets/common/visible_ticker.h"
#include "kit/widgets/home/home_card_style.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QAbstractButton>

namespace {

constexpr int kCover = 54;

// The veil over a cover: a spinner while starting, else an equaliser while current.
class CoverMark : public QWidget {
public:
    CoverMark(QWidget *parent)
        : QWidget(parent)
        , m_ticker(new VisibleTicker(this, 80, [this] {
            m_angle = (m_angle + 30) % 360;
            update();
        }))
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
    }

    // Only the spinner needs the ticker; the equaliser is a still picture. With both flags false
    // the mark hides and the cover is seen plain.
    void setState(bool starting, bool current)
    {
        m_starting = starting;
        m_current = current;
        setVisible(starting || current);
        m_ticker->setActive(starting);
        update();
    }
    bool starting() const { return m_starting; }
    bool current() const { return m_current; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), 5, 5);
        p.fillPath(clip, QColor(0, 0, 0, 153));
        const QPointF c = QRectF(rect()).center();
        if (m_starting) {
            p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
            // The negative start angle turns the arc clockwise, as Qt counts sixteenths of a
            // degree counter-clockwise.
            p.drawArc(QRectF(c.x() - 10, c.y() - 10, 20, 20), -m_angle * 16, 270 * 16);
            return;
        }
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        const double heights[4] = {10, 18, 13, 21};
        for (int i = 0; i < 4; ++i) {
            const double h = heights[i];
            p.drawRoundedRect(QRectF(c.x() - 11.5 + i * 6.5, c.y() + 11.5 - h, 3.5, h), 1.5, 1.5);
        }
    }

private:
    VisibleTicker *m_ticker;
    int m_angle = 0;
    bool m_starting = false;
    bool m_current = false;
};

// Holds its own copy of the record, which refreshMarks() later reads back to ask about the song.
class RecentRow : public QAbstractButton {
public:
    RecentRow(const RecentPlayedRecord &record, QWidget *cover, QWidget *parent)
        : QAbstractButton(parent)
        , m_record(record)
        , m_cover(cover)
    {
        setText(record.music.displayTitle());
        const QString artist = record.music.artist().value_or(QString()).trimmed();
        // A missing artist and one made only of spaces both end up as the localised placeholder.
        m_artist = artist.isEmpty() ? localizeHardcodedUiText(QStringLiteral("未知艺术家")) : artist;
        setAccessibleName(text() + QStringLiteral(", ") + m_artist);
        setFixedHeight(HomeRecentMusicShelf::kRowHeight);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setAttribute(Qt::WA_Hover);
        // The cover may be null, in which case the row shows only the outline. Otherwise the row
        // becomes its owner, and show() is needed because reparenting hides a widget.
        if (cover) {
            cover->setParent(this);
            cover->setAttribute(Qt::WA_TransparentForMouseEvents);
            cover->show();
        }
        m_mark = new CoverMark(this);
    }

    const RecentPlayedRecord &record() const { return m_record; }
    CoverMark *mark() const { return m_mark; }

protected:
    void resizeEvent(QResizeEvent *) override
    {
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // A 56 px box for the outline, with the 54 px cover 1 px inside it. In a 200 px row it
        // starts at 2, or at 200 - 58 = 142 for right-to-left. paintEvent() works out the same
        // box, so keep the two equal.
        const QRect coverBox(rtl ? width() - 2 - kCover - 2 : 2, 2, kCover + 2, kCover + 2);
        const QRect inner = coverBox.adjusted(1, 1, -1, -1);
        if (m_cover) {
            m_cover->setGeometry(inner);
            QPainterPath path;
            path.addRoundedRect(QRectF(0, 0, inner.width(), inner.height()), 5, 5);
            // The cover paints itself as a child, so its corners are rounded with a mask; it is in
            // the cover's own coordinates and so starts at 0, 0.
            m_cover->setMask(QRegion(path.toFillPolygon().toPolygon()));
        }
        m_mark->setGeometry(inner);
        m_mark->raise();
    }

    void paintEvent(QPaintEvent *) override
    {
        const HomeCardStyle s = HomeCardStyle::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (underMouse() || isDown() || FocusFrame::shows(this)) {
            p.setPen(FocusFrame::shows(this) ? QPen(s.accent, 1.5) : Qt::NoPen);
            // Focus without the pointer draws the ring alone, with no fill behind the text.
            p.setBrush(underMouse() || isDown() ? s.surface : Qt::transparent);
            p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        }
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const QRectF coverBox(rtl ? width() - 2 - kCover - 2 : 2, 2, kCover + 2, kCover + 2);
        p.setPen(QPen(s.coverOutline, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(coverBox.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        // Text starts at 2 + 54 + 2 + 10 = 68 px, which is 10 px after the cover box.
        const int textStart = 2 + kCover + 2 + 10;
        const QRect textBox = rtl ? QRect(4, 0, width() - textStart - 4, height()) : QRect(textStart, 0, width() - textStart - 4, height());
        const QFont title = HomeCardStyle::font(this, 16);
        const QFont artist = HomeCardStyle::font(this, 14);
        const QFontMetrics tm(title), am(artist);
        const int block = tm.height() + 4 + am.height();
        // Centres both lines as one block. With line heights of 20 and 18 the block is 42 px, so a
        // 60 px row would start it at 9.
        const int top = (height() - block) / 2;
        const Qt::Alignment align = Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop;
        p.setFont(title);
        p.setPen(s.text);
        p.drawText(QRect(textBox.left(), top, textBox.width(), tm.height()), align, elidedInOwnDirection(tm, text(), textBox.width()));
        p.setFont(artist);
        p.setPen(s.secondaryText);
        p.drawText(QRect(textBox.left(), top + tm.height() + 4, textBox.width(), am.height()), align,
                   elidedInOwnDirection(am, m_artist, textBox.width()));
    }

private:
    RecentPlayedRecord m_record;
    QWidget *m_cover;
    QString m_artist;
    CoverMark *m_mark;
};

} // namespace

int HomeRecentMusicShelf::heightFor(int records)
{
    const int n = std::clamp(records, 0, kMaxRecords);
    // Rounds up, so an odd last record gets a row of its own: 5 records make 3 rows with 2 gaps
    // between them. A negative count is clamped to 0 and gives height 0.
    const int rows = (n + 1) / 2;
    return rows == 0 ? 0 : rows * kRowHeight + (rows - 1) * kRowGap;
}

// A version 2 record with a positive id is identified by its stable key, wherever it stands. Other
// records also get their place, so two with the same key stay apart: key "k" in column 1 at
// position 2 becomes "k:1:2".
QString HomeRecentMusicShelf::rowIdentity(const RecentPlayedRecord &record, int column, int position)
{
    if (record.isContractV2 && record.recordId > 0)
        return record.stableKey();
    return record.stableKey() + QLatin1Char(':') + QString::number(column) + QLatin1Char(':') + QString::number(position);
}

HomeRecentMusicShelf::HomeRecentMusicShelf(const QList<RecentPlayedRecord> &records, CoverBuilder cover, PlayAction play,
                                           SongTest starting, SongTest current, QWidget *parent)
    : QWidget(parent)
    , m_records(records.mid(0, kMaxRecords))
    , m_left(new QWidget(this))
    , m_right(new QWidget(this))
{
    setObjectName(QStringLiteral("home-recent-music-shelf"));
    m_left->setObjectName(QStringLiteral("home-recent-column-0"));
    m_right->setObjectName(QStringLiteral("home-recent-column-1"));
    for (int i = 0; i < m_records.size(); ++i) {
        const RecentPlayedRecord &record = m_records.at(i);
        // Even indexes go left and odd ones right, so the songs read across: index 3 is the second
        // row on the right. resizeEvent() repeats this rule.
        const int columnIndex = i % 2;
        QWidget *host = columnIndex == 0 ? m_left : m_right;
        auto *row = new RecentRow(record, cover ? cover(record.music, kCover) : nullptr, host);
        row->setObjectName(QStringLiteral("home-recent-song-") + record.stableKey());
        row->setProperty("rowIdentity", rowIdentity(record, columnIndex, i / 2));
        // Captures copies of the action and the record, so a click does not depend on the
        // constructor's arguments.
        connect(row, &QAbstractButton::clicked, this, [play, record] {
            if (play)
                play(record);
        });
        m_rows.append(row);
    }
    setFixedHeight(heightFor(int(m_records.size())));
    // Both tests have to be stored before refreshMarks() runs, or the first marks would come out
    // empty.
    m_starting = std::move(starting);
    m_current = std::move(current);
    refreshMarks();
}

void HomeRecentMusicShelf::refreshMarks()
{
    for (QAbstractButton *button : std::as_const(m_rows)) {
        // Relies on the constructor putting nothing but RecentRow objects in m_rows.
        auto *row = static_cast<RecentRow *>(button);
        const bool starting = m_starting && m_starting(row->record().music);
        // The spinner wins over the equaliser.
        const bool current = !starting && m_current && m_current(row->record().music);
        row->mark()->setState(starting, current);
    }
}

// Returns 2 for the spinner, 1 for the equaliser, and 0 for no mark or an index out of range.
int HomeRecentMusicShelf::markOf(int index) const
{
    if (index < 0 || index >= m_rows.size())
        return 0;
    const CoverMark *mark = static_cast<RecentRow *>(m_rows.at(index))->mark();
    return mark->starting() ? 2 : mark->current() ? 1 : 0;
}

void HomeRecentMusicShelf::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // An odd pixel goes into the gap, as both columns are set from the outer edges: at 321 px they
    // are 154 wide and 13 apart.
    const int columnWidth = (width() - 12) / 2;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    m_left->setGeometry(rtl ? width() - columnWidth : 0, 0, columnWidth, height());
    m_right->setGeometry(rtl ? 0 : width() - columnWidth, 0, columnWidth, height());
    int leftY = 0;
    int rightY = 0;
    for (int i = 0; i < m_rows.size(); ++i) {
        // A reference to the running offset of this row's column, so the two columns grow
        // independently.
        int &y = i % 2 == 0 ? leftY : rightY;
        m_rows[i]->setGeometry(0, y, columnWidth, kRowHeight);
        y += kRowHeight + kRowGap;
    }
}
