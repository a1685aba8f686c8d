#pragma once

#include <QtCore/QPointer>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

#include <functional>

class LyricsButton;
class QVariantAnimation;

// The pill switch of the lyric settings: 39 × 20, a 16 px white knob, light blue when on.
class LyricPillSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit LyricPillSwitch(bool value, QWidget *parent = nullptr);
    bool value() const { return m_value; }
    void setValue(bool value);
    QSize sizeHint() const override { return QSize(39, 20); }

Q_SIGNALS:
    // A click asks for the opposite value; the owner decides.
    void toggleRequested(bool wanted);

protected:
    void paintEvent(QPaintEvent *event) override;
    void nextCheckState() override {}

private:
    bool m_value;
    double m_position;
    QVariantAnimation *m_animation;
};

// The player's lyric sources, the static display of AI lyrics, the deep search and the caches.
class AiLyricsSettingsSheet : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        // The page's static-display flag.
        std::function<void(bool)> setPageStaticDisplay;
        // Each runs after the sheet has closed.
        std::function<void()> clearCurrentCache;
        std::function<void()> clearAllCache;
        std::function<void()> deepSearch;
    };
    explicit AiLyricsSettingsSheet(Inputs inputs, QWidget *parent = nullptr);

    bool localEnabled() const { return m_local; }
    bool networkEnabled() const { return m_network; }
    bool aiEnabled() const { return m_ai; }
    bool staticDisplay() const { return m_static; }
    bool isLoaded() const { return !m_notLoaded; }
    LyricPillSwitch *switchAt(int row) const { return m_switches.value(row); }
    LyricsButton *hintButton() const { return m_hintButton; }

    QCoro::Task<> loadSettings();
    QCoro::Task<> saveSettings();

    // The sheet's height for a window of this height: 86 % of it, at most 720.
    static int heightFor(int windowHeight);

Q_SIGNALS:
    void loaded();
    void saved();

private:
    QWidget *buildItem(bool *value, int row, const QString &title, bool withHint);
    void setValue(int row, bool value);
    void refreshSwitches();
    void closeThen(const std::function<void()> &action);

    Inputs m_inputs;
    bool m_local = true;
    bool m_network = false;
    bool m_ai = false;
    bool m_static = false;
    bool m_notLoaded = true;
    QList<LyricPillSwitch *> m_switches;
    LyricsButton *m_hintButton = nullptr;
};

// The hint of the static display: a bubble 10 px above the anchor that any click closes.
QWidget *showAiStaticDisplayHintDialog(QWidget *context, QWidget *anchor);
