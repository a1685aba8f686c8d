/*
 * Checks how raw player messages become the state a card shows, and how sections, models and
 * painted cards follow that state. The playback state provider takes JSON text through
 * _handleMessage, keeps marks by song id and signals the ids that changed; the card model resolves
 * a row's state from it, and the delegate paints that row. The tests call these layers directly,
 * without a player or a network. They make their own provider, model or section, so marks do not
 * pass from one test to the next.
 */
#include "applemusic/presentation/state/apple_music_playback_state_provider.h"
#include "applemusic/data/models/apple_music_item.h"
#include "applemusic/presentation/widgets/apple_music_card_model.h"
#include "applemusic/presentation/widgets/apple_music_cards.h"
#include "applemusic/presentation/widgets/apple_music_module_section.h"
#include "applemusic/presentation/widgets/apple_music_playback_scope.h"
#include "applemusic/presentation/widgets/apple_music_style.h"
#include "kit/widgets/common/card_painter.h"

#include "kit/navigation/app_scope.h"
#include "kit/widgets/common/ui_text.h"

#include "support/test_registry.h"

#include <QtGui/QPainter>

#include <memory>

#include <QtTest/QtTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

using State = AppleMusicVisualPlaybackState;
// Lets the enum travel through QTest::addColumn and QFETCH, which store values as QVariant. It has
// to stand at global scope, outside the unnamed namespace below.
Q_DECLARE_METATYPE(AppleMusicVisualPlaybackState)

namespace {

// Builds one playback message. The default request id makes successive reports belong to the same
// request unless a test names another. The values go in without JSON escaping, so ids must not
// contain quotes or backslashes.
QString report(const QString &state, const QString &songId, const QString &requestId = QStringLiteral("am-1"), const QString &next = QString())
{
    return QStringLiteral(R"({"type":"appleMusicPlaybackState","state":"%1","requestId":"%2","songId":"%3","nextSongId":"%4"})")
        .arg(state, requestId, songId, next);
}

// By default the playability is not known, and then isPlayable and hasPlayParameters do not dim a
// card. Pass known as true to make the other two flags count.
AppleMusicItem song(const QString &id, bool known = false, bool playable = true, bool params = true)
{
    AppleMusicItem item;
    item.id = id;
    item.type = QStringLiteral("songs");
    item.title = QStringLiteral("Title ") + id;
    item.playabilityKnown = known;
    item.isPlayable = playable;
    item.hasPlayParameters = params;
    return item;
}

} // namespace

