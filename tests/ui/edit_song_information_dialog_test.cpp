/*
 * Checks the song editor from its text rules up to the sheet a user sees. The first tests call the
 * static rules and build dialogs directly without showing them, comparing field texts, the chosen
 * genre and the record _submit() returns. The last two open the editor through show() on a
 * navigator in a real window, where a detached coroutine receives the result. They wait for the
 * sheet's transition before acting on it, and again before the window goes out of scope.
 */
#include "data/models/music_model.h"
#include "kit/navigation/app_navigator.h"
#include "kit/navigation/navigator.h"
#include "kit/theme/theme_palette.h"
#include "kit/widgets/common/bottom_sheet.h"
#include "kit/widgets/music/edit_song_information_dialog.h"
#include "support/test_registry.h"
#include "support/test_support.h"

#include <QtTest/QtTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include <memory>
#include <optional>

namespace {

// The model's own name is "file-name", unlike any title used here, so a wrong fallback to the name
// would show up in a field. Passing std::nullopt as genre gives the song without a genre that
// genreStrip() and keyboardInset() need.
MusicModel songOf(const QString &title, const QString &artist, const QString &album, const std::optional<QString> &genre,
                  const QString &path = QStringLiteral("/storage/usb/a.flac"))
{
    MusicModel::Overrides o;
    o.title = title;
    o.artist = artist;
    o.album = album;
    o.genre = genre;
    return MusicModel(QStringLiteral("file-name"), path).copyWith(o);
}

} // namespace

