#pragma once

#include "kit/navigation/route.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <optional>

class QAbstractButton;

struct SortOptionItem {
    QString value;
    QString label;
};

// The sort sheet: a title and one row per option; the current one in the accent colour with a check.
class SortOptionsPopup : public QWidget {
    Q_OBJECT
public:
    SortOptionsPopup(const std::optional<QString> &currentValue, const QList<SortOptionItem> &options, const QString &title,
                     QWidget *parent = nullptr);
    // Completes with the chosen value as text, or null when dismissed.
    static RouteFuture showBottomSheet(QWidget *context, const std::optional<QString> &currentValue,
                                       const QList<SortOptionItem> &options, const QString &title);
    QList<QAbstractButton *> rows() const { return m_rows; }
    QSize sizeHint() const override;

Q_SIGNALS:
    void chosen(const QString &value);

private:
    QList<QAbstractButton *> m_rows;
};
