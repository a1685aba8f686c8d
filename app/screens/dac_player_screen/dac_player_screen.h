#pragma once

#include "screens/dac_player_screen/dac_player_rules.h"

#include <QtCore/QPointer>
#include <QtGui/QFont>
#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class DacDeviceProvider;
class DacPlayerGlyphButton;
class DacPlayerSlider;
class DacProviderLogo;
class DacQualityRow;
class MusicProvider;
class NetEaseNativeImage;
class QLabel;
class QScrollArea;
class QVBoxLayout;

// The now-playing page of the connected DAC: header with the service's logo or name, artwork,
// title and artist, the quality row, the progress bar that seeks, the transport buttons and the
// volume row with mute. It rebuilds from the DAC state (and, for a streaming input, from the
// app's now-playing state) on every notification of either; its own state is only the values
// previewed while a slider is dragged.
class DacPlayerScreen : public QWidget {
    Q_OBJECT
public:
    explicit DacPlayerScreen(QWidget *parent = nullptr);
    // The shell's DAC mini player opens this page.
    static void registerWithPlayerNavigator();

    const DacPlayerDisplay &display() const { return m_display; }
    std::optional<double> previewVolume() const { return m_previewVolume; }
    std::optional<double> previewProgress() const { return m_previewProgress; }
    std::optional<QString> lastDisplayDecision() const { return m_lastDisplayDecision; }
    int rebuildCount() const { return m_rebuilds; }
    DacDeviceProvider *provider() const { return m_dac; }

    // Test seam of the screenshots: what the app knows is playing, in place of MusicProvider's.
    void _setMusicOverride(std::optional<DacPlayerMusicState> music);

    // The volume commit of a finished slider gesture.
    QCoro::Task<> _commitVolume(double fraction);
    void _rebuild();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void _firstShown();
    void _layoutColumn();
    void _fitArtwork();
    void _close();
    void _togglePlayPause();
    void _previous();
    void _next();
    void _toggleMuted();
    void _logDisplayDecision();
    // The text a label was last given and what it was elided for.
    struct ElidedText {
        QString text;
        int width = -1;
        QFont font;
    };
    void _setElided(QLabel *label, ElidedText &last, const QString &text);

    QPointer<DacDeviceProvider> m_dac;
    QPointer<MusicProvider> m_music;
    std::optional<DacPlayerMusicState> m_musicOverride;
    bool m_started = false;

    QScrollArea *m_scroll;
    QWidget *m_column;
    QVBoxLayout *m_layout;
    DacPlayerGlyphButton *m_closeButton;
    DacProviderLogo *m_logo;
    QLabel *m_headerText;
    QWidget *m_artworkFrame;
    NetEaseNativeImage *m_artwork;
    QLabel *m_title;
    QLabel *m_artist;
    DacPlayerGlyphButton *m_favorite;
    DacPlayerGlyphButton *m_more;
    DacQualityRow *m_quality;
    QWidget *m_qualityGap;
    DacPlayerSlider *m_progress;
    QLabel *m_position;
    QLabel *m_duration;
    DacPlayerGlyphButton *m_previousButton;
    DacPlayerGlyphButton *m_playButton;
    DacPlayerGlyphButton *m_nextButton;
    DacPlayerGlyphButton *m_muteButton;
    DacPlayerSlider *m_volume;
    QLabel *m_volumeLabel;

    ElidedText m_titleShown;
    ElidedText m_artistShown;

    DacPlayerDisplay m_display;
    std::optional<double> m_previewVolume;
    std::optional<double> m_previewProgress;
    std::optional<QString> m_lastDisplayDecision;
    int m_rebuilds = 0;
};
