#pragma once

#include "kugoumusic/presentation/widgets/kugou_widget_kit.h"

#include <QtCore/QString>

// A section title of the browse pages (shown in the active language) with an optional chevron;
// with an action the whole header takes clicks, Enter and Space.
class KugouBrowseSectionHeader : public KugouTapTarget {
    Q_OBJECT
public:
    KugouBrowseSectionHeader(const QString &title, bool chevron, QWidget *parent = nullptr);
    QString title() const { return m_title; }

Q_SIGNALS:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void tap() override { Q_EMIT clicked(); }
    bool takesTaps() const override { return m_chevron; }

private:
    QString m_title;
    bool m_chevron;
};