// The player's playback reports as the cards see them, and the row and card themselves: the
// content precedence, badges, dimming, seeds, the veil, and repaints of only the named cards.
class AppleMusicCardsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A row gives the messages in order, the song asked about, whether the catalogue already calls
    // it unplayable, and the state expected at the end.
    void reportSequences_data()
    {
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("song");
        QTest::addColumn<bool>("knownUnplayable");
        QTest::addColumn<State>("expected");
        const QString a = QStringLiteral("A");
        QTest::newRow("preparing") << QStringList{report("preparing", a)} << a << false << State::preparing;
        QTest::newRow("preparing then playing") << QStringList{report("preparing", a), report("playing", a)} << a << false << State::playing;
        // This row and the next send the same two reports and ask about different songs. A becomes
        // unplayable, and B, named as nextSongId, becomes preparing without a report of its own.
        QTest::newRow("unplayable moves to next A") << QStringList{report("preparing", a), report("unplayable", a, "am-1", "B")} << a << false
                                                     << State::unplayable;
        QTest::newRow("unplayable moves to next B") << QStringList{report("preparing", a), report("unplayable", a, "am-1", "B")} << "B" << false
                                                     << State::preparing;
        QTest::newRow("skipped") << QStringList{report("playing", a), report("skipped", a)} << a << false << State::unplayable;
        // An unplayable mark is not final: a later playing report for the song replaces it, here
        // under another request id.
        QTest::newRow("later playing clears unplayable") << QStringList{report("unplayable", a), report("playing", a, "am-2")} << a << false
                                                          << State::playing;
        // The next three rows show when a failure counts. Without a song it must carry the current
        // request: am-1 clears A, while am-9 leaves A preparing. With A named, am-9 clears it too.
        QTest::newRow("failed same request, no song") << QStringList{report("preparing", a), report("failed", "")} << a << false << State::idle;
        QTest::newRow("failed other request turned away") << QStringList{report("preparing", a), report("failed", "", "am-9")} << a << false
                                                           << State::preparing;
        QTest::newRow("failed other request names the song") << QStringList{report("preparing", a), report("failed", a, "am-9")} << a << false
                                                              << State::idle;
        // Unlike failed, network_error needs neither a song nor the current request: am-9 without
        // a song still brings A back to idle.
        QTest::newRow("network_error no song any request") << QStringList{report("preparing", a), report("network_error", "", "am-9")} << a
                                                            << false << State::idle;
        // Stopping removes playing marks, but the next row shows that an unplayable mark survives
        // it, as the song has not become playable by stopping.
        QTest::newRow("stopped clears marks") << QStringList{report("playing", a), report("stopped", "")} << a << false << State::idle;
        QTest::newRow("stopped keeps unplayable") << QStringList{report("unplayable", a), report("stopped", "")} << a << false << State::unplayable;
        // A state that the provider does not handle leaves the marks as they were, so A keeps its
        // playing mark while paused.
        QTest::newRow("paused ignored") << QStringList{report("playing", a), report("paused", a)} << a << false << State::playing;
        // State names are compared with their case, so "Playing" counts as an unknown state and A
        // stays preparing.
        QTest::newRow("capital Playing ignored") << QStringList{report("preparing", a), report("Playing", a)} << a << false << State::preparing;
        QTest::newRow("snake keys") << QStringList{R"({"type":"appleMusicPlaybackState","state":"playing","request_id":"x","song_id":"A"})"} << a
                                    << false << State::playing;
        // When both spellings are present songId decides, so the mark goes to A. Asking about B
        // therefore gives idle.
        QTest::newRow("camel wins over snake")
            << QStringList{R"({"type":"appleMusicPlaybackState","state":"playing","songId":"A","song_id":"B","requestId":null,"request_id":"r"})"}
            << "B" << false << State::idle;
        // Covers two tolerances at once: spaces around the type are ignored, and the numeric id
        // 123 is found under the text "123".
        QTest::newRow("numbers as text") << QStringList{R"({"type":" appleMusicPlaybackState ","state":"playing","songId":123})"} << "123" << false
                                         << State::playing;
        // What the catalogue says goes before what the player reports: a song known to be
        // unplayable stays so even while a playing report names it.
        QTest::newRow("known unplayable while playing") << QStringList{report("playing", a)} << a << true << State::unplayable;
        // An empty id must not match a report that names no song; otherwise cards without an id
        // would light up together.
        QTest::newRow("empty id idle") << QStringList{report("playing", "")} << "" << false << State::idle;
        QTest::newRow("other type") << QStringList{R"({"type":"nowPlaying","state":"playing","songId":"A"})"} << a << false << State::idle;
        // The text contains the expected type name but does not parse, so it must be dropped
        // without a mark or a crash.
        QTest::newRow("not json") << QStringList{QStringLiteral("appleMusicPlaybackState {")} << a << false << State::idle;
    }
    void reportSequences()
    {
        QFETCH(QStringList, messages);
        QFETCH(QString, song);
        QFETCH(bool, knownUnplayable);
        QFETCH(State, expected);
        // A new provider for each data row, so a row sees its own messages and nothing left by the
        // row before.
        AppleMusicPlaybackStateProvider provider;
        for (const QString &message : messages)
            provider._handleMessage(message);
        QCOMPARE(provider.resolveVisualState(song, knownUnplayable), expected);
    }

    // Four messages must give one signal. The preparing report is accepted; paused is not a
    // handled state; the failure names neither a marked song nor the current request; and the
    // volume message has another type.
    void reportsNotifyOnlyWhenAccepted()
    {
        AppleMusicPlaybackStateProvider provider;
        QSignalSpy spy(&provider, &AppleMusicPlaybackStateProvider::changed);
        provider._handleMessage(report("preparing", "A"));
        provider._handleMessage(report("paused", "A"));
        provider._handleMessage(report("failed", "Z", "am-7"));
        provider._handleMessage(QStringLiteral(R"({"type":"volume","value":3})"));
        QCOMPARE(spy.count(), 1);
        // The signal carries the ids whose marks changed, which the card model needs in order to
        // repaint just those rows.
        QCOMPARE(spy.first().first().value<QSet<QString>>(), QSet<QString>{"A"});
        QCOMPARE(visualPlaybackStateText(State::preparing), QStringLiteral("AppleMusicVisualPlaybackState.preparing"));
    }

    // The order is items, then loading, then error, then empty. Cards already shown stay during a
    // reload or after a failed one, and a retry shows the spinner although the old error is still
    // set.
    void contentPrecedence_data()
    {
        QTest::addColumn<bool>("items");
        QTest::addColumn<bool>("loading");
        QTest::addColumn<bool>("error");
        QTest::addColumn<int>("expected");
        using C = AppleMusicModuleSection::Content;
        QTest::newRow("loading, no items") << false << true << false << int(C::spinner);
        QTest::newRow("loading with items") << true << true << false << int(C::cards);
        QTest::newRow("loading and error") << false << true << true << int(C::spinner);
        QTest::newRow("error, no items") << false << false << true << int(C::error);
        QTest::newRow("error with items") << true << false << true << int(C::cards);
        QTest::newRow("nothing") << false << false << false << int(C::empty);
    }
    void contentPrecedence()
    {
        QFETCH(bool, items);
        QFETCH(bool, loading);
        QFETCH(bool, error);
        QFETCH(int, expected);
        // The rule is checked twice, as a static function and through a section with the same
        // inputs, so a section that stopped following it would be noticed.
        QCOMPARE(int(AppleMusicModuleSection::contentFor(items, loading, error)), expected);
        AppleMusicModuleSection section(QStringLiteral("热门歌曲"), {});
        section.resize(600, 300);
        section.setState(items ? QList<AppleMusicItem>{song("1")} : QList<AppleMusicItem>{}, loading,
                         error ? std::optional<QString>(QStringLiteral("热门歌曲加载失败: boom")) : std::nullopt);
        QCOMPARE(int(section.content()), expected);
        // Every state is as high as the cards.
        QCOMPARE(section.row()->parentWidget()->height(), 120 + 64);
    }

    // The heading before the colon stays, while the exception's class name is removed, and so is
    // everything from the path in brackets on. A 500 with a JSON body ends right after "500".
    void userErrorText_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("status with path and answer")
            << QStringLiteral("热门歌曲加载失败: HttpException: Apple Music HTTP错误: 500 (/v1/catalog/cn/charts) 响应={\"errors\":[{\"code\":\"50000\"}]}")
            << QStringLiteral("热门歌曲加载失败: Apple Music HTTP错误: 500");
        // The answer holds a line break, so the removal has to reach past the end of the first
        // line.
        QTest::newRow("answer over lines") << QStringLiteral("排行榜加载失败: HttpException: Apple Music HTTP错误: 404 (/v1/x) 响应=a\nb")
                                           << QStringLiteral("排行榜加载失败: Apple Music HTTP错误: 404");
        // There is no path or answer to cut here; only the class name goes.
        QTest::newRow("time-out") << QStringLiteral("最新发布加载失败: HttpException: Apple Music 请求超时")
                                  << QStringLiteral("最新发布加载失败: Apple Music 请求超时");
        QTest::newRow("plain") << QStringLiteral("热门歌曲加载失败: boom") << QStringLiteral("热门歌曲加载失败: boom");
    }
    void userErrorText()
    {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QCOMPARE(AppleMusicModuleSection::userErrorText(message), shown);
        AppleMusicModuleSection section(QStringLiteral("热门歌曲"), {});
        section.setState({}, false, message);
        // The section translates the shortened text, so the expected value takes the same way
        // through localizedUiText and the check does not depend on the active language.
        QCOMPARE(section.errorText(), localizedUiText(&section, shown));
    }

    void errorRetryAndTitle()
    {
        AppleMusicModuleSection section(QStringLiteral("热门歌曲"), {});
        section.setState({}, false, QStringLiteral("x"));
        // With an error but no retry handler the button is disabled; setOnRetry below has to
        // enable it, because click() does nothing on a disabled button.
        QVERIFY(!section.retryButton()->isEnabled());
        int retries = 0;
        section.setOnRetry([&] { ++retries; });
        section.retryButton()->click();
        QCOMPARE(retries, 1);
        // Without a more action the title row looks the same and does nothing.
        section._tapTitle();
        // Counts from here, after a title tap without a handler, which had to pass without calling
        // anything.
        int more = 0;
        section.setOnMoreTap([&] { ++more; });
        section._tapTitle();
        QCOMPARE(more, 1);
        // The hand cursor is expected once a more action is set, as a sign that the title can be
        // clicked.
        QCOMPARE(section.titleRow()->cursor().shape(), Qt::PointingHandCursor);
    }

    // A label has its outer spaces removed and goes before the type. Types are matched as whole
    // strings: "library-songs" gets no badge although it contains "songs".
    void badges_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("badge");
        QTest::newRow("song") << "songs" << "" << "单曲";
        QTest::newRow("album") << "albums" << "" << "专辑";
        QTest::newRow("label wins") << "songs" << " MV " << "MV";
        QTest::newRow("station") << "stations" << "" << "";
        QTest::newRow("library songs") << "library-songs" << "" << "";
    }
    void badges()
    {
        QFETCH(QString, type);
        QFETCH(QString, label);
        QFETCH(QString, badge);
        AppleMusicItem item;
        item.type = type;
        item.typeLabel = label;
        QCOMPARE(AppleMusicCards::resolveBadgeText(item), badge);
    }

    // Playability flags count only when they are known. Either a missing play parameter or a false
    // isPlayable then makes the card unplayable, while the third song has both flags false and
    // stays idle because nothing is known about it.
    void dimmingWithAndWithoutProvider()
    {
        const AppleMusicItem noParams = song("1", true, true, false);
        const AppleMusicItem notPlayable = song("2", true, false, true);
        const AppleMusicItem unknown = song("3", false, false, false);
        QCOMPARE(AppleMusicCardModel::stateFor(noParams, nullptr), State::unplayable);
        QCOMPARE(AppleMusicCardModel::stateFor(notPlayable, nullptr), State::unplayable);
        QCOMPARE(AppleMusicCardModel::stateFor(unknown, nullptr), State::idle);
        // A provider without reports must not turn a song that its own flags rule out into an idle
        // one.
        AppleMusicPlaybackStateProvider provider;
        QCOMPARE(AppleMusicCardModel::stateFor(noParams, &provider), State::unplayable);

        // An unplayable card ignores taps.
        AppleMusicModuleSection section(QStringLiteral("t"), {});
        // Song 4 keeps the default flags, so it is idle and takes taps. It serves as the
        // counterpart: the tap on row 0 is ignored and the one on row 1 arrives.
        section.setState({noParams, song("4")}, false, std::nullopt);
        QStringList tapped;
        section.setOnItemTap([&](const AppleMusicItem &item) { tapped.append(item.id); });
        section._tapCard(0);
        section._tapCard(1);
        QCOMPARE(tapped, QStringList{"4"});
        // The model also reports the row as disabled, so a view treats it as such without asking
        // for the playback state.
        QVERIFY(!(section.model()->flags(section.model()->index(0)) & Qt::ItemIsEnabled));
    }

    // The fallback gradient must depend on the seed alone, so that a card keeps its colours
    // between repaints. The seed is the id, and the title is used when there is no id.
    void seeds()
    {
        const AppleMusicStyle style = AppleMusicStyle::forTheme(AppTheme::white);
        const auto first = AppleMusicCards::gradientColorsBySeed(QStringLiteral("pl.1"), style);
        QCOMPARE(AppleMusicCards::gradientColorsBySeed(QStringLiteral("pl.1"), style), first);
        AppleMusicItem noId;
        noId.title = QStringLiteral("Name");
        QCOMPARE(AppleMusicCards::seedOf(noId), QStringLiteral("Name"));
        noId.id = QStringLiteral("id");
        QCOMPARE(AppleMusicCards::seedOf(noId), QStringLiteral("id"));
        // Shows that the pair comes from the style's table and is not computed, without fixing
        // which entry "pl.1" leads to.
        bool inTable = false;
        for (const auto &pair : style.fallbackGradients)
            inTable = inTable || pair == first;
        QVERIFY(inTable);
        // The same tokens in every theme.
        QCOMPARE(AppleMusicStyle::forTheme(AppTheme::blue).background, AppleMusicStyle::forTheme(AppTheme::white).background);
    }

    // The veil and the circle, read back from painted cards.
    void paintedCards()
    {
        AppleMusicPlaybackStateProvider provider;
        AppleMusicCardModel model;
        model.setItems({song("A"), song("B"), song("C", true, true, false)});
        model.setPlaybackProvider(&provider);
        // The two reports belong to different requests, and the preparing report for B does not
        // take the playing mark from A. The model therefore shows both states at the same time.
        provider._handleMessage(report("playing", "A"));
        provider._handleMessage(report("preparing", "B", "am-2"));
        QCOMPARE(model.visualState(0), State::playing);
        QCOMPARE(model.visualState(1), State::preparing);
        // makeDelegate gives a raw pointer and no parent is set here, so the test has to own both
        // delegates. The last argument selects the round shape.
        std::unique_ptr<CardDelegate> squareCards(AppleMusicCards::makeDelegate(120, 120, false));
        std::unique_ptr<CardDelegate> circleCards(AppleMusicCards::makeDelegate(120, 120, true));
        CardDelegate &square = *squareCards;
        CardDelegate &circle = *circleCards;
        // Paints one row into an image of its own, without a view. The height of 184 is the 120 +
        // 64 that contentPrecedence expects of a section, and the direction is set so that the
        // result does not depend on the application's layout.
        const auto paint = [&](CardDelegate &delegate, int row) {
            QImage image(132, 184, QImage::Format_ARGB32_Premultiplied);
            // Black serves as the known background: a pixel the delegate leaves alone stays black,
            // and a card painted half transparent comes out darker.
            image.fill(Qt::black);
            QPainter painter(&image);
            QStyleOptionViewItem option;
            option.rect = QRect(0, 0, 132, 184);
            option.direction = Qt::LeftToRight;
            delegate.paint(&painter, option, model.index(row));
            return image;
        };
        // A corner outside the circle stays black; inside the square it is painted.
        QCOMPARE(paint(circle, 1).pixelColor(3, 3), QColor(Qt::black));
        QVERIFY(paint(square, 1).pixelColor(8, 8) != QColor(Qt::black));
        // The veil darkens the preparing card against an idle one.
        AppleMusicPlaybackStateProvider idleProvider;
        // The same row and the same point are read before and after the provider is exchanged, so
        // the fallback colours are equal and the difference comes from the playback state.
        const QColor veiled = paint(square, 1).pixelColor(20, 100);
        // The idle provider has received no reports, so B loses its preparing state and is painted
        // without the veil.
        model.setPlaybackProvider(&idleProvider);
        const QColor plain = paint(square, 1).pixelColor(20, 100);
        QVERIFY2(veiled.lightness() < plain.lightness(), qPrintable(veiled.name() + " " + plain.name()));
        // Dimmed to 42 %.
        const QColor dimmed = paint(square, 2).pixelColor(20, 100);
        // Row 2 is song C, which its own flags make unplayable, so it is dimmed although the idle
        // provider knows nothing about it.
        QVERIFY(dimmed.lightness() < plain.lightness());
    }

    // A report repaints only the cards whose songs it names.
    void reportsRepaintNamedCards()
    {
        AppleMusicPlaybackStateProvider provider;
        AppleMusicCardModel model;
        model.setItems({song("A"), song("B"), song("C")});
        model.setPlaybackProvider(&provider);
        // Attached after the items and the provider are set, so signals from the set-up are not
        // counted.
        QSignalSpy spy(&model, &QAbstractItemModel::dataChanged);
        provider._handleMessage(report("preparing", "B"));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.first().at(0).toModelIndex().row(), 1);
        spy.clear();
        // Playing C ends the preparing mark of B, so two rows change: 1 for B and 2 for C. Row 0
        // must stay out of it.
        provider._handleMessage(report("playing", "C"));
        // Gathered as a set, because the two rows may be announced in either order.
        QSet<int> rows;
        for (const auto &args : spy)
            rows.insert(args.at(0).toModelIndex().row());
        QCOMPARE(rows, (QSet<int>{1, 2}));
    }

    // The scope starts without a provider and has one after a section with items has been set up
    // beneath it. The section must use that same object, so that sections under one scope share
    // their marks.
    void providerFromTheScope()
    {
        QWidget host;
        auto *scope = new AppleMusicPlaybackScope(&host);
        // Published before the section is created, so that the section can find the scope from its
        // parent.
        AppScope::publish(&host, scope);
        QVERIFY(!scope->hasProvider());
        auto *section = new AppleMusicModuleSection(QStringLiteral("t"), {}, &host);
        section->setState({song("A")}, false, std::nullopt);
        QVERIFY(scope->hasProvider());
        QCOMPARE(section->model()->playbackProvider(), scope->provider());
        // Taken back while the host and the scope are both alive; the host then deletes its
        // children when it leaves the function.
        AppScope::unpublish(&host, scope);
    }
};
VH_TEST_CLASS(AppleMusicCardsTest)

#include "apple_music_cards_test.moc"
