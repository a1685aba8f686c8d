#pragma once

#include "data/models/service_info.h"
#include "data/services/network_diagnostic_service.h"
#include "kit/navigation/route.h"

#include <QCoro/QCoroTask>
#include <QtCore/QList>
#include <QtGui/QColor>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class QAbstractButton;
class QVBoxLayout;
class S;
struct ThemePalette;

// Checks step by step whether this computer reaches one device, and shows the outcome: a status
// line, the latency and loss in traffic-light colours, the steps that ran and Retry.
// The measuring is the network diagnostic service's; a tap outside closes the dialog.
class NetworkDiagnosticDialog : public QWidget {
    Q_OBJECT
public:
    using Runner = std::function<QCoro::Task<QList<NetworkDiagnosticResult>>(ServiceInfo device)>;
    static constexpr int kMaxWidth = 380;

    struct StatusInfo {
        bool success = false;
        QString title;
    };
    // Traffic-light classes of a metric, best first.
    enum class SignalLevel { good, fair, poor, bad };

    // runner: how the check runs; the app's diagnostic service when empty.
    explicit NetworkDiagnosticDialog(ServiceInfo device, Runner runner = {}, QWidget *parent = nullptr);
    ~NetworkDiagnosticDialog() override;

    // Opens the dialog for the device on the root navigator of context.
    static RouteFuture show(QWidget *context, const ServiceInfo &device, Runner runner = {});

    const ServiceInfo &device() const { return m_device; }
    bool isRunning() const { return m_running; }
    const QList<NetworkDiagnosticResult> &results() const { return m_results; }
    bool showDetails() const { return m_showDetails; }
    std::optional<double> avgLatency() const { return m_avgLatency; }
    std::optional<double> packetLoss() const { return m_packetLoss; }
    bool allSuccess() const { return m_allSuccess; }

    // Starts a run (on opening and from Retry).
    void _runDiagnostic();
    void toggleDetails();
    // The buttons of the current view (null when not shown).
    QAbstractButton *retryButton() const { return m_retry; }
    QAbstractButton *detailsToggle() const { return m_detailsToggle; }
    QAbstractButton *closeButton() const { return m_close; }

    StatusInfo _getStatusInfo() const;
    // The parts of the status rule, for tests.
    static StatusInfo statusInfoFor(const S &messages, bool allSuccess, std::optional<double> avgLatency,
                                    const QList<NetworkDiagnosticResult> &results);
    static QString _getStepName(const S &messages, const QString &step);
    static SignalLevel latencyLevel(double milliseconds);
    static SignalLevel packetLossLevel(double share);
    static QColor colorFor(const ThemePalette &palette, SignalLevel level);
    QColor _getLatencyColor(double milliseconds) const;
    QColor _getPacketLossColor(double share) const;
    // "12ms" (whole milliseconds) and "33.3%" (share x 100, one decimal).
    static QString formatLatency(double milliseconds);
    static QString formatPacketLoss(double share);

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QCoro::Task<> _run(int generation);
    void _extractMetrics(const QList<NetworkDiagnosticResult> &results);
    void _rebuildBody();
    void _relayoutInDialog();
    void _close();

    ServiceInfo m_device;
    Runner m_runner;
    bool m_running = false;
    QList<NetworkDiagnosticResult> m_results;
    bool m_showDetails = false;
    std::optional<double> m_avgLatency;
    std::optional<double> m_packetLoss;
    bool m_allSuccess = false;
    int m_generation = 0;

    QWidget *m_body = nullptr;
    QVBoxLayout *m_bodyLayout = nullptr;
    QAbstractButton *m_retry = nullptr;
    QAbstractButton *m_detailsToggle = nullptr;
    QAbstractButton *m_close = nullptr;
};
