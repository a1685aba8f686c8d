#pragma once

#include "data/services/mobile_device_identity.h"
#include "data/services/mobile_support_cooldown_store.h"
#include "data/services/mobile_support_service.h"
#include "screens/settings/settings_widgets.h"

#include <QtCore/QDateTime>
#include <QtCore/QPointer>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <optional>

class AsyncOnce;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTimer;
class AppButton;

// What the feedback page is built with; tests give their own server, clock and waits.
struct MobileFeedbackDependencies {
    MobileSupportService::Options service;
    // UTC wall-clock time; cooldown ends survive a restart.
    std::function<QDateTime()> clock;
    PreferencesUtils *preferences = nullptr;
    std::chrono::milliseconds deviceInfoWait{3000};
    std::chrono::milliseconds tickInterval{1000};
};

// The feedback page: a category, a description (10 to 2000 characters), an optional contact and
// the diagnostic logs attached by default; or the logs alone. Both go to the maker's support
// service for the connected player and answer with a ticket number. The same kind of request
// then waits (60 s, or the server's delay up to 60 s) per player, also across restarts; the
// buttons count the wait down.
class MobileFeedbackScreen : public SettingsSubPage {
    Q_OBJECT
public:
    static constexpr int kMinContent = 10;
    static constexpr int kMaxContent = 2000;
    static constexpr int kMaxContact = 255;
    static constexpr int kCooldownSeconds = 60;

    explicit MobileFeedbackScreen(QWidget *parent = nullptr);
    MobileFeedbackScreen(MobileFeedbackDependencies dependencies, QWidget *parent = nullptr);
    ~MobileFeedbackScreen() override;

    // The categories, in list order: functional_issue, device_connection, playback_control, suggestion, other.
    static QStringList categoryValues();

    QComboBox *categoryBox() const { return m_category; }
    QPlainTextEdit *contentField() const { return m_content; }
    QLineEdit *contactField() const { return m_contact; }
    SettingsSwitchRow *attachLogsRow() const { return m_attach; }
    AppButton *submitButton() const { return m_submit; }
    AppButton *uploadLogsButton() const { return m_uploadLogs; }
    bool isSubmitting() const { return m_submitting; }
    std::optional<QDateTime> feedbackCooldownEnd() const { return m_feedbackUntil; }

    QCoro::Task<> _submitFeedback();
    QCoro::Task<> _uploadLogsOnly();
    // Whole seconds left until end (cut toward zero, plus one), kept between 0 and 60.
    static int _remainingSeconds(const std::optional<QDateTime> &end, const QDateTime &now);

Q_SIGNALS:
    // A message was shown (tests read it): a snack bar text or the success dialog's text.
    void messageShown(const QString &text);

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QCoro::Task<> _restoreCurrentDeviceCooldowns();
    QCoro::Task<> _waitForInitialRestore();
    QCoro::Task<> _activateCooldownsFor(MobileDeviceIdentity identity);
    void _startCooldown(MobileSupportCooldownType kind, const MobileDeviceIdentity &identity, int seconds);
    void _ensureCooldownTimer();
    QCoro::Task<MobileDeviceIdentity> _loadDeviceIdentity();
    std::optional<MobileSupportDeviceInfo> _connectedDeviceInfo() const;
    QCoro::Task<std::optional<MobileSupportDeviceInfo>> _loadConnectedDeviceInfo();
    void _showMessage(const QString &text);
    QCoro::Task<> _showSuccessDialog(QString ticket);
    void _refresh();
    void _applyTheme();
    void _updateCounters();
    QDateTime now() const;

    MobileFeedbackDependencies m_deps;
    MobileSupportService *m_service;
    MobileSupportCooldownStore m_store;
    AsyncOnce *m_initialRestore;

    QString m_selectedCategory = QStringLiteral("functional_issue");
    bool m_attachLogs = true;
    bool m_submitting = false;
    bool m_uploadingLogs = false;
    bool m_feedbackSent = false;
    std::optional<MobileDeviceIdentity> m_identity;
    std::optional<QDateTime> m_feedbackUntil;
    std::optional<QDateTime> m_logsUntil;
    QTimer *m_cooldownTimer = nullptr;
    bool m_started = false;

    QLabel *m_categoryLabel = nullptr;
    QComboBox *m_category = nullptr;
    QLabel *m_contentLabel = nullptr;
    QPlainTextEdit *m_content = nullptr;
    QLabel *m_contentCounter = nullptr;
    QLabel *m_contactLabel = nullptr;
    QLineEdit *m_contact = nullptr;
    QLabel *m_contactCounter = nullptr;
    SettingsSwitchRow *m_attach = nullptr;
    AppButton *m_submit = nullptr;
    AppButton *m_uploadLogs = nullptr;
};
