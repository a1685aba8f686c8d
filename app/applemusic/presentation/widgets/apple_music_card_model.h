#pragma once

#include "applemusic/data/models/apple_music_item.h"
#include "applemusic/presentation/state/apple_music_playback_state_provider.h"
#include "applemusic/presentation/widgets/apple_music_item_model.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QTimer>

// Cards of one row. Each card's look follows the item and, with a provider, the player's reports:
// a report repaints only the cards of the songs it names.
class AppleMusicCardModel : public AppleMusicItemModel {
    Q_OBJECT
public:
    explicit AppleMusicCardModel(QObject *parent = nullptr);

    void setItems(const QList<AppleMusicItem> &items);
    void setPlaybackProvider(AppleMusicPlaybackStateProvider *provider);
    AppleMusicPlaybackStateProvider *playbackProvider() const { return m_provider; }

    AppleMusicVisualPlaybackState visualState(int row) const;

    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // A record the player cannot play by its own fields.
    static bool isKnownUnplayable(const AppleMusicItem &item);
    // The card's visual state from the provider, or from the record alone without one.
    static AppleMusicVisualPlaybackState stateFor(const AppleMusicItem &item, const AppleMusicPlaybackStateProvider *provider);

private:
    void onPlaybackChanged(const QSet<QString> &songIds);
    void updateSpinnerTimer();

    QPointer<AppleMusicPlaybackStateProvider> m_provider;
    QMetaObject::Connection m_providerConnection;
    QTimer m_spinnerTimer;
};
