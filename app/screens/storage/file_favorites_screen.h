/*
 * Declares the list model for the favourites and the page that loads and shows them. The page
 * keeps the outcome of the last load, and shownView() works out the visible state from m_loading
 * and m_error instead of storing it.
 */
#pragma once

#include "data/models/file_favorites_response.h"
#include "screens/storage/storage_page_frame.h"
#include "kit/widgets/music/list_page_chrome.h"

#include <QtCore/QAbstractListModel>

#include <QCoro/QCoroTask>

#include <optional>

class PullToRefresh;
class SmoothListView;
class S;

// The favourite folders of the player's file manager, one card each.
class FileFavoritesModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    void setFavorites(const QList<FileFavorite> &favorites);
    // Gives the delegate the complete entries; the reference shows the new list after the next
    // setFavorites().
    const QList<FileFavorite> &favorites() const { return m_favorites; }

private:
    QList<FileFavorite> m_favorites;
};

// The folders the player's file manager marked as favourites, on any of its sources; a card opens
// the favourite's browser where the player can browse inside favourites.
class FileFavoritesScreen : public StoragePageFrame {
    Q_OBJECT
public:
    using View = ListStateStack::View;

    explicit FileFavoritesScreen(QWidget *parent = nullptr);
    static void open(QWidget *context);

    View shownView() const;
    const QList<FileFavorite> &favorites() const { return m_favorites; }
    bool browseSupported() const { return m_browseSupported; }
    bool playSupported() const { return m_playSupported; }
    std::optional<QString> errorText() const { return m_error; }
    SmoothListView *listView() const { return m_list; }
    bool showsEmptyMessage() const;

    // Sets the loading state at once, then suspends until the reply arrives; the results are in
    // place when the task finishes.
    QCoro::Task<> _load();
    void _open(const FileFavorite &favorite);
    static QString _sourceName(const S &s, const FileFavorite &favorite);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void _updateView();

    // True from the start, so the page shows loading before its first request has been sent.
    bool m_loading = true;
    bool m_browseSupported = false;
    bool m_playSupported = false;
    QList<FileFavorite> m_favorites;
    // Holds a value just after a failed load; a new load clears it before the request goes out.
    std::optional<QString> m_error;
    // Set by the first show event, which starts the first load.
    bool m_started = false;

    ListStateStack *m_states;
    SmoothListView *m_list;
    QWidget *m_emptyMessage;
    FileFavoritesModel *m_model;
    PullToRefresh *m_pull;
};
