#pragma once

#include "screens/lyrics/ai_search_button.h"
#include "screens/lyrics/lyric_candidate.h"

#include <QtCore/QPointer>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class LyricLoadingOverlay;
class QCheckBox;
class QLineEdit;
class S;

class LyricsButton;
class QLabel;

// The pieces the lyric sheets are made of.
namespace LyricSheetKit {
QLabel *textLabel(QWidget *parent, const QString &text, int px, bool bold, const QColor &color, const QString &name = QString());
LyricsButton *closeButton(QWidget *parent, QWidget *sheet);
// A header row: the title on one line and the close button.
QWidget *headerRow(QWidget *sheet, const QString &title, bool centred);
} // namespace LyricSheetKit

// The lyric sheets are dark in every theme: their content publishes a dark theme of its own.
void publishDarkSheetTheme(QWidget *content);

// The texts a candidate card shows.
namespace LyricCandidateTexts {
QString _resolveCandidateDescription(const S &s, const LyricCandidate &candidate);
QString _resolveCandidateTag(const S &s, const LyricCandidate &candidate);
// The tag chip is muted for the label "静态", amber otherwise.
bool _isMutedTag(const LyricCandidate &candidate);
} // namespace LyricCandidateTexts

// The sheet where the user types the song and the artist to search lyrics for; the player
// searches and answers with candidates.
class NetworkLyricSearchSheet : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        QString title;
        QString artist;  // already normalised
        QString musicPath;
        std::optional<qint64> trackId;
        std::function<void(const QString &title, const QString &artist, const QList<LyricCandidate> &candidates, bool sync)> onResults;
        std::function<void(const QString &title, const QString &artist, bool sync)> onNotFound;
        std::function<void(const QString &text)> showSnackBar;
    };
    explicit NetworkLyricSearchSheet(Inputs inputs, QWidget *parent = nullptr);

    QLineEdit *songField() const { return _songController; }
    QLineEdit *artistField() const { return _artistController; }
    QCheckBox *syncBox() const { return m_syncBox; }
    bool isBusy() const { return m_busy; }
    bool supportsSyncSongInfo() const { return m_supportsSyncSongInfo; }
    LyricLoadingOverlay *overlay() const { return m_overlay; }

    QCoro::Task<> _loadSeed();
    QCoro::Task<> _doRestoreSeed();
    QCoro::Task<> _doSearch();

Q_SIGNALS:
    void seedSettled();
    void searchSettled();

private:
    QCoro::Task<bool> fetchSeed();
    void applySeedSupport();

    Inputs m_inputs;
    QLineEdit *_songController;
    QLineEdit *_artistController;
    QCheckBox *m_syncBox;
    LyricLoadingOverlay *m_overlay;
    bool m_busy = false;
    bool m_syncSongInfo = false;
    std::optional<QString> m_seedTitle;
    std::optional<QString> m_seedArtist;
    bool m_supportsSyncSongInfo = false;
};

// The result sheet: a header, the count hint and one card per candidate in the player's order.
QWidget *buildLyricSearchResultSheet(const QString &title, const QList<LyricCandidate> &candidates, const QString &typedArtist,
                                     std::function<void(const LyricCandidate &)> onChosen);

// The not-found sheet: back to the search with the typed values, or the AI search.
QWidget *buildLyricNotFoundSheet(std::function<void()> onBackToModify, AiSearchButton::Inputs ai);

// The notice that AI lyrics are for reference only.
QWidget *buildAiLyricsDisclaimerSheet();

// The fixed sheet heights, without the window's bottom inset.
constexpr int kLyricResultSheetHeight = 510;
constexpr int kLyricNotFoundSheetHeight = 189;
constexpr int kAiDisclaimerSheetHeight = 252;
