#pragma once

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QTimer>
#include <QtCore/QUrl>
#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class KugouAuthService;
class QAbstractButton;
class QLabel;
class QLineEdit;

// The Kugou sign-in page: a mainland mobile number, a code texted to it (another one may be asked
// for 60 s later) and the sign-in. The service hands the new login to the player and keeps it;
// the page only checks the input, runs the two calls and answers whether the user signed in:
// true after a sign-in, false from the back arrow, nothing when closed otherwise (Esc, the mouse's
// back button), which callers read as false.
class KugouLoginPage : public QWidget {
    Q_OBJECT
public:
    static QCoro::Task<bool> open(QWidget *context);
    // The service the next pages are made with (tests); none restores the standard one.
    using ServiceFactory = std::function<std::unique_ptr<KugouAuthService>()>;
    static void setServiceFactory(ServiceFactory factory);

    explicit KugouLoginPage(std::unique_ptr<KugouAuthService> authService, QWidget *parent = nullptr);
    ~KugouLoginPage() override;

    // Blanks removed, then eleven digits starting with 1.
    static bool _isValidPhone(const QString &text);

    QCoro::Task<> _sendCode();
    QCoro::Task<> _login();
    void _startCountdown();
    // One second of the countdown; the page's timer calls it.
    void _onCountdownTick();

    int countdownSeconds() const { return m_countdownSeconds; }
    bool isSendingCode() const { return m_isSendingCode; }
    bool isLoggingIn() const { return m_isLoggingIn; }
    bool canLogin() const;
    bool canSendCode() const { return !m_isSendingCode && m_countdownSeconds == 0; }
    QTimer &countdownTimer() { return m_countdownTimer; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();
    void close(std::optional<bool> answer);

    std::unique_ptr<KugouAuthService> m_authService;
    QLineEdit *m_phone = nullptr;
    QLineEdit *m_code = nullptr;
    QAbstractButton *m_codeButton = nullptr;
    QAbstractButton *m_loginButton = nullptr;
    QWidget *m_column = nullptr;
    bool m_isSendingCode = false;
    bool m_isLoggingIn = false;
    int m_countdownSeconds = 0;
    QTimer m_countdownTimer;
    // Set when the page goes, so late answers leave it alone.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// The Kugou membership purchase page for an address. The desktop has no embedded web view: the
// page names the address's host and opens it in the system browser. Only an absolute https
// address with a host (http only to a loopback host) is opened; any other shows "收银台地址无效"
// and opens nothing. Completes when the page is closed.
class KugouVipCashierPage : public QWidget {
    Q_OBJECT
public:
    static QCoro::Task<> open(QWidget *context, QString url);
    // The address as it may be opened, or none.
    static std::optional<QUrl> _checkedAddress(const QString &address);

    KugouVipCashierPage(QUrl address, QString title, QWidget *parent = nullptr);
    QUrl address() const { return m_address; }
    // Opens the address in the system browser; a failure is a toast.
    void _openInBrowser();

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QUrl m_address;
    QWidget *m_column = nullptr;
};
