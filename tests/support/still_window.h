#pragma once

// Waiting for a window to come to rest before its picture is taken, instead of a fixed pause: a
// pause long enough for a loaded machine is most of a screenshot test's time on a quiet one.

#include "kit/navigation/navigator.h"
#include "kit/widgets/common/cover_image_cache.h"
#include "kit/widgets/common/gif_loading_widget.h"
#include "support/test_registry.h"

#include <QtCore/QAbstractAnimation>
#include <QtCore/QStringList>
#include <QtTest/QtTest>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QWidget>

#include <functional>

namespace vhtest {

// Whether a loading spinner on the window counts as movement: a picture of a page while it loads
// shows the spinner on purpose.
enum class Spinners { move, stay };

// What still moves or changes on the window, so that a picture taken now would differ from one
// taken later: an animation that ends (one that loops for ever excepted), a cover picture on its
// way, a loading spinner shown, a list with rows not yet laid out, a navigator between two pages.
// Empty once still.
inline QStringList movingParts(QWidget *window, Spinners spinners = Spinners::move)
{
    QStringList found;
    for (QAbstractAnimation *animation : window->findChildren<QAbstractAnimation *>()) {
        if (animation->state() != QAbstractAnimation::Running || animation->loopCount() < 0 || animation->group())
            continue;
        QObject *owner = animation->parent();
        while (owner && !owner->isWidgetType())
            owner = owner->parent();
        if (owner && static_cast<QWidget *>(owner)->isVisible())
            found << QStringLiteral("animation of ") + QString::fromLatin1(owner->metaObject()->className()) + QLatin1Char('#') + owner->objectName();
    }
    for (Navigator *navigator : window->findChildren<Navigator *>()) {
        if (navigator->isVisible() && navigator->isTransitionRunning())
            found << QStringLiteral("transition of navigator #") + navigator->objectName();
    }
    if (spinners == Spinners::move) {
        for (GifLoadingWidget *spinner : window->findChildren<GifLoadingWidget *>()) {
            if (spinner->isVisible())
                found << QStringLiteral("loading #") + spinner->parentWidget()->objectName();
        }
    }
    if (const int loads = CoverImageCache::instance().loadsPending())
        found << QStringLiteral("%1 cover loads").arg(loads);
    for (QAbstractItemView *view : window->findChildren<QAbstractItemView *>()) {
        if (view->isVisible() && view->model() && view->model()->rowCount() > 0 && !view->visualRect(view->model()->index(0, 0)).isValid())
            found << QStringLiteral("rows not laid out #") + view->objectName();
    }
    return found;
}

// Waits until nothing on the window moves (see movingParts) and `settled` holds (a navigator's
// transition, say). What the last step posted (a layout, a change of language) is handled first.
// The limit only bounds a page that never comes to rest, which is named in the log; the test's
// checks then judge the picture.
inline void untilStill(QWidget *window, const std::function<bool()> &settled = {}, Spinners spinners = Spinners::move)
{
    QTest::qWait(10);
    const auto still = [&] { return (!settled || settled()) && movingParts(window, spinners).isEmpty(); };
    if (!QTest::qWaitFor(still, waitBudget(4000))) {
        QStringList parts = movingParts(window, spinners);
        if (settled && !settled())
            parts << QStringLiteral("the caller's condition");
        qWarning("not still: %s", qPrintable(parts.join(QStringLiteral(", "))));
    }
}

} // namespace vhtest
