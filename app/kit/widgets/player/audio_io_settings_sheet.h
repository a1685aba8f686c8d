#pragma once

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <optional>

class DeviceSettingsProvider;
class MdnsDeviceProvider;
class QLabel;
class QSlider;
class QVBoxLayout;
class S;

// The gain row of the line and headphone outputs: title with the shown value, a continuous slider
// from the device's lowest to highest gain, sent once on release as a whole number of dB.
class _AudioOutputGainSlider : public QWidget {
    Q_OBJECT
public:
    static constexpr int kStepsPerDb = 100;
    explicit _AudioOutputGainSlider(QWidget *parent = nullptr);

    // New figures from the provider; adopted unless a drag or a commit is under way.
    void setValues(qint64 currentDb, qint64 minDb, qint64 maxDb, bool enabled);
    QString titleValueText() const;
    QString minText() const;
    QString maxText() const;
    QSlider *slider() const { return m_slider; }
    // The release: rounds, clamps and hands the value to the change action.
    void _commitGain(double value);
    // The change action's answer.
    void finishCommit(bool ok, std::optional<qint64> deviceDb);

Q_SIGNALS:
    void commitRequested(qint64 db);

private:
    void refresh();

    double _localDb = 0;
    qint64 m_current = 0;
    qint64 m_min = 0;
    qint64 m_max = 13;
    bool m_enabled = true;
    bool m_dragging = false;
    bool m_committing = false;
    bool m_hasValues = false;
    QLabel *m_value;
    QLabel *m_minLabel;
    QLabel *m_maxLabel;
    QSlider *m_slider;
};

// The player's audio input and output ports, with the DSD mode, digital filter and output gain of
// the chosen output. Everything comes from the settings provider and every action is one call of
// it; the sheet follows the provider live and keeps no device state of its own.
class AudioIoSettingsSheet : public QWidget {
    Q_OBJECT
public:
    enum class IconSet { a, b };
    struct Tile {
        QString name;
        QString id;
        bool available = false;
        bool selected = false;
        QString asset;
    };

    AudioIoSettingsSheet(DeviceSettingsProvider *settings, MdnsDeviceProvider *connection, int screenHeight,
                         QWidget *parent = nullptr);

    // Re-reads the audio status (unless a switch runs) and opens the sheet; returns at once.
    static void show(QWidget *context);
    using QWidget::show;
    static void refreshAudioStatus(DeviceSettingsProvider *settings, MdnsDeviceProvider *connection);

    static QString _displayNameForUiType(const S &s, const QString &uiType);
    static bool _isUsbDacFamilyOutput(const QString &id, const QString &uiType = QString());
    static IconSet iconSetFor(const std::optional<QString> &deviceModel, const QString &statusModel);
    static QString iconAsset(IconSet set, bool input, const QString &name, bool selected, const S &s);
    static QString digitalFilterName(const S &s, int index);
    // The digital volume control flag the DSD group reads: the settings reply's, else the status's.
    static bool digitalVolumeControlOn(const DeviceSettingsProvider &settings);

    QList<Tile> inputTiles() const { return m_inputTiles; }
    QList<Tile> outputTiles() const { return m_outputTiles; }
    bool switchPending() const;
    // The details card: empty when none is shown.
    QStringList detailTexts() const;
    // The DSD options: label, index, selected, enabled.
    struct DsdOption {
        QString label;
        int index = 0;
        bool selected = false;
        bool enabled = true;
    };
    QList<DsdOption> dsdOptions() const { return m_dsdOptions; }
    _AudioOutputGainSlider *gainSlider() const { return m_gain; }
    QWidget *switchingLayer() const { return m_layer; }

    // The actions a tap runs.
    void tapTile(bool input, const QString &name);
    void tapDsdOption(int index);
    void chooseDigitalFilter(int index);
    void _showDigitalFilterSelector();

    QSize sizeHint() const override;

Q_SIGNALS:
    // A port switch or a gain change finished (tests wait for it).
    void actionFinished(bool ok);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void rebuild();
    void rebuildTiles(QWidget *row, QList<Tile> &store, const QList<Tile> &tiles, bool input);
    void applyTheme();

    QPointer<DeviceSettingsProvider> m_settings;
    QPointer<MdnsDeviceProvider> m_connection;
    int m_screenHeight;
    QList<Tile> m_inputTiles;
    QList<Tile> m_outputTiles;
    QList<DsdOption> m_dsdOptions;
    QLabel *m_title;
    QWidget *m_inputRow;
    QWidget *m_outputRow;
    QWidget *m_inputProgress;
    QWidget *m_outputProgress;
    QWidget *m_details;
    QLabel *m_detailsTitle;
    QWidget *m_speakerRows;
    QLabel *m_filterValue;
    QWidget *m_digitalRows;
    QLabel *m_formatLine;
    QLabel *m_rateLine;
    QWidget *m_dsdGroup;
    QLabel *m_dsdHint;
    _AudioOutputGainSlider *m_gain;
    QWidget *m_layer;
    QList<QLabel *> m_themed;
    QList<QLabel *> m_themedSecondary;
};
