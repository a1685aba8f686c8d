#pragma once

#include <QtWidgets/QAbstractButton>

// A round "more" button of a row.
class PlaylistMoreButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit PlaylistMoreButton(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
