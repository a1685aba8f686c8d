#include "core/utils/streaming_app_mapper.h"
#include "kit/widgets/common/app_mark.h"
#include "providers/quick_apps_provider.h"

#include "support/test_registry.h"

#include <QtTest/QtTest>

// The drawn marks of apps without a picture of their own: one look per app, the same on every
// screen and in every language, and never the look of another app.
class AppMarkTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void knownAppsEachLookTheirOwn()
    {
        const QStringList icons = StreamingAppMapper::knownAppIcons();
        QVERIFY(icons.contains(StreamingAppMapper::getStreamAppIcon(QStringLiteral("Spotify"))));
        QVERIFY(icons.contains(StreamingAppMapper::getNetfileAppIcon(QStringLiteral("WebDAV"))));
        QHash<QString, QString> seen;
        for (const QString &icon : icons) {
            const AppMarkLook look = appMarkLook(appMarkKey(icon, QStringLiteral("label")));
            const QString id = QStringLiteral("%1/%2").arg(look.tile).arg(look.symbol);
            QVERIFY2(!seen.contains(id), qPrintable(icon + QStringLiteral(" looks like ") + seen.value(id)));
            seen.insert(id, icon);
        }
    }

    // Discover names an app by its display name in the present language, the quick-apps page by
    // its own spelling; the mark is the same.
    void sameMarkOnDiscoverAndQuickApps_data()
    {
        QTest::addColumn<QString>("deviceName");
        QTest::addColumn<int>("category");
        QTest::newRow("Tidal") << QStringLiteral("Tidal") << int(QuickAppCategory::streaming);
        QTest::newRow("Kugou HiFi") << QStringLiteral("酷狗HIFI") << int(QuickAppCategory::streaming);
        QTest::newRow("Kugou Music") << QStringLiteral("酷狗音乐") << int(QuickAppCategory::apps);
        QTest::newRow("Baidu Netdisk") << QStringLiteral("百度网盘") << int(QuickAppCategory::cloud);
    }
    void sameMarkOnDiscoverAndQuickApps()
    {
        QFETCH(QString, deviceName);
        QFETCH(int, category);
        const bool cloud = QuickAppCategory(category) == QuickAppCategory::cloud;
        const QString discoverIcon = cloud ? StreamingAppMapper::getNetfileAppIcon(deviceName) : StreamingAppMapper::getStreamAppIcon(deviceName);
        const QuickAppOption option(QuickAppCategory(category), deviceName);
        for (const char *language : {"en", "zh", "ar"}) {
            const QString shown = cloud ? StreamingAppMapper::getNetfileAppDisplayName(deviceName, QString::fromLatin1(language))
                                        : StreamingAppMapper::getStreamAppDisplayName(deviceName, QString::fromLatin1(language));
            QCOMPARE(appMarkLook(appMarkKey(discoverIcon, shown)),
                     appMarkLook(appMarkKey(option.homeIconAsset(), option.displayName(QString::fromLatin1(language)))));
        }
    }

    // Apps the app does not know share the generic icon; their marks follow their names.
    void unknownAppsByName()
    {
        const QString generic = StreamingAppMapper::getStreamAppIcon(QStringLiteral("Some Radio"));
        QCOMPARE(generic, StreamingAppMapper::kDefaultIcon);
        QCOMPARE(appMarkKey(generic, QStringLiteral(" Some Radio ")), appMarkKey(QString(), QStringLiteral("some radio")));
        QVERIFY(appMarkKey(generic, QStringLiteral("Some Radio")) != appMarkKey(generic, QStringLiteral("Other Radio")));
    }
};

VH_TEST_CLASS(AppMarkTest)
#include "app_mark_test.moc"
