#pragma once

#include "data/services/service_result.h"
#include "kugoumusic/presentation/state/kugou_music_home_provider.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

#include <functional>

class PullToRefresh;
class QScrollArea;
class QVBoxLayout;

// The favourite-songs card: its title and count, and up to five covers fanned along its bottom
// edge, clipped by the card, the first one on top.
class KugouFavoriteSongsCard : public QWidget {
    Q_OBJECT
public:
    struct Placement {
        QRectF rect;
        double angle = 0;  // radians, about the cover's centre
    };
    // 660:160 without songs, 660:320 with some.
    static double aspectFor(qint64 count) { return count < 1 ? 660.0 / 160.0 : 660.0 / 320.0; }
    // Where cover i of k sits in a card of the size.
    static QList<Placement> fan(const QSizeF &card, int k);

    explicit KugouFavoriteSongsCard(QWidget *parent = nullptr);
    void setContent(qint64 count, const QStringList &covers);
    int shownCovers() const { return int(m_covers.size()); }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return qRound(width / aspectFor(m_count)); }
    QSize sizeHint() const override { return QSize(360, heightForWidth(360)); }

Q_SIGNALS:
    void tapped();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    qint64 m_count = 0;
    QStringList m_covers;
};

// The membership card: 立即开通 for a free account, else the level's mark and its end; one
// button that signs in when needed and opens the purchase page.
class KugouPremiumCard : public QWidget {
    Q_OBJECT
public:
    enum class State { free, premium, ultra };
    static State stateFor(bool member, const QString &vipType);
    explicit KugouPremiumCard(QWidget *parent = nullptr);
    void setContent(bool loggedIn, bool member, const QString &vipType, const QString &expireText);
    State state() const { return m_state; }
    QString rightText() const;
    bool isOpening() const { return m_opening; }
    void setOpening(bool opening);
    bool loggedIn() const { return m_loggedIn; }

Q_SIGNALS:
    void tapped();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    State m_state = State::free;
    bool m_loggedIn = false;
    bool m_opening = false;
    QString m_expire;
};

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
    void _showComingSoon(const QString &title);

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
    QWidget *m_banner = nullptr;
    QWidget *m_profile = nullptr;
    KugouPremiumCard *m_premium = nullptr;
    KugouFavoriteSongsCard *m_favorite = nullptr;
    QWidget *m_playlistRow = nullptr;
    QScrollArea *m_strip = nullptr;
    QWidget *m_entries = nullptr;
};
