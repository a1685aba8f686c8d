#pragma once

#include "data/models/karaoke_state.h"
#include "kit/theme/player_palette.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

// The karaoke state the lyrics view shows, observable by its sheet and its action bar.
class KaraokeStateHolder : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    const std::optional<KaraokeState> &value() const { return m_value; }
    void setValue(std::optional<KaraokeState> value)
    {
        m_value = std::move(value);
        Q_EMIT changed();
    }

Q_SIGNALS:
    void changed();

private:
    std::optional<KaraokeState> m_value;
};

// The karaoke sheet: the three modes and, in guide-vocal mode, the guide volume in tenths.
// It keeps no state of its own and redraws from the holder.
class KaraokeControlSheet : public QWidget {
    Q_OBJECT
public:
    KaraokeControlSheet(KaraokeStateHolder *state, std::function<void(KaraokeMode)> onModeSelected,
                        std::function<void(double)> onGuideVocalVolumeChanged, QWidget *parent = nullptr);

    static QString _modeLabel(QWidget *context, KaraokeMode mode);
    // The volume as a percentage, rounded and held to 10–80.
    static int percentOf(double volume);
    QSize sizeHint() const override;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void rebuild();
    QWidget *_buildModeRow(KaraokeMode mode, const KaraokeState &state);
    QWidget *_buildGuideVocalVolume(const KaraokeState &state);

    QPointer<KaraokeStateHolder> m_state;
    std::function<void(KaraokeMode)> m_onModeSelected;
    std::function<void(double)> m_onVolume;
    QVBoxLayout *m_column;
    QWidget *m_body = nullptr;
    PlayerPalette m_palette;
};
