#pragma once

#include "screens/lyrics/lyric_candidate.h"
#include "kit/widgets/common/app_button.h"

#include <QtCore/QPointer>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class LyricLoadingOverlay;

// The AI search of the not-found sheet: the player finds or writes lyrics for the typed song.
class AiSearchButton : public AppButton {
    Q_OBJECT
public:
    struct Inputs {
        QString title;
        QString artist;
        QString musicPath;
        std::optional<qint64> trackId;
        std::optional<int> durationSec;
        bool syncSongInfo = false;
        std::function<std::optional<QString>()> resolveCurrentLyricKey;
        // Given the candidates and the lyric key taken at the start.
        std::function<void(const QList<LyricCandidate> &candidates, const QString &key)> onResult;
        // Closes the not-found sheet.
        std::function<void()> closeSheet;
    };
    explicit AiSearchButton(Inputs inputs, QWidget *parent = nullptr);
    bool isBusy() const { return m_busy; }
    LyricLoadingOverlay *overlay() const { return m_overlay; }
    // The request body in its key order.
    static nlohmann::ordered_json _buildRequestBody(const QString &title, const QString &artist, const QString &musicPath,
                                                    std::optional<qint64> trackId, std::optional<int> durationSec, bool sync);
    QCoro::Task<> _doAiSearch();

Q_SIGNALS:
    void searchSettled();

private:
    Inputs m_inputs;
    LyricLoadingOverlay *m_overlay;
    bool m_busy = false;
};
