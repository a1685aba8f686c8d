#pragma once

#include <QtCore/QObject>

// The process-wide search state; the root publishes this one instance and never creates another.
class SearchProvider : public QObject {
    Q_OBJECT
public:
    static SearchProvider &instance()
    {
        static SearchProvider *provider = new SearchProvider;
        return *provider;
    }

Q_SIGNALS:
    void changed();

private:
    SearchProvider() = default;
};
