#pragma once

#include "neteasemusic/presentation/pages/netease_music_view.h"
#include "kit/navigation/app_navigator.h"
#include "kit/widgets/music/streaming_access_gate.h"

#include <nlohmann/json.hpp>

#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

#include <optional>

// The entry page of the cloud-music corner. It asks the player whether its cloud-music app is
// signed in and hands the token to the service, then shows the music view; otherwise a page
// that asks the user to authorise on the player, with a reload.
class NetEaseMusicPage : public QWidget {
    Q_OBJECT
public:
    using Json = nlohmann::ordered_json;

    // Pushed by Home's quick app and Discover's entry (the bottom bar hides on scroll), and by
    // the favourites hub (the bottom bar hidden).
    static void open(QWidget *context, BottomBarBehavior behavior = BottomBarBehavior::hideOnScroll);

    enum class View { loading, needLogin, music };

    explicit NetEaseMusicPage(QWidget *parent = nullptr);
    ~NetEaseMusicPage() override;

    // The gate's views, in its order.
    View view() const { return View(m_gate->view()); }
    bool isChecking() const { return m_gate->isChecking(); }
    bool loginTimedOut() const { return m_gate->loginTimedOut(); }
    QString needLoginText() const { return m_gate->needLoginText(); }
    NetEaseMusicView *musicView() const { return static_cast<NetEaseMusicView *>(m_gate->signedIn()); }
    int checksStarted() const { return m_gate->checksStarted(); }

    static bool _isDeviceLoginSuccess(const std::optional<Json> &answer);
    static bool _isLoginTimeoutResponse(const std::optional<Json> &answer);
    static bool _isNeteaseTokenExpiredError(const std::optional<QString> &text);

    QCoro::Task<> _checkAccess();
    void _refreshLoginState();
    void _showNeedLoginWhenTokenExpired();

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void openSearch();

    QMetaObject::Connection m_authExpiredListener;
    StreamingAccessGate *m_gate;
};
