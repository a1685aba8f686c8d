/*
 * Drives the two layout editors of the home page the way a user would, with clicks, a mouse drag
 * and keys. Each test builds its own HomeRig, pushes one editor through rig.lib and acts on its
 * rows. The outcome is read at both ends: the order and visibility held by the rig's provider, and
 * the JSON strings the rig recorded as stored. State that may settle a little later is polled with
 * the QTRY macros.
 */
#include "home_test_support.h"

#include "screens/home/home_section_editor_screen.h"
#include "screens/home/home_shortcut_editor_screen.h"

#include <QtWidgets/QLabel>

using namespace hometest;

namespace {

QStringList sectionOrder(const HomeSectionsProvider &p)
{
    QStringList out;
    for (const auto &e : p.items())
        out.append(homeSectionIdName(e.id));
    return out;
}

} // namespace

// The two layout editors over the layout state objects.
class HomeEditorsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { S::activate(QStringLiteral("en")); }

    void sectionEditorDropsAndLocks()
    {
        HomeRig rig;
        auto *editor = rig.lib.push<HomeSectionEditorScreen>([] { return new HomeSectionEditorScreen; });
        QVERIFY(editor);
        QTRY_COMPARE(editor->rowCount(), 5);
        // Locked rows say so and have no switch, but still move.
        for (int i : {0, 1}) {
            QVERIFY(!editor->toggle(i));
            QVERIFY(editor->row(i)->findChild<QLabel *>(QStringLiteral("home-section-always-visible")));
        }
        QVERIFY(editor->toggle(2));
        QVERIFY(!editor->hasDivider(4));
        QVERIFY(editor->hasDivider(3));

        // A mouse drag on the handle of the first row to the bottom of the list.
        QWidget *handle = editor->dragHandle(0);
        QVERIFY(handle);
        const QPoint start = handle->rect().center();
        QTest::mousePress(handle, Qt::LeftButton, {}, start);
        // The moves are built by hand so that they carry the held left button; a move changes no
        // button itself, hence Qt::NoButton. This first one goes 20 px down, and the drag proxy
        // must exist before the long move follows.
        QMouseEvent move(QEvent::MouseMove, QPointF(start + QPoint(0, 20)), handle->mapToGlobal(QPointF(start + QPoint(0, 20))), Qt::NoButton,
                         Qt::LeftButton, {});
        QApplication::sendEvent(handle, &move);
        QVERIFY(editor->reorderProxy());
        // Mouse positions are relative to the widget that receives the event, so the target, 5 px
        // above the lower edge of the list, is mapped through global coordinates into those of the
        // handle.
        const QPoint bottom = handle->mapFromGlobal(editor->list()->mapToGlobal(QPoint(10, editor->list()->height() - 5)));
        QMouseEvent far(QEvent::MouseMove, QPointF(bottom), handle->mapToGlobal(QPointF(bottom)), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(handle, &far);
        QTest::mouseRelease(handle, Qt::LeftButton, {}, bottom);
        QTRY_COMPARE(sectionOrder(rig.sections), (QStringList{"apps", "recent", "albums", "artists", "shortcuts"}));
        QCOMPARE(rig.storedSections.first(), QStringLiteral("{\"id\":\"apps\",\"visible\":true}"));
        QTRY_VERIFY(editor->row(4) && editor->row(4)->objectName() == QStringLiteral("home-section-row-shortcuts"));
        QVERIFY(!editor->hasDivider(4));

        // A drop where the row was lifted writes nothing.
        const QStringList stored = rig.storedSections;
        editor->beginDrag(2);
        // With 62 px to a row, 2 * 62 + 31 = 155 is the middle of row 2's own slot.
        editor->dragTo(2 * 62 + 31);
        editor->endDrag();
        // A write that must not happen cannot be polled for, so a late one gets 50 ms to show up
        // before the lists are compared.
        QTest::qWait(50);
        QCOMPARE(rig.storedSections, stored);

        // Alt+Down moves the focused row; the switch hides a section at its place.
        editor->row(0)->setFocus();
        QTest::keyClick(editor->row(0), Qt::Key_Down, Qt::AltModifier);
        QTRY_COMPARE(sectionOrder(rig.sections).mid(0, 2), (QStringList{"recent", "apps"}));
        // Row 0 is now "recent", because the key press has just swapped it with "apps". Hiding it
        // must change the flag and leave the entry first in the stored list.
        editor->toggle(0)->click();
        QTRY_VERIFY(!rig.sections.items().first().visible);
        QTRY_VERIFY(editor->toggle(0) && !editor->toggle(0)->isChecked());
        QCOMPARE(rig.storedSections.first(), QStringLiteral("{\"id\":\"recent\",\"visible\":false}"));
    }

    void shortcutEditorKeepsOneVisible()
    {
        // Six stored entries with just "files" visible: switching off row 0 would leave none,
        // while row 5 can still be switched on.
        HomeRig rig(AppTheme::dark, QSize(402, 874),
                    {QStringLiteral("{\"id\":\"files\",\"visible\":true}"), QStringLiteral("{\"id\":\"favorite\",\"visible\":false}"),
                     QStringLiteral("{\"id\":\"playlist\",\"visible\":false}"), QStringLiteral("{\"id\":\"screenMirroring\",\"visible\":false}"),
                     QStringLiteral("{\"id\":\"roomCalibration\",\"visible\":false}"), QStringLiteral("{\"id\":\"remote\",\"visible\":false}")});
        HomeShortcutsProvider &shortcuts = rig.shortcuts;
        auto *editor = rig.lib.push<HomeShortcutEditorScreen>([] { return new HomeShortcutEditorScreen; });
        QVERIFY(editor);
        QTRY_COMPARE(editor->rowCount(), 6);
        // Hidden entries stay, switched off, at their place.
        QVERIFY(editor->toggle(0)->isChecked());
        QVERIFY(!editor->toggle(5)->isChecked());
        QCOMPARE(editor->row(0)->objectName(), QStringLiteral("home-shortcut-editor-row-0"));
        const QStringList stored = rig.storedShortcuts;
        editor->toggle(0)->click();
        QTRY_VERIFY(librarytest::toasts(rig.lib.window.get()).contains(QStringLiteral("Keep at least one feature visible")));
        QVERIFY(editor->toggle(0)->isChecked());
        QCOMPARE(rig.storedShortcuts, stored);
        editor->toggle(5)->click();
        QTRY_VERIFY(shortcuts.items().at(5).visible);
        QCOMPARE(rig.storedShortcuts.at(5), QStringLiteral("{\"id\":\"remote\",\"visible\":true}"));
    }
};

VH_TEST_CLASS(HomeEditorsTest)

#include "home_editors_test.moc"
