/*
 * Renders the Device tab's cards and the room-link sheet into PNG files, once for each pair of
 * three languages and three themes. Each row builds its own providers, publishes them on a window,
 * fills them with fixed data and waits for the cover and its palette before taking the picture.
 * The sheet is then opened over three smaller pages, one after another. Apart from a check for
 * blank output no picture is judged, so the layout has to be looked at by eye.
 */
#include "data/services/device_clients.h"
#include "data/services/websocket_service.h"
#include "generated/l10n/app_localizations.h"
#include "kit/navigation/app_scope.h"
#include "screens/device/device_card_dac.h"
#include "screens/device/device_card_player.h"
#include "screens/device/device_now_playing_cover.h"
#include "screens/device/multi_room_group_card.h"
#include "screens/device/multi_room_prototype_device.h"
#include "screens/device/multi_room_sheet.h"
#include "providers/dac_device_provider.h"
#include "providers/device_settings_provider.h"
#include "providers/mdns_device_provider.h"
#include "providers/music_provider.h"
#include "providers/now_playing_visual_provider.h"
#include "providers/theme_provider.h"
#include "providers/volume_slider_settings_provider.h"
#include "support/test_registry.h"
#include "support/test_support.h"
#include "support/shot_png.h"

#include <nlohmann/json.hpp>

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtGui/QPainter>
#include <QtTest/QtTest>
#include <QtWidgets/QVBoxLayout>

namespace {

// Creates the folder on each call; mkpath() also succeeds when it already exists.
QString shotDir()
{
    const QString dir = QDir(vhtest::binaryDir()).filePath(QStringLiteral("screenshots/device_cards"));
    QDir().mkpath(dir);
    return dir;
}

// Samples every seventh pixel in both directions. At 402 by 1500 pixels that is 58 by 215, or
// 12470 samples, instead of 603000.
void save(QWidget *widget, const QString &name)
{
    const QImage image = widget->grab().toImage();
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); x += 7)
            colours.insert(image.pixel(x, y));
    // A plain background gives one colour, so at least three must turn up. A failed QVERIFY leaves
    // only this helper: the row is marked as failed, but shots() goes on to its next picture.
    QVERIFY2(colours.size() > 2, qPrintable(name + QStringLiteral(" rendered empty")));
    QVERIFY(vhtest::saveShot(image, QDir(shotDir()).filePath(name + QStringLiteral(".png"))));
}

// Draws a cover so that the test needs no image file of its own. The ring reaches 97 pixels from
// the centre, 90 of radius plus half the 14 pixel pen, and so fits the 300 pixel square.
QString writeCover(const QString &folder)
{
    QImage image(300, 300, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, 300, 300);
    g.setColorAt(0, QColor(0xC0, 0x4A, 0x2E));
    g.setColorAt(1, QColor(0x5A, 0x1E, 0x4C));
    p.fillRect(image.rect(), g);
    p.setPen(QPen(QColor(255, 255, 255, 160), 14));
    p.drawEllipse(QPointF(150, 150), 90, 90);
    // Ends the painting before the image is saved, instead of leaving that to the end of the
    // scope.
    p.end();
    const QString path = QDir(folder).filePath(QStringLiteral("cover.png"));
    image.save(path);
    return path;
}

// Mind the order: this helper takes the address before the volume, while the struct has the volume
// before the address.
MultiRoomPrototypeDevice row(const QString &id, const QString &name, const QString &ip, int db, bool ready)
{
    return MultiRoomPrototypeDevice{id, name, db, ip, ready};
}

// Wraps a ready result in the task type the sheet expects. It has no await, so it runs through
// without suspending.
QCoro::Task<MultiRoomPrototypeDiscoveryResult> answer(MultiRoomPrototypeDiscoveryResult result)
{
    co_return result;
}

// Finishes at once with false; it does not hang, whatever the name suggests.
QCoro::Task<bool> never()
{
    co_return false;
}

} // namespace

// The Device tab's cards and the room-link sheet in the three themes, in English, Chinese and
// Arabic: the player card with and without a cover palette, the disabled volume row, idle,
// connected and muted DACs, the group card, and the sheet creating, editing and finding nothing.
class DeviceCardsScreenshotsTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // Points into m_dir, so the file exists as long as the test object does.
    QString m_cover;

