#pragma once

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

// Where the root publishes its app-wide state objects for the widgets below it.
// A widget finds the nearest published object of a type by walking up its parents.
class AppScope {
public:
    static void publish(QWidget *host, QObject *object);
    static void unpublish(QWidget *host, QObject *object);

    template <class T>
    static T *find(const QWidget *context)
    {
        for (const QWidget *w = context; w; w = w->parentWidget()) {
            const QList<QPointer<QObject>> objects = objectsOf(w);
            for (const auto &object : objects)
                if (T *found = qobject_cast<T *>(object.data()))
                    return found;
        }
        return qobject_cast<T *>(fallbackOf(&T::staticMetaObject));
    }

    // A slot already given is kept; an empty one takes the nearest published object of its type.
    template <class T>
    static void findIfUnset(const QWidget *context, T *&slot)
    {
        if (!slot)
            slot = find<T>(context);
    }
    template <class T>
    static void findIfUnset(const QWidget *context, QPointer<T> &slot)
    {
        if (!slot)
            slot = find<T>(context);
    }

    // An object found when nothing is published above a widget (tests, stand-alone widgets).
    static void setFallback(QObject *object);

private:
    static QList<QPointer<QObject>> objectsOf(const QWidget *host);
    static QObject *fallbackOf(const QMetaObject *type);
};
