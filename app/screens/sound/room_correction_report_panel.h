#pragma once

#include "data/models/room_correction_report.h"

#include <QtGui/QFont>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>

class SegmentedTabBar;

// What the two report charts draw for one channel choice.
struct RoomCurveData {
    QList<double> frequencies, before, minimum, maximum, predicted, correction;
};

enum class RoomReportChannel { average, left, right };

// The channel's lists; the average takes the mean lines, the lower minimum, the higher
// maximum, and is as long as the shorter of its two inputs.
RoomCurveData roomCurveData(const RoomCorrectionCurves &curves, RoomReportChannel channel);

// The charts exactly as laid out: the response over a clamped 20 Hz - 1 kHz log axis and
// +-12 dB, and the filter gain over 0 to -6 dB.
void paintAcousticResponse(QPainter &painter, const QSizeF &size, const RoomCurveData &data, const QColor &grid, const QColor &label);
void paintCorrectionGain(QPainter &painter, const QSizeF &size, const RoomCurveData &data, const QColor &grid, const QColor &label);

using RoomChartPainter = void (*)(QPainter &, const QSizeF &, const RoomCurveData &, const QColor &, const QColor &);

// One chart drawn into a picture of the logical size at the pixel ratio, its labels in the font
// at the logical dots per inch, as the chart on screen draws it before it is shown.
QImage renderRoomChart(RoomChartPainter painter, const QSize &size, qreal pixelRatio, const QFont &font, int dpi, const RoomCurveData &data,
                       const QColor &grid, const QColor &label);

// One room-correction report: header, channel choice, the two charts with legend, three
// figures and the recording input. The channel starts at Average each time it is built.
class RoomCorrectionReportPanel : public QWidget {
    Q_OBJECT
public:
    explicit RoomCorrectionReportPanel(const RoomCorrectionReport &report, QWidget *parent = nullptr);

    RoomReportChannel channel() const { return m_channel; }
    void setChannel(RoomReportChannel channel);
    const RoomCorrectionReport &report() const { return m_report; }

    static QString qualityText(const RoomCorrectionReport &report);
    static QString peaksText(const RoomCorrectionReport &report);
    static QString safetyText(const RoomCorrectionReport &report);
    static QString inputText(const class S &s, const RoomCorrectionReport &report);

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    RoomCorrectionReport m_report;
    RoomReportChannel m_channel = RoomReportChannel::average;
    QWidget *m_response;
    QWidget *m_gain;
    SegmentedTabBar *m_segments;
};
