#pragma once

#include "applemusic/data/models/apple_music_item.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class AppleMusicService;
class QLabel;

// The Library tab: the user's name from the social profile over the five doors into the library.
class AppleMusicLibraryTab : public QWidget {
    Q_OBJECT
public:
    enum class EntryType { recentAdded, playlists, albums, songs, artists };
    struct Entry {
        QString label;
        QString iconAsset;
        EntryType type;
    };
    static const QList<Entry> &entries();
    // An entry's heading on its card and over the page it opens, from the catalogue: the
    // library's parts read as lists ("Playlists", "Albums"), not as one item's kind.
    static QString heading(const QWidget *context, EntryType type);

    explicit AppleMusicLibraryTab(std::shared_ptr<AppleMusicService> service = nullptr, QWidget *parent = nullptr);
    ~AppleMusicLibraryTab() override;

    QString userDisplayName() const { return m_userDisplayName; }
    QLabel *nameLabel() const { return m_name; }
    QList<QWidget *> entryCards() const { return m_cards; }
    // Whether the card drew its fallback icon (its asset could not be had).
    static bool cardUsesFallbackIcon(QWidget *card);
    // One entry's card: icon (or its fallback in the accent red), label, chevron.
    static QWidget *makeEntryCard(const Entry &entry, std::function<void()> onTap, QWidget *parent);

    QCoro::Task<> _loadUserDisplayName();
    void _openEntry(const Entry &entry);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *_buildProfileHeader();

    std::shared_ptr<AppleMusicService> m_service;
    QString m_userDisplayName;
    QLabel *m_name = nullptr;
    QList<QWidget *> m_cards;
};
