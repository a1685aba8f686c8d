#pragma once

#include "data/models/music_model.h"

#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtWidgets/QWidget>

// The details of one device song on a sheet: a cover header, then label and value rows.
// The library lists show album, artist, format, path and duration; the album page the play
// duration, quality, size and path; the artist page album, artist, duration, format and the
// rates when the device gave them; a user playlist's page the title, artist, album, and the
// format and path when known. The playlist and search-result sheets carry a title bar of their
// own in place of the cover header; the search results' one also a close button.
class MusicDetailBottomSheet : public QWidget {
    Q_OBJECT
public:
    enum class Variant { library, album, artist, playlist, searchResult };

    explicit MusicDetailBottomSheet(const MusicModel &music, Variant variant = Variant::library, QWidget *parent = nullptr);

    static void show(QWidget *context, const MusicModel &music, Variant variant = Variant::library);
    // The rows shown, label and value, in order.
    static QList<QPair<QString, QString>> rowsFor(const QWidget *context, const MusicModel &music, Variant variant);
    // Minutes (not capped) and seconds, both with at least two digits: 3725000 ms gives "62:05".
    // A time out of range (negative, beyond the bound of PeerTime) shows as "--:--", in both forms.
    static QString formatDuration(qint64 milliseconds);
    // Minutes without a leading zero: 65000 ms gives "1:05".
    static QString formatShortDuration(qint64 milliseconds);
    QSize sizeHint() const override;

private:
    int m_rows = 0;
};
