#pragma once

#include <QtCore/QPointer>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class DacExternalAppLauncher;
class LifecycleSource;
class QLabel;
class QScrollArea;
class QToolButton;

// Spotify Connect explained to a DAC owner: the Spotify app plays and uses the DAC as a speaker.
// The main button opens the Spotify app when it is installed, else Spotify's download page; the
// link opens the Spotify Connect page. Nothing is sent to any device. Shown inside the Discover tab.
class SpotifyAuthorizationScreen : public QWidget {
    Q_OBJECT
public:
    // launcher: null for the app's one launcher.
    explicit SpotifyAuthorizationScreen(std::function<void()> onBack, const DacExternalAppLauncher *launcher = nullptr,
                                        QWidget *parent = nullptr);
    ~SpotifyAuthorizationScreen() override;

    // The installed answer of the last check; none while it runs or when it failed.
    std::optional<bool> spotifyInstalled() const { return m_installed; }
    bool isCheckPending() const { return m_checkPending; }
    QAbstractButton *mainButton() const { return m_main; }
    QAbstractButton *learnMoreButton() const { return m_learnMore; }
    QAbstractButton *backButton() const;
    // s = W / 402 within 0.84..1.0, and the logo's width W - 88 within 232..270, for a width W.
    static double scaleFor(double width);
    static double logoWidthFor(double width);

    void _checkInstalled();
    void _handleSpotifyButtonTap();
    void _openDetails();
    void _handleBack();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void _retranslate();
    void _relayout();
    void _showMessage(const QString &text);

    std::function<void()> m_onBack;
    const DacExternalAppLauncher *m_launcher;
    std::optional<bool> m_installed;
    bool m_checkPending = false;
    quint64 m_checkGeneration = 0;
    bool m_shownOnce = false;
    QPointer<LifecycleSource> m_lifecycle;

    QScrollArea *m_scroll = nullptr;
    QWidget *m_content = nullptr;
    QWidget *m_logo = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_description = nullptr;
    QAbstractButton *m_learnMore = nullptr;
    QAbstractButton *m_main = nullptr;
    QToolButton *m_back = nullptr;
    QWidget *m_gaps[4] = {};
};
