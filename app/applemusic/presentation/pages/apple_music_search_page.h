#pragma once

#include "kit/widgets/music/streaming_detail_page.h"
#include "applemusic/data/models/apple_music_item.h"
#include "applemusic/presentation/state/apple_music_search_provider.h"

#include <QtCore/QAbstractListModel>
#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtWidgets/QListView>
#include "applemusic/presentation/widgets/apple_music_marked_track_model.h"
#include "applemusic/presentation/widgets/apple_music_row_artwork.h"
#include "kit/widgets/music/track_list_model.h"
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>

class AppleMusicService;
class MusicProvider;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QStackedLayout;
class QToolButton;
class QVariantAnimation;
class StateView;

// A tab's label with the accent underline that grows to the label's width when it is chosen.
class AppleMusicSearchTabButton : public QWidget {
    Q_OBJECT
public:
    static constexpr int kAnimationMs = 180;
    AppleMusicSearchTabButton(const QString &label, QWidget *parent = nullptr);
    void setSelected(bool selected, bool animate = true);
    bool isSelected() const { return m_selected; }
    QString shownLabel() const { return m_shown; }
    // The label's width at the current font, rounded up to a whole pixel.
    int labelWidth() const;
    int underlineWidth() const { return m_underline; }
    QSize sizeHint() const override;

Q_SIGNALS:
    void tapped();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QString m_label;
    QString m_shown;
    bool m_selected = false;
    bool m_hover = false;
    int m_underline = 0;
    QVariantAnimation *m_animation;
};

// A row of tab buttons; Left and Right move the choice while one of them has the focus.
class AppleMusicSearchTabRow : public QWidget {
    Q_OBJECT
public:
    explicit AppleMusicSearchTabRow(bool centred, QWidget *parent = nullptr);
    void setTabs(const QStringList &labels, int selected);
    QList<AppleMusicSearchTabButton *> buttons() const { return m_buttons; }
    int selectedIndex() const { return m_selected; }

Q_SIGNALS:
    void tabChosen(int index);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool m_centred;
    QStringList m_labels;
    int m_selected = -1;
    QList<AppleMusicSearchTabButton *> m_buttons;
    class QHBoxLayout *m_row;
};

// The result rows of a committed search; the playing mark follows MusicProvider.
class AppleMusicSearchResultModel : public AppleMusicMarkedTrackModel, public AppleMusicRowArtwork {
    Q_OBJECT
public:
    explicit AppleMusicSearchResultModel(QObject *parent = nullptr);
    void setItems(const QList<AppleMusicItem> &items);
    const QList<AppleMusicItem> &items() const { return m_items; }
    bool isPlaying(int row) const;
    QImage artwork(int row, const QSize &devicePixels) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    QList<AppleMusicItem> m_items;
};

// The search page: the field, the domain and type tabs, and the body for each phase.
class AppleMusicSearchPage : public QWidget {
    Q_OBJECT
public:
    enum class Body { configMessage, recentKeywords, hints, error, loading, results, empty };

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
    FloatingMiniPlayerPlace m_miniPlayer{this};
    QPointer<MusicProvider> m_music;
};
