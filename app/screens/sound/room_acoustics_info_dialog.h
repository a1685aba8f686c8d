#pragma once

#include "data/models/room_correction_report.h"
#include "kit/navigation/route.h"

#include <QtWidgets/QWidget>

#include <optional>

class QScrollArea;
class S;

// How room measurement and correction work, with a summary of the active profile's
// measurement. Reads the report it was given and changes nothing.
class RoomAcousticsInfoDialog : public QWidget {
    Q_OBJECT
public:
    explicit RoomAcousticsInfoDialog(std::optional<RoomCorrectionReport> report, int maxHeight, QWidget *parent = nullptr);
    QScrollArea *body() const { return m_scroll; }
    static QString summaryFor(const S &s, const std::optional<RoomCorrectionReport> &report);

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QScrollArea *m_scroll;
};

// Shows the dialog over the current page; an outside tap leaves it open.
RouteFuture showRoomAcousticsInfoDialog(QWidget *context, const std::optional<RoomCorrectionReport> &report);
