#pragma once

#include <QtGui/QRgb>
#include <QtWidgets/QWidget>

#include <optional>

// The encyclopedia page of a song. For now it shows the title and artist it was given on the
// song's colours; the encyclopedia search fills it with the same inputs.
class MusicAiEncyclopediaScreen : public QWidget {
    Q_OBJECT
public:
    MusicAiEncyclopediaScreen(const QString &title, const QString &artist, std::optional<QRgb> backgroundColor,
                              QWidget *parent = nullptr);
    QString title() const { return m_title; }
    QString artist() const { return m_artist; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QString m_title;
    QString m_artist;
};
