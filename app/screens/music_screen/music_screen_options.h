#pragma once

#include "data/models/music_model.h"

#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtWidgets/QWidget>

#include <optional>

// The now-playing page's own details of what plays: the cover with title, format tag and artist,
// then album, artist, format, duration (when known) and file path. A tap anywhere closes it.
class NowPlayingMusicDetailSheet : public QWidget {
    Q_OBJECT
public:
    NowPlayingMusicDetailSheet(const MusicModel &music, std::optional<QString> coverUrl, QWidget *parent = nullptr);

    static void show(QWidget *context, const MusicModel &music, std::optional<QString> coverUrl);
    // Label and value of each row, in order.
    static QList<QPair<QString, QString>> rowsFor(const QWidget *context, const MusicModel &music);
    // A value of up to 50 characters takes one line, a longer one up to three.
    static int maxLinesFor(const QString &value) { return value.size() > 50 ? 3 : 1; }
    // The lower-case format tag beside the artist; empty when the song has no format.
    static QString formatTag(const MusicModel &music);
    QSize sizeHint() const override;
    const MusicModel &music() const { return m_music; }
    const std::optional<QString> &coverUrl() const { return m_coverUrl; }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // The sheet is built before it is placed in the window: its colours follow the theme once shown.
    void applyThemeColors();
    MusicModel m_music;
    std::optional<QString> m_coverUrl;
    QList<class ClampedTextLabel *> m_primaryTexts;
    QList<class ClampedTextLabel *> m_secondaryTexts;
    QList<class QLabel *> m_labels;
};

// Text of a fixed number of lines at most, the last one cut with an ellipsis.
class ClampedTextLabel : public QWidget {
    Q_OBJECT
public:
    ClampedTextLabel(const QString &text, int maxLines, QWidget *parent = nullptr);
    void setFont(const QFont &font);
    void setColor(const QColor &color);
    // The lines shown at a width.
    QStringList linesFor(int width) const;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    const QString &text() const { return m_text; }
    // Text such as a file path reads left to right in any layout, its leading slash included.
    void setLeftToRightContent(bool on) { m_leftToRight = on; update(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    int m_maxLines;
    QFont m_font;
    QColor m_color;
    bool m_leftToRight = false;
};
