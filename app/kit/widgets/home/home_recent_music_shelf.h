#pragma once

#include "data/models/recent_played_page.h"

#include <QtWidgets/QWidget>

#include <functional>

class QAbstractButton;

// The recently played shelf of the home screen: up to six records in two columns (0, 2, 4 at
// the left, 1, 3, 5 at the right). A row shows a spinner on its cover while its playback starts,
// else an equaliser while it is what the player plays.
class HomeRecentMusicShelf : public QWidget {
    Q_OBJECT
public:
    using CoverBuilder = std::function<QWidget *(const MusicModel &song, int size)>;
    using PlayAction = std::function<void(const RecentPlayedRecord &record)>;
    using SongTest = std::function<bool(const MusicModel &song)>;

    static constexpr int kRowHeight = 58;
    static constexpr int kRowGap = 8;
    static constexpr int kMaxRecords = 6;

    HomeRecentMusicShelf(const QList<RecentPlayedRecord> &records, CoverBuilder cover, PlayAction play, SongTest starting,
                         SongTest current, QWidget *parent = nullptr);

    static int heightFor(int records);
    // The row identity: the record id key for records of the record id contract, else the
    // stable key with the column and the place in it.
    static QString rowIdentity(const RecentPlayedRecord &record, int column, int position);

    QList<QAbstractButton *> rows() const { return m_rows; }
    QWidget *column(int index) const { return index == 0 ? m_left : m_right; }
    // Sets the spinner and equaliser marks again from the tests.
    void refreshMarks();
    // What a row shows on its cover: 0 nothing, 1 the equaliser, 2 the spinner.
    int markOf(int index) const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QList<RecentPlayedRecord> m_records;
    QList<QAbstractButton *> m_rows;
    SongTest m_starting;
    SongTest m_current;
    QWidget *m_left;
    QWidget *m_right;
};
