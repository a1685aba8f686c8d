#pragma once

#include "data/models/dac_output_port.h"
#include "screens/dac_home/dac_home_sheets.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class DacDeviceProvider;
class DacHomeControlCard;
class DacDecodeInfoCard;
class DacVolumeControl;
class QLabel;
class QScrollArea;
class QVBoxLayout;

// The Home tab while a DAC is the active device: its model, decode format and Bluetooth link,
// the input source and output port with their sheets, and the volume bar with mute. Every
// notification of the DAC state rebuilds it from the state's fields; it keeps only a previewed
// volume and the markers of a change in flight.
class DacHomeScreen : public QWidget {
    Q_OBJECT
public:
    explicit DacHomeScreen(QWidget *parent = nullptr);
    // The shell shows this page on Home while a DAC is the only usable device.
    static void registerInShell();

    std::optional<double> previewVolume() const { return m_previewVolume; }
    std::optional<int> pendingSourceKey() const { return m_pendingSourceKey; }
    std::optional<DacOutputPort> pendingOutputPort() const { return m_pendingOutputPort; }
    int volumeCommitGeneration() const { return m_volumeCommitGeneration; }
    DacDeviceProvider *provider() const { return m_provider; }

    // Open the sheets as a tap on the cards does; they complete when the sheet closes.
    QCoro::Task<> _showInputSourceSheet();
    QCoro::Task<> _showOutputPortSheet();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void _firstShown();
    void _rebuild();
    void _layoutColumn();
    void _alignModel();
    template <typename T>
    QCoro::Task<> _changeFromSheet(QPointer<DacOptionSheet> sheet, std::optional<T> &pending, T value,
                                   QCoro::Task<bool> (DacDeviceProvider::*send)(T), QString failure);
    QCoro::Task<> _commitVolume(double fraction);
    void _toggleMuted();
    static void _closeSheet(const QPointer<DacOptionSheet> &sheet);

    QPointer<DacDeviceProvider> m_provider;
    QScrollArea *m_scroll;
    QWidget *m_column;
    QVBoxLayout *m_layout;
    QLabel *m_model;
    DacDecodeInfoCard *m_decode;
    DacHomeControlCard *m_input;
    DacHomeControlCard *m_output;
    DacVolumeControl *m_volume;
    QPointer<DacOptionSheet> m_inputSheet;

    std::optional<double> m_previewVolume;
    std::optional<int> m_pendingSourceKey;
    std::optional<DacOutputPort> m_pendingOutputPort;
    int m_volumeCommitGeneration = 0;
};
