#pragma once

#include "data/services/service_result.h"
#include "kugoumusic/presentation/pages/kugou_favorite_songs_card.h"
#include "kugoumusic/presentation/pages/kugou_premium_card.h"
#include "kugoumusic/presentation/state/kugou_music_home_provider.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

#include <functional>

class PullToRefresh;
class QScrollArea;
class QVBoxLayout;

// The Mine tab of the Kugou page: the account overview of the page's state, rebuilt on every
// change; it reloads after each page it opened and opens the sign-in page once per expired login.
class KugouMineTab : public QWidget {
    Q_OBJECT
public:
    explicit KugouMineTab(KugouMusicHomeProvider *home, QWidget *parent = nullptr);

    KugouPremiumCard *premiumCard() const { return m_premium; }
    KugouFavoriteSongsCard *favoriteCard() const { return m_favorite; }
    int handledAuthExpiredGeneration() const { return m_handledAuthExpiredGeneration; }
    bool authFlowRunning() const { return m_authFlowRunning; }

    void rebuild();
    QCoro::Task<> _handleOpenVip();
    QCoro::Task<> _handleSwitchAccount();
    void _handleMineAuthExpired();
    QCoro::Task<> _openPlaylistDetail(KugouCollectionItem item);
    // Pushes one of the account's list pages and reloads the tab when it closes.
    QCoro::Task<> _openMineListPage(std::function<QWidget *()> page);

    // How the sign-in page, the purchase page and the logout run; tests answer them.
    using SignIn = std::function<QCoro::Task<bool>(QWidget *)>;
    using Logout = std::function<QCoro::Task<ServiceResult<void>>()>;
    using Cashier = std::function<QCoro::Task<>(QWidget *, QString source)>;
    static void setFlowsForTesting(SignIn signIn, Logout logout, Cashier cashier);
    // How the tab leaves the Kugou page after a switch the user backed out of.
    void setCloserForTesting(std::function<void()> closer) { m_closer = std::move(closer); }

private:
    void toast(const QString &text);
    void closeKugouPage();

    QPointer<KugouMusicHomeProvider> m_home;
    int m_handledAuthExpiredGeneration = 0;
    bool m_authFlowRunning = false;
    std::function<void()> m_closer;

    QScrollArea *m_scroll = nullptr;
    PullToRefresh *m_pull = nullptr;
    QVBoxLayout *m_column = nullptr;
    KugouPremiumCard *m_premium = nullptr;
    KugouFavoriteSongsCard *m_favorite = nullptr;
};