// The song editor: what the fields start with, what Confirm hands back, the genre strip and
// where it is offered, and the ways the sheet closes without a result.
class EditSongInformationDialogTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A placeholder counts only when it is the entire text, after trimming and in any letter case:
    // "  Unknown Artist " becomes empty, yet "Unknown Pleasures" stays. Otherwise the first line
    // is kept and trimmed, so "  Blue Hour \r\nremastered" is cut at the line break and ends up as
    // "Blue Hour".
    void editableMetadata_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("editable");
        QTest::newRow("placeholder any case") << "UnKnown" << "";
        QTest::newRow("placeholder artist") << "  Unknown Artist " << "";
        QTest::newRow("chinese placeholder") << "未知专辑" << "";
        QTest::newRow("null") << "NULL" << "";
        QTest::newRow("first line only") << "  Blue Hour \r\nremastered" << "Blue Hour";
        QTest::newRow("line feed") << "One\nTwo" << "One";
        QTest::newRow("plain") << " Tidal Lines " << "Tidal Lines";
        QTest::newRow("placeholder as part") << "Unknown Pleasures" << "Unknown Pleasures";
    }
    void editableMetadata()
    {
        QFETCH(QString, stored);
        QFETCH(QString, editable);
        QCOMPARE(EditSongInformationDialog::_editableMetadata(stored), editable);
        // A missing value must behave like a placeholder. QCOMPARE treats a null and an empty
        // QString as equal, so the test does not tell the two apart.
        QCOMPARE(EditSongInformationDialog::_editableMetadata(std::nullopt), QString());
    }

    // The path alone decides. Web addresses are recognised after trimming and in any letter case,
    // and a cloud host inside a path that looks local is refused too. The storage domain must be
    // followed by a slash: "/d/x.baidupcs.com/file/a.flac" is refused, while "/d/x.baidupcs.com"
    // is still offered. An empty path counts as local.
    void genreEditing_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("offered");
        QTest::newRow("local") << "/storage/emulated/0/Music/a.flac" << true;
        QTest::newRow("empty path") << "" << true;
        QTest::newRow("network share") << "/mnt/smb/share/a.flac" << true;
        QTest::newRow("https capitals") << "  HTTPS://host/a.flac" << false;
        QTest::newRow("http") << "http://host/a.flac" << false;
        QTest::newRow("cloud drive web host") << "/cloud/pan.baidu.com/a.flac" << false;
        QTest::newRow("cloud storage domain") << "/d/x.baidupcs.com/file/a.flac" << false;
        QTest::newRow("storage domain without slash") << "/d/x.baidupcs.com" << true;
    }
    void genreEditing()
    {
        QFETCH(QString, path);
        QFETCH(bool, offered);
        QCOMPARE(EditSongInformationDialog::_supportsGenreEditing(path), offered);
    }

    // Fields start with the editable forms; emptied fields keep them, typed text is trimmed.
    void submitRules()
    {
        // The second argument says whether the genre strip is offered; genreStrip() passes the
        // answer of _supportsGenreEditing() there.
        EditSongInformationDialog dialog(songOf(QStringLiteral("Unknown"), QStringLiteral("  Ana  "),
                                                QStringLiteral("Line one\nLine two"), QStringLiteral(" Rock ")),
                                         true);
        // A placeholder title leaves the field empty rather than falling back to the model's name;
        // the name is used when no title was set, as the last check shows.
        QCOMPARE(dialog.titleField()->text(), QString());
        QCOMPARE(dialog.artistField()->text(), QStringLiteral("Ana"));
        QCOMPARE(dialog.albumField()->text(), QStringLiteral("Line one"));
        QCOMPARE(dialog.selectedGenre(), QStringLiteral("Rock"));
        // _submit() can be called repeatedly on an open dialog, since it builds the record from
        // the current fields. The untouched placeholder title goes back as an empty string, not as
        // "Unknown".
        QCOMPARE(dialog._submit(), (SongInformationEdit{QString(), QStringLiteral("Ana"), QStringLiteral("Line one"),
                                                        QStringLiteral("Rock")}));
        dialog.artistField()->clear();
        dialog.titleField()->setText(QStringLiteral("  New  "));
        QCOMPARE(dialog._submit().title, QStringLiteral("New"));
        // The emptied field yields its starting text "Ana", not the stored "  Ana  " with its
        // spaces.
        QCOMPARE(dialog._submit().artist, QStringLiteral("Ana"));
        // A song without a title starts from its name.
        EditSongInformationDialog named(MusicModel(QStringLiteral("track01"), QStringLiteral("/a.flac")), true);
        QCOMPARE(named.titleField()->text(), QStringLiteral("track01"));
    }

    // The chips select case-sensitively; Reset goes back to the stored genre, "-" when there is none.
    void genreStrip()
    {
        // The stored "pop" matches no chip because the chip is called "Pop". Nothing is checked,
        // but the value label still shows the stored text, so the user sees what the file holds.
        EditSongInformationDialog lower(songOf(QStringLiteral("T"), QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("pop")), true);
        // Tied to the dialog's genre list: adding, removing or reordering genres means changing
        // the count and the first name here.
        QCOMPARE(lower.genreChips().size(), 13);
        QCOMPARE(lower.genreChips().first()->objectName(), QStringLiteral("edit-song-genre-Pop"));
        for (QAbstractButton *chip : lower.genreChips())
            QVERIFY(!chip->isChecked());
        QCOMPARE(lower.findChild<QLabel *>(QStringLiteral("edit-song-genre-value"))->text(), QStringLiteral("pop"));

        EditSongInformationDialog none(songOf(QStringLiteral("T"), QStringLiteral("A"), QStringLiteral("B"), std::nullopt), true);
        QAbstractButton *jazz = none.findChild<QAbstractButton *>(QStringLiteral("edit-song-genre-Jazz"));
        jazz->click();
        QCOMPARE(none.selectedGenre(), QStringLiteral("Jazz"));
        QVERIFY(jazz->isChecked());
        jazz->click();
        QVERIFY(jazz->isChecked()); // the selected chip stays selected
        none.findChild<QAbstractButton *>(QStringLiteral("edit-song-genre-reset"))->click();
        // The dash is for display only. The selected genre itself is empty, so "-" cannot end up
        // in the record.
        QCOMPARE(none.selectedGenre(), QString());
        QCOMPARE(none.findChild<QLabel *>(QStringLiteral("edit-song-genre-value"))->text(), QStringLiteral("-"));
        for (QAbstractButton *chip : none.genreChips())
            QVERIFY(!chip->isChecked());

        // A web address hides the strip; the stored genre still goes back.
        EditSongInformationDialog web(songOf(QStringLiteral("T"), QStringLiteral("A"), QStringLiteral("B"), QStringLiteral(" Folk "),
                                             QStringLiteral("HTTPS://x/a.flac")),
                                      EditSongInformationDialog::_supportsGenreEditing(QStringLiteral("HTTPS://x/a.flac")));
        QVERIFY(web.genreChips().isEmpty());
        // findChild() also finds hidden widgets, so a null result means the strip was not built at
        // all.
        QVERIFY(!web.findChild<QWidget *>(QStringLiteral("edit-song-genre-list")));
        // The genre is returned trimmed even though it could not be edited, so confirming on a web
        // song does not lose it.
        QCOMPARE(web._submit().genre, QStringLiteral("Folk"));
    }

    // The keyboard inset eases in over 180 ms and back.
    void keyboardInset()
    {
        // The dialog is not shown and no time passes between the calls, yet the size hint must
        // change by the full inset at once: before + 240, then exactly before again.
        EditSongInformationDialog dialog(songOf(QStringLiteral("T"), QStringLiteral("A"), QStringLiteral("B"), std::nullopt), true);
        const int before = dialog.sizeHint().height();
        dialog.setKeyboardInset(240);
        QCOMPARE(dialog.keyboardInset(), 240);
        QCOMPARE(dialog.sizeHint().height(), before + 240);
        dialog.setKeyboardInset(0);
        QCOMPARE(dialog.sizeHint().height(), before);
    }

    // Confirm returns the record; Cancel, back and dragging the sheet away return nothing.
    void showResults_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("confirm") << "confirm";
        QTest::newRow("cancel") << "cancel";
        QTest::newRow("back") << "back";
        QTest::newRow("dragged away") << "drag";
    }
    void showResults()
    {
        QFETCH(QString, how);
        QWidget window;
        window.resize(402, 874);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *root = new Navigator(&window);
        layout->addWidget(root);
        auto *page = new QWidget;
        // The builder hands out a page made beforehand, because the test needs the same widget
        // later as the context for show().
        root->push(new AppPageRoute([page] { return page; }));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Two levels of optional tell three states apart: outer empty means the sheet is still
        // open, inner empty means it closed without a result, both filled means Confirm. Storing
        // an empty edit still fills the outer one. The shared pointer keeps the slot alive for the
        // coroutine if a failed check ends the test early.
        auto result = std::make_shared<std::optional<std::optional<SongInformationEdit>>>();
        // Context and slot are passed as parameters, not captured: the temporary lambda is
        // destroyed at the end of this statement, while the coroutine is still suspended in
        // show(). Dropping the returned task does not stop it.
        [](QWidget *context, std::shared_ptr<std::optional<std::optional<SongInformationEdit>>> out) -> QCoro::Task<> {
            const std::optional<SongInformationEdit> edit = co_await EditSongInformationDialog::show(
                context, songOf(QStringLiteral("Title"), QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("Pop")));
            *out = edit;
        }(page, result);
        EditSongInformationDialog *dialog = nullptr;
        // The lookup is repeated on each poll because the dialog appears only after show() has
        // pushed its route. Acting before the transition ends would hit a moving sheet.
        QTRY_VERIFY_WITH_TIMEOUT((dialog = root->findChild<EditSongInformationDialog *>()) && dialog->isVisible()
                                     && !root->isTransitionRunning(),
                                 vhtest::waitBudget(3000));
        if (how == QLatin1String("confirm"))
            dialog->confirmButton()->click();
        else if (how == QLatin1String("cancel"))
            dialog->cancelButton()->click();
        else if (how == QLatin1String("back"))
            root->maybePop();
        else if (auto *route = qobject_cast<ModalBottomSheetRoute *>(root->currentRoute())) {
            route->beginDrag();
            // A sheet page 500 high is dragged by 300. The release passes 0, so the distance
            // already covered has to be enough to close it.
            route->updateDrag(route->page()->height() * 0.6);
            route->endDrag(0);
        }
        // If no way of closing took effect, for instance because the current route is not a bottom
        // sheet, the slot stays empty and the row fails here.
        QTRY_VERIFY_WITH_TIMEOUT(result->has_value(), vhtest::waitBudget(3000));
        if (how == QLatin1String("confirm")) {
            QVERIFY((*result)->has_value());
            QCOMPARE((**result)->title, QStringLiteral("Title"));
            QCOMPARE((**result)->genre, QStringLiteral("Pop"));
        } else {
            QVERIFY(!(*result)->has_value());
        }
        // The result can arrive while the sheet is still sliding out. The window lives on the
        // stack, so the test waits until just the page's route is left.
        QTRY_VERIFY_WITH_TIMEOUT(!root->isTransitionRunning() && root->routes().size() == 1, vhtest::waitBudget(3000));
    }

    // The sheet's card hides the page under the whole editor, its scrolled fields included.
    void surfaceCoversPage()
    {
        QWidget window;
        window.resize(402, 874);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *root = new Navigator(&window);
        layout->addWidget(root);
        auto *page = new QWidget;
        // A plain child widget does not fill its own background by default. Without this the red
        // would not be painted and a gap in the card could go unnoticed.
        page->setAutoFillBackground(true);
        QPalette red;
        red.setColor(QPalette::Window, Qt::red);
        page->setPalette(red);
        root->push(new AppPageRoute([page] { return page; }));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        [](QWidget *context) -> QCoro::Task<> {
            const std::optional<SongInformationEdit> edit = co_await EditSongInformationDialog::show(
                context, songOf(QStringLiteral("Title"), QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("Pop")));
            Q_UNUSED(edit);
        }(page);
        EditSongInformationDialog *dialog = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((dialog = root->findChild<EditSongInformationDialog *>()) && dialog->isVisible()
                                     && !root->isTransitionRunning(),
                                 vhtest::waitBudget(3000));
        const QImage shot = window.grab().toImage();
        // Read from the dialog's palette, so the test holds for whichever theme is in effect.
        const QColor card = ThemePalette::of(dialog).card;
        // In the side margin at the top and half way down, and below the buttons.
        const QPoint topLeft = dialog->mapTo(&window, QPoint(0, 0));
        // The points are in dialog coordinates, shifted by its place in the window. For a dialog
        // of 402 x 600 they are (8, 40), (8, 300) and (201, 588), spots clear of fields and
        // buttons, so any colour but the card's means the page shows through. Window positions are
        // used directly as picture pixels, which fits a device pixel ratio of 1.
        for (const QPoint at : {QPoint(8, 40), QPoint(8, dialog->height() / 2), QPoint(dialog->width() / 2, dialog->height() - 12)})
            QCOMPARE(shot.pixelColor(topLeft + at).rgb(), card.rgb());
        // Closing the sheet lets the waiting coroutine finish before the window is destroyed.
        root->pop();
        QTRY_VERIFY_WITH_TIMEOUT(!root->isTransitionRunning() && root->routes().size() == 1, vhtest::waitBudget(3000));
    }
};

VH_TEST_CLASS(EditSongInformationDialogTest)
#include "edit_song_information_dialog_test.moc"
