/*
 * Declares the block for a song's title, artist and audio parameters, whose whole visible state is
 * one value struct, Content. compute() is const and returns a fresh Content, while content() hands
 * out the stored one. The two providers are held through QPointer, so this widget does not own
 * them and the pointers turn null when they are destroyed. Clicks leave as signals only.
 */
#pragma once

#include "screens/music_screen/music_screen_rules.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>

class DeviceSettingsProvider;
class MarqueeLabel;
class MusicProvider;
class PlayerIconButton;

// Title row (marquee, favourite, more), artist line and the audio-parameter row.
class SongInfoView : public QWidget {
    Q_OBJECT
public:
    SongInfoView(QWidget *parent = nullptr);
    void bind(MusicProvider *music, DeviceSettingsProvider *settings);
    void setScale(double s);

    // What the block shows, recomputed on every notification.
    struct Content {
        bool nothing = true;
        QString title;
        QString artist;
        bool favorite = false;
        bool favoriteAllowed = false;
        bool moreShown = true;
        bool moreEnabled = false;
        std::optional<MusicScreenRules::QualityIcon> qualityIcon;
        std::optional<QString> label;
        bool labelGold = false;
        bool labelPlain = false;
        QStringList badges;
        bool cdChip = false;
        bool audition = false;
        // Compares every field in turn, so a field added to Content joins the comparison by
        // itself, provided its type has an operator== too.
        bool operator==(const Content &) const = default;
    };
    // Refers to the member itself: copy it to keep a snapshot.
    const Content &content() const { return m_content; }
    Content compute() const;
    int paintCount() const { return m_paints; }
    MarqueeLabel *titleLabel() const { return m_title; }

Q_SIGNALS:
    void favoriteClicked();
    void moreClicked();
    void cdChipClicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void refresh();
    void relayout();
    QRect cdChipRect() const;

    QPointer<MusicProvider> m_music;
    QPointer<DeviceSettingsProvider> m_settings;
    MarqueeLabel *m_title;
    PlayerIconButton *m_favorite;
    PlayerIconButton *m_more;
    Content m_content;
    double m_s = 1;
    int m_paints = 0;
};
