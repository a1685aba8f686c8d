#pragma once

#include "data/services/api_errors.h"

#include <QtCore/QPointer>
#include <QtGui/QRgb>
#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

#include <nlohmann/json.hpp>

#include <optional>

class AppButton;
class LyricLoadingOverlay;
class MusicBlurGradientBackground;
class QLabel;
class QStackedLayout;
class QTextEdit;
class QTimer;
class QVariantAnimation;
class GifLoadingWidget;

// The AI encyclopedia of a song: the player's cached entry, else an exploration the player
// streams as it writes it, and a sheet with the automatic exploration and a deep web search.
class MusicAiEncyclopediaScreen : public QWidget {
    Q_OBJECT
public:
    MusicAiEncyclopediaScreen(const QString &title, const QString &artist, std::optional<QRgb> backgroundColor,
                              QWidget *parent = nullptr);
    ~MusicAiEncyclopediaScreen() override;

    QString title() const { return m_title; }
    QString artist() const { return m_artist; }

    // ---- Query values.
    static QString _cleanSongTitleForQuery(const QString &title);
    QString _rawQueryTitle() const;
    QString _queryTitle() const;
    QStringList _queryTitleCandidates() const;
    QString _queryArtist() const;

    // ---- State (tests read it).
    bool autoParseOn() const { return m_autoParseOn; }
    bool isLoading() const { return m_loading; }
    bool canExplore() const { return m_canExplore; }
    QString content() const { return m_content; }
    QString status() const { return m_status; }
    int generation() const { return m_generation; }
    bool hasRunningExploration() const { return m_token.has_value(); }
    bool isInitialized() const { return m_initialized; }
    LyricLoadingOverlay *overlay() const { return m_overlay; }
    QTextEdit *textView() const { return m_text; }
    AppButton *exploreButton() const { return m_exploreButton; }
    // How often the text view was given a new text, and how often it scrolled to its end.
    int textLayouts() const { return m_textLayouts; }
    int scrollsToEnd() const { return m_scrollsToEnd; }

    // ---- Operations.
    QCoro::Task<> _exploreByAi(bool forceWebSearch = false, bool fromAutoTrigger = false, bool useGlobalLoading = true);
    void _triggerForceWebSearch();
    QCoro::Task<> _toggleAutoParse();
    void _showSettingsSheet();
    void _showForceWebSearchInfoDialog();

    static constexpr const char *kClosedReason = "AI百科页面已关闭";
    static constexpr const char *kReplacedReason = "新的AI百科请求已发起";

Q_SIGNALS:
    // The entry load, an exploration or a settings change finished.
    void settled();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QCoro::Task<> _initializePageData();
    QCoro::Task<> _loadAutoParseSettings();
    QCoro::Task<> _loadEncyclopediaOnEnter();
    void _applyGetEncyclopediaResponse(const std::optional<nlohmann::ordered_json> &reply, bool *startExploring);
    void _applySearchEncyclopediaResponse(const std::optional<nlohmann::ordered_json> &event);
    void _scrollAiContentToBottom(int generation);
    void _flushPendingEvent();
    void _showSnackBar(const QString &text);
    void refresh();
    void relayout();
    void retranslate();

    QString m_title;
    QString m_artist;
    bool m_autoParseOn = false;
    bool m_autoParseSaving = false;
    bool m_loading = false;
    bool m_canExplore = false;
    QString m_content;
    QString m_status;
    std::optional<CancelToken> m_token;
    int m_generation = 0;
    bool m_initialized = false;
    bool m_closing = false;

    // The newest streamed text not yet shown; shown at most once per frame.
    struct PendingText {
        int generation = 0;
        QString text;
        bool growing = false;
    };
    std::optional<PendingText> m_pending;
    QTimer *m_frameTimer;
    QString m_shownText;
    int m_textLayouts = 0;
    int m_scrollsToEnd = 0;

    LyricLoadingOverlay *m_overlay;
    MusicBlurGradientBackground *m_background;
    QWidget *m_column;
    QLabel *m_heading;
    QLabel *m_songTitle;
    QLabel *m_songArtist;
    QStackedLayout *m_body;
    GifLoadingWidget *m_spinner;
    QTextEdit *m_text;
    AppButton *m_exploreButton;
    QVariantAnimation *m_scrollAnimation;
};
