#pragma once

#include "screens/sound/sound_page_widgets.h"

#include <QtCore/QPointer>

#include <QCoro/QCoroTask>

#include <functional>

class QLabel;
class QTimer;
class SoundProcessingProvider;
struct SoundProcessingState;
class S;

// The entry to the player's sound processing: whether it processes now and why not, and the
// room-correction and tone-equaliser cards. Refreshes the state every 2 s while it exists,
// also under the pages opened above it.
class SoundOptimizationScreen : public SoundPageScaffold {
    Q_OBJECT
public:
    explicit SoundOptimizationScreen(SoundProcessingProvider *provider = nullptr, QWidget *parent = nullptr);
    ~SoundOptimizationScreen() override;

    // Asks the player whether it has the API, then opens the screen or says why not.
    // Does nothing once the caller is gone by the time the answer comes.
    static QCoro::Task<> openIfSupported(QWidget *context);

    // The rules the screen shows, from one state.
    static QString titleFor(const S &s, const SoundProcessingState &state);
    static QString statusLineFor(const S &s, const SoundProcessingState &state);
    static QString toneEqSubtitleFor(const S &s, const SoundProcessingState &state);
    QString roomSubtitle() const;

    SoundNavigationCard *toneCard() const { return m_toneCard; }
    QTimer *refreshTimer() const { return m_timer; }
    double backgroundProgress() const;
    int cardRepaints() const { return m_cardRebuilds; }

    // The background: a dark-blue gradient with five spreading rings while active, a dim glow otherwise.
    static void paintBackground(QPainter &painter, const QRectF &rect, bool active, double progress, bool light = false);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void _rebuild();
    void _openRoom();
    void _openToneEq();

    QPointer<SoundProcessingProvider> m_provider;
    QLabel *m_title;
    QLabel *m_status;
    SoundNavigationCard *m_roomCard;
    SoundNavigationCard *m_toneCard;
    QLabel *m_footnote;
    QTimer *m_timer;
    bool m_active = false;
    bool m_started = false;
    int m_cardRebuilds = 0;
};

// The label of a preset shown to the user: the catalogue's name for a built-in id.
QString tonePresetLabelFor(const S &s, const QString &id, const QString &label);
