#pragma once

#include "data/models/room_correction_profile.h"
#include "data/models/room_correction_report.h"
#include "data/models/sound_processing_state.h"
#include "screens/sound/sound_page_widgets.h"

#include <QtCore/QPointer>

#include <QCoro/QCoroTask>

#include <optional>

class QVBoxLayout;
class S;
class SoundProcessingProvider;

// The room profiles stored on the player: the quiet first-time view, or the active profile's
// card with its switch and facts, the list with select, rename and delete, the acoustic report
// and the room-acoustics note. Everything shown follows the provider.
class RoomCorrectionScreen : public SoundPageScaffold {
    Q_OBJECT
public:
    static constexpr int kMaxNameLength = 40;

    explicit RoomCorrectionScreen(SoundProcessingProvider *provider = nullptr, QWidget *parent = nullptr);

    // The derived values of one build.
    static bool isProfileView(const SoundProcessingState &state, const QList<RoomCorrectionProfileSummary> &profiles);
    static QString bandText(const S &s, const SoundProcessingState &state, const std::optional<RoomCorrectionReport> &report,
                            const std::optional<RoomCorrectionProfileSummary> &active);
    static QStringList cardFacts(const S &s, const SoundProcessingState &state, const std::optional<RoomCorrectionReport> &report,
                                 const std::optional<RoomCorrectionProfileSummary> &active);
    static QString tileSubtitle(const S &s, const RoomCorrectionProfileSummary &profile);

    void setReportExpanded(bool expanded);

    QCoro::Task<> _refreshRoomData();
    QCoro::Task<> _openMeasurementWizard();
    QCoro::Task<> _selectProfile(RoomCorrectionProfileSummary profile);
    QCoro::Task<> _manageProfile(RoomCorrectionProfileSummary profile);
    QCoro::Task<> _renameProfile(RoomCorrectionProfileSummary profile);
    QCoro::Task<> _deleteProfile(RoomCorrectionProfileSummary profile);
    QCoro::Task<> _setCorrectionEnabled(bool enabled);

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void _rebuild();
    void _showSaveFailure();
    bool _stillShown() const;

    QPointer<SoundProcessingProvider> m_provider;
    QWidget *m_content;
    QVBoxLayout *m_contentLayout;
    QAbstractButton *m_primary;
    QString m_builtKey;
    bool m_reportExpanded = false;
    bool m_started = false;
};
