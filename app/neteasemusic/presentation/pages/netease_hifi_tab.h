#pragma once

#include "data/repositories/paged_loader.h"
#include "neteasemusic/data/models/netease_hifi_module.h"
#include "neteasemusic/presentation/pages/netease_refreshable_tab.h"


#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class NetEaseMusicHomeService;
class PullToRefresh;
class QScrollArea;
class S;
class StateView;

// The HiFi zone (or, with isDolby, the Dolby zone): the modules sorted into five sections
// (hi-res, master tape, guess-you-like with its tabs, albums on a vinyl, test discs). A HiFi
// song plays with its section as a snapshot queue; cards open their pages.
class NetEaseHiFiTab : public NetEaseRefreshableTab {
    Q_OBJECT
public:
    using Cards = QList<NetEaseCard>;
    using Modules = QList<NetEaseHifiModule>;
    struct GuessTab {
        QString title;
        Cards cards;
    };
    struct Mapped {
        Cards hiResCards;
        std::optional<QString> hiResTitle;
        Cards masterCards;
        std::optional<QString> masterTitle;
        QList<GuessTab> guessTabs;
        std::optional<QString> guessTitle;
        int selectedGuessIndex = 0;
        Cards albumCards;
        std::optional<QString> albumTitle;
        Cards testDiscCards;
        std::optional<QString> testDiscTitle;
        bool hasData() const;
    };

    NetEaseHiFiTab(bool isDolby, QWidget *parent = nullptr, std::shared_ptr<NetEaseMusicHomeService> service = {});
    ~NetEaseHiFiTab() override;

    static Mapped _mapModulesToState(const Modules &modules, int previousSelectedIndex, const S &messages);
    static std::optional<int> _guessPriority(const QString &positionCode);
    static QList<GuessTab> _buildGuessTabsFromModules(const Modules &modules, const S &messages);
    static QList<GuessTab> _buildGuessTabs(const std::optional<NetEaseHifiModule> &module, const S &messages);
    static QString _resolveGuessTabTitle(const QString &key, int index, const S &messages);
    static int _resolveSelectedGuessIndex(const QList<GuessTab> &tabs, int previous);

    QCoro::Task<> _loadHifiModules();
    void _onGuessTabSelected(int index);
    void _onCardTap(const NetEaseCard &card);
    QCoro::Task<> _playSongInternal(NetEaseCard card);
    void _showSongMore(const NetEaseCard &card);
    // The source category of a HiFi song by the section it came from; none on the Dolby tab.
    std::optional<QString> _resolveHifiSongSourceCategory(const NetEaseCard &card) const;
    Cards _resolveVisibleHifiSongList(const NetEaseCard &card) const;
    QString _resolveHifiSongSourceTitle(const QString &category) const;
    // The five section titles in order, as shown.
    QStringList sectionTitles() const;
    void refresh() override;

    bool isDolby() const { return m_isDolby; }
    bool isLoading() const { return m_load.isLoading(); }
    const std::optional<QString> &errorText() const { return m_load.error(); }
    const Mapped &state() const { return m_state; }
    Cards currentGuessCards() const;
    bool hasAnyData() const;
    // "loading", "sections", "error" or "empty".
    QString shownState() const { return m_shown; }
    QWidget *content() const { return m_content; }

private:
    void rebuild();
    // One read of the modules; a newer one outdates it.
    PagedLoader m_load;
    Mapped m_state;
    bool m_isDolby;
    std::shared_ptr<NetEaseMusicHomeService> _homeService;
    QString m_shown;
    StateView *m_stateView;
    QWidget *m_content = nullptr;
};
