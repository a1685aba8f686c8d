#pragma once

#include "neteasemusic/data/models/netease_mine_profile.h"
#include "neteasemusic/presentation/state/netease_playback_quality_preference.h"
#include "neteasemusic/presentation/pages/netease_refreshable_tab.h"

#include <QtCore/QPointer>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class NetEaseMineProvider;
class PullToRefresh;
class QScrollArea;
class S;

// How each playback-quality preference is shown: its name, description and icon.
namespace NetEasePlaybackQualityText {
QString displayName(NetEasePlaybackQualityPreference preference, const S &messages);
QString description(NetEasePlaybackQualityPreference preference, const S &messages);
// "assets/images/netease_quality/quality_" + the wire value + ".png".
QString iconAssetPath(NetEasePlaybackQualityPreference preference);
// The sheet's options: the supported ones in the fixed order dolby, vivid, jymaster, sky,
// jyeffect, hires, lossless, exhigh, standard.
QList<NetEasePlaybackQualityPreference> sheetOptions(const QList<NetEasePlaybackQualityPreference> &supported);
} // namespace NetEasePlaybackQualityText

// The membership badge of the profile: its level (1 to 7) and its picture.
namespace NetEaseMineBadge {
int resolveVipLevel(const NetEaseMineProfile &profile);
// "one", "twe", "three", "fore", "five", "sex", "seven": the picture files' own spellings.
QString levelWord(int level);
bool isSvip(const NetEaseMineProfile &profile);
// "assets/images/cloudmusic/icon_net_" + vip or svip + "_" + the level word + ".png".
QString resolveBadgeAssetPath(const NetEaseMineProfile &profile);
} // namespace NetEaseMineBadge

// The sheet listing the qualities the player accepts; Up and Down move, Enter chooses, Escape
// closes. It closes with the chosen option's index.
class NetEasePlaybackQualitySheet : public QWidget {
    Q_OBJECT
public:
    NetEasePlaybackQualitySheet(const QList<NetEasePlaybackQualityPreference> &options, NetEasePlaybackQualityPreference current,
                                QWidget *parent = nullptr);
    const QList<NetEasePlaybackQualityPreference> &options() const { return m_options; }
    int focusedIndex() const { return m_focused; }
    QWidget *optionRow(int index) const;
    QSize sizeHint() const override;

Q_SIGNALS:
    void chosen(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void focusRow(int index);
    QList<NetEasePlaybackQualityPreference> m_options;
    QList<QWidget *> m_rows;
    int m_focused = 0;
};

// The Mine tab: the profile with its badge, the liked and recent entries, the player's playback
// quality and the four collection rows. It reads the account state and holds nothing itself.
class NetEaseMineTab : public NetEaseRefreshableTab {
    Q_OBJECT
public:
    explicit NetEaseMineTab(NetEaseMineProvider *provider, QWidget *parent = nullptr);

    void refresh() override;
    // Opens the quality sheet and sends the choice; the toast tells a refusal.
    QCoro::Task<> _showPlaybackQualitySheet();
    // The avatar address: the profile's, else the default face.
    static QString avatarAddress(const NetEaseMineProfile &profile);
    QWidget *content() const { return m_content; }

    // How the sheet is answered; tests answer it themselves (the options, the current one).
    using SheetPicker = std::function<QCoro::Task<std::optional<NetEasePlaybackQualityPreference>>(
        QWidget *context, QList<NetEasePlaybackQualityPreference> options, NetEasePlaybackQualityPreference current)>;
    static void setSheetPickerForTesting(SheetPicker picker);

private:
    void rebuild();
    void openRecent(bool liked, int count);
    QPointer<NetEaseMineProvider> m_provider;
    QWidget *m_content = nullptr;
};
