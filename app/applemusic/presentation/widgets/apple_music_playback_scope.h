#pragma once

#include <QtCore/QObject>

class AppleMusicPlaybackStateProvider;
class QWidget;

// Where the cards below the signed-in Apple Music view find the player's playback reports: the
// provider is made the first time a card asks and lives as long as this holder.
class AppleMusicPlaybackScope : public QObject {
    Q_OBJECT
public:
    explicit AppleMusicPlaybackScope(QObject *parent = nullptr);
    AppleMusicPlaybackStateProvider *provider();
    bool hasProvider() const { return m_provider != nullptr; }

    // The nearest scope above the widget, or none.
    static AppleMusicPlaybackScope *of(const QWidget *context);

private:
    AppleMusicPlaybackStateProvider *m_provider = nullptr;
};
