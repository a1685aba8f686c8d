#pragma once

#include <QtCore/QUrl>
#include <QtWidgets/QWidget>

class QVBoxLayout;

// The privacy policy page. The policy is an online page and the desktop has no embedded web view:
// loading it always ends on the failure view, which offers a retry and opening the page in the
// system browser. Opened from the app settings it also lets the user withdraw the consent.
class PrivacyPolicyScreen : public QWidget {
    Q_OBJECT
public:
    explicit PrivacyPolicyScreen(bool showWithdrawConsent = false, QWidget *parent = nullptr);

    bool showsWithdrawConsent() const { return m_showWithdrawConsent; }
    bool isLoading() const { return m_loading; }
    bool loadFailed() const { return m_loadFailed; }
    // The policy page's address (a setting).
    static QUrl policyUrl();

    void _retryOnlinePolicy();
    void _openInBrowser();
    void _withdrawConsent();

Q_SIGNALS:
    void loadStateChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void _loadOnlinePolicy();
    void _rebuild();
    QWidget *_buildLoadFailure();

    bool m_showWithdrawConsent;
    bool m_loading = true;
    bool m_loadFailed = false;
    quint64 m_loadGeneration = 0;
    QVBoxLayout *m_column = nullptr;
    QWidget *m_appBar = nullptr;
    QWidget *m_body = nullptr;
};
