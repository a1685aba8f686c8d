/*
 * Checks how the failure description is put together: a reason, then a line with the retry count.
 * The reason comes from the WebSocket client's error if it has one, else from the fallback text,
 * else from a default.
 */
#include "data/services/websocket_service.h"
#include "generated/l10n/app_localizations.h"
#include "providers/connection_diagnostic_utils.h"

#include "support/coro_test.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>

// The connect-failure sheet text built from the WebSocket client's state and a fallback reason.
class MdnsProviderDiagnosticTest : public QObject {
    Q_OBJECT
    std::unique_ptr<S> m_en = lookupS(QStringLiteral("en"), QString(), QString());

    QCoro::Task<> refusedHostBody()
    {
        WebSocketService ws;
        // The gate answers false, so the client is not allowed to reconnect by itself during the
        // test.
        ws.setReconnectGate([] { return false; });
        ws.setTimeScale(0.05);
        co_await ws.connect(QStringLiteral("ws://127.0.0.219:5100")); // nothing listens there
        const QString text = ConnectionDiagnosticUtils::buildDescription(*m_en, ws, QStringLiteral("ignored when a key is known"));
        const QString ip = QStringLiteral("127.0.0.219");
        VH_CO_VERIFY2(text.contains(ip), qPrintable(text));
        VH_CO_VERIFY2(!text.contains(QStringLiteral("ignored")), qPrintable(text));
        // The count is read from the client, so the check holds whatever number of attempts it
        // made.
        VH_CO_VERIFY(text.endsWith(u"\n" + m_en->retryCount(ws.reconnectAttempts(), 3)));
    }

private Q_SLOTS:
    void translation_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("subnet key") << "wsErrorDifferentSubnet" << "This computer and the device are not on the same subnet";
        QTest::newRow("timeout key") << "wsErrorConnectionTimeout" << "Connection timeout, please check network";
        QTest::newRow("manager's own message") << "连接失败，请重新连接" << "连接失败，请重新连接";
        // The trailing space makes this an unknown key: keys match exactly, and other text passes
        // through unchanged.
        QTest::newRow("near miss") << "wsErrorDifferentSubnet " << "wsErrorDifferentSubnet ";
    }

    void translation()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(ConnectionDiagnosticUtils::_translateErrorKey(*m_en, text), shown);
    }

    void nothingKnownUsesFallbackThenDefault()
    {
        WebSocketService ws;
        // A new client has no error and no attempts, so the fallback is shown with a count of 0
        // out of 3.
        QCOMPARE(ConnectionDiagnosticUtils::buildDescription(*m_en, ws, QStringLiteral("设备网络不可达，请检查设备")),
                 m_en->diagnosticConnectionFailedWithReason(QStringLiteral("设备网络不可达，请检查设备")) + u"\n" + m_en->retryCount(0, 3));
        QCOMPARE(ConnectionDiagnosticUtils::buildDescription(*m_en, ws),
                 m_en->diagnosticConnectionFailedWithReason(m_en->wsErrorConnectionFailed()) + u"\n" + m_en->retryCount(0, 3));
        QVERIFY(m_en->retryCount(2, 3).contains(QStringLiteral("2/3")));
    }

    void refusedHost() { VH_RUN_CORO(refusedHostBody()); }
};

VH_TEST_CLASS(MdnsProviderDiagnosticTest)
#include "mdns_device_provider_diagnostic_test.moc"
