#pragma once

#include "kugoumusic/presentation/widgets/kugou_widget_kit.h"

#include <QtCore/QString>

// The filter bar of the curated tab (65 high): the filter label, warm while filters are active,
// and "筛选 >". A click, Enter or Space opens the filter sheet.
class KugouAlbumFilterBar : public KugouTapTarget {
    Q_OBJECT
public:
    static constexpr int kHeight = 65;
    explicit KugouAlbumFilterBar(QWidget *parent = nullptr);
    void setLabel(const QString &label, bool active);
    QString label() const { return m_label; }
    bool active() const { return m_active; }

Q_SIGNALS:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void tap() override { Q_EMIT clicked(); }

private:
    QString m_label;
    bool m_active = false;
};
