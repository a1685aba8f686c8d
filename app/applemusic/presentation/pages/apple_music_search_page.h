/*
 * Declares a page widget that puts a search field, two tab rows and a stacked body in front of one
 * AppleMusicSearchProvider. The Body value records which phase is on view, and showBody takes the
 * phase to switch to. The accessors hand out the page's own live widgets and models, not copies,
 * so what a caller changes through them changes the page.
 */
#pragma once

#include "kit/widgets/music/streaming_detail_page.h"
#include "applemusic/data/models/apple_music_item.h"
#include "applemusic/presentation/pages/apple_music_search_result_model.h"
#include "applemusic/presentation/pages/apple_music_search_tab_row.h"
#include "applemusic/presentation/state/apple_music_search_provider.h"

#include <QtCore/QPointer>
#include <QtWidgets/QListView>
#include "kit/widgets/music/track_list_model.h"
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>

class AppleMusicService;
class MusicProvider;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QStackedLayout;
class QToolButton;
class StateView;

// The search page: the field, the domain and type tabs, and the body for each phase.
class AppleMusicSearchPage : public QWidget {
    Q_OBJECT
public:
    enum class Body { configMessage, recentKeywords, hints, error, loading, results, empty };

    // The timer comes as a unique_ptr, so the caller gives up ownership when passing one; leaving
    // it out passes null.
    explicit AppleMusicSearchPage(QWidget *parent = nullptr, std::unique_ptr<AppleMusicHintTimer> timer = nullptr);
    ~AppleMusicSearchPage() override;
    static void open(QWidget *context);

    AppleMusicSearchProvider *provider() const { return m_searchProvider; }
    QLineEdit *field() const { return m_field; }
    QToolButton *fieldButton() const { return m_fieldButton; }
    // Whether the field's button is the clear icon (else the search glyph).
    bool showsClearIcon() const;
    QPushButton *searchButton() const { return m_searchButton; }
    AppleMusicSearchTabRow *domainTabs() const { return m_domainTabs; }
    AppleMusicSearchTabRow *typeTabs() const { return m_typeTabs; }
    Body body() const { return m_body; }
    QString centreMessage() const;
    QListView *resultList() const { return m_results; }
    AppleMusicSearchResultModel *resultModel() const { return m_resultModel; }
    QListView *hintList() const { return m_hints; }
    QList<QPushButton *> keywordChips() const;
    QWidget *miniPlayer() const { return m_miniPlayer.bar(); }

    void _submitSearch(const QString &text = QString());
    void _handleResultTap(const AppleMusicItem &item);
    // The item is taken by value because a coroutine can outlive the caller's statement: its frame
    // keeps a copy, where a reference could dangle after the first suspension.
    QCoro::Task<> _showSongActionSheet(AppleMusicItem item);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuild();
    void rebuildChips();
    QWidget *buildTopBar();
    void showBody(Body body);

    AppleMusicSearchProvider *m_searchProvider;
    std::shared_ptr<AppleMusicService> m_appleMusicService;
    QLineEdit *m_field;
    QToolButton *m_fieldButton;
    QPushButton *m_searchButton;
    AppleMusicSearchTabRow *m_domainTabs;
    QScrollArea *m_typeScroll;
    AppleMusicSearchTabRow *m_typeTabs;
    QStackedLayout *m_stack;
    // Until another phase is assigned, body() reports empty.
    Body m_body = Body::empty;
    StateView *m_centre;
    QWidget *m_landing;
    QWidget *m_chipBox;
    QPushButton *m_clearHistory;
    QStringList m_chipKeywords;
    QListView *m_hints;
    class QStringListModel *m_hintModel;
    QWidget *m_spinnerBox;
    QListView *m_results;
    AppleMusicSearchResultModel *m_resultModel;
    // Built with the page itself as argument. Members are destroyed before the QWidget base, so
    // this one goes while the base widget still exists.
    FloatingMiniPlayerPlace m_miniPlayer{this};
    // Turns null by itself when the provider is destroyed, so test it before each use.
    QPointer<MusicProvider> m_music;
};
