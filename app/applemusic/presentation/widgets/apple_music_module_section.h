#pragma once

#include "applemusic/data/models/apple_music_item.h"
#include "applemusic/presentation/widgets/apple_music_card_model.h"
#include "applemusic/presentation/widgets/apple_music_card_row.h"
#include "applemusic/presentation/widgets/apple_music_cards.h"
#include "applemusic/presentation/widgets/apple_music_titled_section.h"

#include "kit/widgets/common/card_delegate.h"

#include <QtCore/QList>

#include <functional>
#include <optional>

// A titled row of cards with its loading, error and empty states; every state is as high as the
// cards (cardHeight + 64 px), so a row keeps its size while it loads or fails. Its retry is
// disabled until it has an action.
class AppleMusicModuleSection : public AppleMusicTitledSection {
    Q_OBJECT
public:
    struct Options {
        int cardWidth = 120;
        int cardHeight = 120;
        bool circularArtwork = false;
        int titlePixelSize = 20;
    };

    AppleMusicModuleSection(const QString &title, Options options, QWidget *parent = nullptr);

    void setState(const QList<AppleMusicItem> &items, bool isLoading, const std::optional<QString> &errorMessage);
    void setOnItemTap(std::function<void(const AppleMusicItem &)> onItemTap);
    void setOnMoreTap(std::function<void()> onMoreTap) { setOnTitleTap(std::move(onMoreTap)); }

    AppleMusicCardModel *model() const { return m_model; }
    AppleMusicCardRow *row() const { return m_row; }
    int contentHeight() const { return m_options.cardHeight + AppleMusicCards::kTextBlock; }

    void _tapCard(int row);

private:
    void attachProvider() override;

    Options m_options;
    std::function<void(const AppleMusicItem &)> m_onItemTap;
    AppleMusicCardRow *m_row;
    AppleMusicCardModel *m_model;
};