private Q_SLOTS:
    void initTestCase() { m_cover = writeCover(m_dir.path()); }
    // Language and layout direction belong to the whole application, so an Arabic row would
    // otherwise leave later tests running from right to left.
    void cleanup()
    {
        S::activate(QStringLiteral("en"));
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    }

    // Gives nine rows, tagged with the language and the theme name in lower case. The theme
    // travels as an int and is cast back in shots(); the same two parts form the file suffix,
    // which keeps the rows from overwriting each other.
    void shots_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("theme");
        for (const char *lang : {"en", "zh", "ar"})
            for (AppTheme t : {AppTheme::blue, AppTheme::white, AppTheme::dark})
                QTest::newRow(qPrintable(QString::fromLatin1(lang) + u'_' + ThemeProvider::themeName(t).toLower()))
                    << QString::fromLatin1(lang) << int(t);
    }
    void shots()
    {
        QFETCH(QString, language);
        QFETCH(int, theme);
        // Checked, so a language that cannot be activated fails its row instead of giving pictures
        // in the wrong one.
        QVERIFY(S::activate(language));
        const Qt::LayoutDirection direction = language == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight;
        QGuiApplication::setLayoutDirection(direction);
        const QString suffix = u'_' + language + u'_' + ThemeProvider::themeName(AppTheme(theme)).toLower();

        WebSocketService ws;
        // Keeps the client from trying to connect again while the pictures are taken.
        ws.setAutoReconnectEnabled(false);
        ThemeProvider themes;
        themes.setTheme(AppTheme(theme));
        MusicProvider music(nullptr, &ws);
        NowPlayingVisualProvider visual(&music);
        MdnsDeviceProvider mdns;
        DeviceSettingsProvider settings(&DeviceClients::instance(), &ws);
        // Gets no audio status, unlike settings, so the second player card shows its volume row
        // disabled. It is not published either and reaches that card only through its provider
        // struct.
        DeviceSettingsProvider silent(&DeviceClients::instance(), &ws);
        VolumeSliderSettingsProvider slider;
        DacDeviceProvider dac;

        // Declared after the providers, so the window and its cards are destroyed first, while the
        // objects they point to still exist.
        QWidget window;
        window.setLayoutDirection(direction);
        window.resize(402, 1500);
        for (QObject *o : std::initializer_list<QObject *>{&themes, &music, &visual, &mdns, &settings, &slider, &dac})
            AppScope::publish(&window, o);
        QPalette pal = window.palette();
        pal.setColor(QPalette::Window, themes.pageBackgroundColor());
        window.setPalette(pal);
        window.setAutoFillBackground(true);

        const ServiceInfo living{.name = QStringLiteral("Living Room"), .hostName = QStringLiteral("127.0.124.30"),
                                 .address = QStringLiteral("127.0.124.30"), .model = QStringLiteral("CORVI-R4"), .sn = QStringLiteral("LR-1")};
        mdns.setState(living, false, true, true);
        // Applied directly, so no socket message is needed. The numbers are given as strings.
        settings._applyAudioStatusData(nlohmann::ordered_json{{"currentVolume", "40"}, {"maxVolumeLimit", "0"}});
        MusicModel::Overrides o;
        o.artist = QStringLiteral("Blue Meridian");
        // The drawn cover becomes the track's picture; the wait for the palette further down
        // depends on it.
        o.localPath = m_cover;
        music.setCurrentPlayingMusic(MusicModel(QStringLiteral("Echo River"), QStringLiteral("/storage/music/Echo River.flac")).copyWith(o));

        auto *column = new QVBoxLayout(&window);
        column->setContentsMargins(16, 16, 16, 16);
        column->setSpacing(16);
        DeviceCardProviders withPalette{&mdns, &settings, &music, &visual, &slider};
        auto *palette = new DevicePlayerCard(living, withPalette, &window);
        column->addWidget(palette);
        // Null music and visual providers give the card without a cover palette. The same struct
        // serves the cards under the sheets later.
        DeviceCardProviders plain{&mdns, &silent, nullptr, nullptr, &slider};
        column->addWidget(new DevicePlayerCard(ServiceInfo{.name = QStringLiteral("Study"), .address = QStringLiteral("127.0.124.31"),
                                                           .model = QStringLiteral("CORVI-R6PLUS")},
                                               plain, &window));

        ServiceInfo saved{.name = QStringLiteral("DAC-R6 Desk"), .address = QStringLiteral("127.0.124.32"), .port = 80,
                          .model = QStringLiteral("DAC-R6"), .sn = QStringLiteral("DAC-1")};
        // The alias differs from the name "DAC-R6 Desk", so the picture shows which of the two the
        // card uses.
        saved.attributes = {{QStringLiteral("dacConfigured"), QStringLiteral("true")}, {QStringLiteral("dacDisplayAlias"), QStringLiteral("Desk DAC")}};
        column->addWidget(new DeviceDacCard(saved, &dac, false, &window));
        ServiceInfo offline{.name = QStringLiteral("Bedroom DAC"), .address = QStringLiteral("127.0.124.33"), .port = 80,
                            .model = QStringLiteral("DAC-R4"), .isOnline = false};
        column->addWidget(new DeviceDacCard(offline, &dac, false, &window));
        // The three DAC cards share this provider, so the call changes the object that the two
        // cards added above use as well. It comes before the window is shown, and the first
        // picture therefore has one state throughout.
        dac.setState(true, saved, true);
        column->addWidget(new DeviceDacCard(saved, &dac, true, &window));

        MultiRoomPrototypeGroupCard::Callbacks callbacks;
        auto *group = new MultiRoomPrototypeGroupCard(callbacks, &window);
        MultiRoomGroupCardData data;
        data.deviceName = living.name;
        data.model = living.model;
        data.linkedCount = 2;
        data.groupVolumeDb = -21;
        data.expanded = true;
        // One member is ready and one is not, so both kinds of row appear. linkedCount above is
        // set by hand and has to match the number of entries here.
        data.members = {row(QStringLiteral("K-1"), QStringLiteral("Kitchen"), QStringLiteral("127.0.124.34"), -30, true),
                        row(QStringLiteral("S-1"), QStringLiteral("Study"), QStringLiteral("127.0.124.35"), -12, false)};
        data.hasTrack = true;
        data.title = QStringLiteral("Echo River");
        data.artist = QStringLiteral("Blue Meridian");
        data.coverTitle = data.title;
        data.coverSources = {{ArtworkResolver::Source::Kind::file, m_cover, {}}};
        group->setData(data);
        column->addWidget(group);
        // Takes up the height left over in the 1500 pixel window, so the cards are not stretched
        // to fill it.
        column->addStretch(1);

        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The palette and the cover decode off the UI thread; the colours then ease in over 250 ms.
        QTRY_VERIFY_WITH_TIMEOUT(visual.gradientColors().has_value() && palette->cover()->showsImage(), vhtest::waitBudget(5000));
        // Leaves 150 ms to spare after the 250 ms of easing, so the colours have reached their
        // final values.
        QTest::qWait(400);
        save(&window, QStringLiteral("device_cards") + suffix);

        // The room-link sheet over a page: create with candidates, edit with members, and nothing found.
        struct Case {
            const char *name;
            MultiRoomPrototypeSheetMode mode;
            MultiRoomPrototypeDiscoveryResult result;
        };
        MultiRoomPrototypeDiscoveryResult found;
        found.devices = {row(QStringLiteral("K-1"), QStringLiteral("Kitchen"), QStringLiteral("127.0.124.34"), -30, true),
                         row(QStringLiteral("S-1"), QStringLiteral("Study"), QStringLiteral("127.0.124.35"), -12, false)};
        MultiRoomPrototypeDiscoveryResult members = found;
        // Both candidates are marked as selected, which turns the same list into the members of an
        // existing group for the edit case.
        members.selectedDeviceIds = {QStringLiteral("K-1"), QStringLiteral("S-1")};
        for (const Case &c : {Case{"sheet_create", MultiRoomPrototypeSheetMode::create, found},
                              Case{"sheet_edit", MultiRoomPrototypeSheetMode::edit, members},
                              Case{"sheet_empty", MultiRoomPrototypeSheetMode::create, MultiRoomPrototypeDiscoveryResult{}}}) {
            // A new page for each case, so nothing from one sheet shows up in the next picture.
            // Only the theme is published on it, as the card gets its providers through plain.
            QWidget page;
            page.setLayoutDirection(direction);
            page.resize(402, 760);
            AppScope::publish(&page, &themes);
            page.setPalette(pal);
            page.setAutoFillBackground(true);
            auto *pageColumn = new QVBoxLayout(&page);
            pageColumn->setContentsMargins(16, 16, 16, 16);
            pageColumn->addWidget(new DevicePlayerCard(living, plain, &page));
            pageColumn->addStretch(1);
            page.show();
            QVERIFY(QTest::qWaitForWindowExposed(&page));
            MultiRoomPrototypeSheetDialog::Args args;
            args.mode = c.mode;
            args.currentDevice = row(QStringLiteral("LR-1"), living.name, living.address, -21, true);
            // The lambda keeps its own copy, so the sheet can ask again without depending on the
            // loop variable.
            const MultiRoomPrototypeDiscoveryResult result = c.result;
            args.refresh = [result] { return answer(result); };
            // Needed to fill the arguments only: this test neither submits nor unlinks.
            args.submit = [](QStringList) { return never(); };
            args.unlink = [] { return never(); };
            // The sheet may be deleted on its own; the pointer then turns null, and the wait below
            // tests it before calling isDiscovering().
            QPointer<MultiRoomPrototypeSheetDialog> sheet = MultiRoomPrototypeSheetDialog::show(&page, std::move(args));
            QTRY_VERIFY_WITH_TIMEOUT(sheet && !sheet->isDiscovering(), vhtest::waitBudget(2000));
            // Selects Kitchen so that the create picture shows a chosen row. The empty case has no
            // such row, and the edit case already has its selection, where a toggle would take
            // Kitchen out.
            if (c.mode == MultiRoomPrototypeSheetMode::create && !result.devices.isEmpty())
                sheet->_toggle(QStringLiteral("K-1"));
            QTest::qWait(250);
            save(&page, QString::fromLatin1(c.name) + suffix);
            // Asked to close while the page below still exists, since the page is destroyed at the
            // end of this pass. A sheet that refuses fails the row.
            QVERIFY(sheet->requestClose());
        }
    }
};

VH_TEST_CLASS(DeviceCardsScreenshotsTest)

#include "device_cards_screenshots_test.moc"
