#pragma once

#include <QtWidgets/QAbstractButton>

#include <QtCore/QPointer>

#include <functional>

// The home screen's strip that tells what audio the player plays and where it goes: the signal
// icon, "FORMAT · RATEkHz", the output route indicator and a chevron; one button.
class HomeAudioSignalStrip : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kHeight = 68;

    explicit HomeAudioSignalStrip(QWidget *parent = nullptr);

    void setAudio(const QString &formatText, const QString &sampleRateText, bool hasAudioInfo, const QString &noAudioText);
    // The indicator is reparented into the strip.
    void setRouteIndicator(QWidget *indicator);
    QWidget *routeIndicator() const { return m_indicator; }
    void setOnTap(std::function<void()> onTap) { m_onTap = std::move(onTap); }

    // What the strip writes: the format label with audio information, else the given text.
    QString shownText() const { return m_hasAudio ? formatLabel(m_format, m_rate) : m_noAudio; }
    static QString formatLabel(const QString &formatText, const QString &sampleRateText);

    QSize sizeHint() const override { return {320, kHeight}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeIndicator();

    QString m_format;
    QString m_rate;
    QString m_noAudio;
    bool m_hasAudio = false;
    QPointer<QWidget> m_indicator;
    std::function<void()> m_onTap;
};
