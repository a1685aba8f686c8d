#include "plugins/url_scheme_handler.h"

#include "support/test_registry.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

namespace {

void writeFile(const QString &path, const QByteArray &text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
}

} // namespace

// Whether the desktop can open an address: web pages when a browser is there, an app's own
// scheme only when the desktop's MIME defaults name a handler for it.
class UrlSchemeHandlerTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_root;
    QHash<QByteArray, QByteArray> m_saved;

    void setEnv(const char *name, const QString &value)
    {
        if (!m_saved.contains(name))
            m_saved.insert(name, qgetenv(name));
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value.toLocal8Bit());
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("xdg-mime")).isEmpty())
            QSKIP("xdg-mime is not installed (xdg-utils)");
        QVERIFY(m_root.isValid());
        const QString root = m_root.path();
        // The generic desktop path reads mimeapps.list and checks the handler's desktop entry.
        for (const char *name : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID"})
            setEnv(name, QString());
        setEnv("XDG_CONFIG_HOME", root + QStringLiteral("/config"));
        setEnv("XDG_DATA_HOME", root + QStringLiteral("/data"));
        setEnv("XDG_CONFIG_DIRS", root + QStringLiteral("/none"));
        setEnv("XDG_DATA_DIRS", root + QStringLiteral("/none"));
        // A browser for secure pages only, so plain ones show the desktop without a browser.
        writeFile(root + QStringLiteral("/config/mimeapps.list"),
                  "[Default Applications]\nx-scheme-handler/spotify=fake-player.desktop\nx-scheme-handler/https=fake-player.desktop\n");
        setEnv("BROWSER", QString());
        writeFile(root + QStringLiteral("/data/applications/fake-player.desktop"),
                  "[Desktop Entry]\nType=Application\nName=Fake player\nExec=true %u\nMimeType=x-scheme-handler/spotify;x-scheme-handler/https;\n");
    }

    void cleanupTestCase()
    {
        for (auto it = m_saved.cbegin(); it != m_saved.cend(); ++it) {
            if (it.value().isNull())
                qunsetenv(it.key().constData());
            else
                qputenv(it.key().constData(), it.value());
        }
    }

    void canOpen_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("expected");
        QTest::newRow("scheme with a handler, authority form") << QStringLiteral("spotify://") << true;
        QTest::newRow("scheme with a handler, bare form") << QStringLiteral("spotify:") << true;
        QTest::newRow("scheme without a handler") << QStringLiteral("tidal://") << false;
        QTest::newRow("bare scheme without a handler") << QStringLiteral("tidal:") << false;
        QTest::newRow("web page with a browser") << QStringLiteral("https://example.invalid/download/") << true;
        QTest::newRow("no scheme") << QStringLiteral("spotify") << false;
    }
    void canOpen()
    {
        QFETCH(QString, url);
        QFETCH(bool, expected);
        QCOMPARE(desktopCanOpenUrl(QUrl(url)), expected);
    }

    // A web page on a desktop without a browser: the opener would report success and open
    // nothing, so the page counts as not openable (and the caller says so); a BROWSER named by
    // the user opens it.
    void webPageNeedsABrowser()
    {
        if (!QStandardPaths::findExecutable(QStringLiteral("x-www-browser")).isEmpty()
            || !QStandardPaths::findExecutable(QStringLiteral("www-browser")).isEmpty())
            QSKIP("this machine has a system browser");
        const QUrl plain(QStringLiteral("http://example.invalid/"));
        QVERIFY(!desktopCanOpenUrl(plain));
        setEnv("BROWSER", QStringLiteral("fake-browser"));
        QVERIFY(desktopCanOpenUrl(plain));
        setEnv("BROWSER", QString());
    }

    void schemeNamesOnly()
    {
        // Only a plain scheme name reaches the query; the rest never runs it.
        QVERIFY(!desktopHasSchemeHandler(QStringLiteral("spotify;true")));
        QVERIFY(!desktopHasSchemeHandler(QStringLiteral("-spotify")));
        QVERIFY(!desktopHasSchemeHandler(QString()));
        QVERIFY(desktopHasSchemeHandler(QStringLiteral("Spotify")));
    }
};

VH_TEST_CLASS(UrlSchemeHandlerTest)
#include "url_scheme_handler_test.moc"
