#pragma once

#include <QtCore/QString>

#include <QCoro/QCoroTask>

// The short label the Discover tab shows on the KUGOU HiFi entry. Until the Kugou recommendation
// content is read, there is no label: fetchEntryContent answers an empty text, which hides the badge.
class KugouEntryContentService {
public:
    KugouEntryContentService() = default;
    virtual ~KugouEntryContentService() = default;

    virtual QCoro::Task<QString> fetchEntryContent();
};
