#pragma once

#include "kit/widgets/music/streaming_service_page.h"

// The centred strip of the four tab names; Left and Right switch tabs while it has the focus.
class AppleMusicTabStrip : public StreamingTabStrip {
    Q_OBJECT
public:
    explicit AppleMusicTabStrip(const QStringList &labels, QWidget *parent = nullptr);
    QSize sizeHint() const override;
    QRect labelRect(int index) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};
