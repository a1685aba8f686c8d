#pragma once

#include "applemusic/data/models/apple_music_item.h"
#include "applemusic/presentation/pages/apple_music_catalog_tab.h"
#include "applemusic/presentation/pages/apple_music_item_routes.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

class AppleMusicHomeProvider;
class AppleMusicModuleSection;
class QVBoxLayout;

// The Home tab: titled rows of cards from the home state, pulled down to refresh.
class AppleMusicHomeTab : public AppleMusicCatalogTab {
    Q_OBJECT
public:
    // What a tapped card leads to, by its type, as on every Apple Music list.
    using TapRoute = AppleMusicItemRoutes::Route;
    static TapRoute routeFor(const QString &type) { return AppleMusicItemRoutes::routeFor(type); }

    explicit AppleMusicHomeTab(AppleMusicHomeProvider *provider, QWidget *parent = nullptr);

    // The rows shown, top to bottom, by their titles (the genres' spinner row included).
    QList<AppleMusicModuleSection *> visibleSections() const;
    AppleMusicModuleSection *sectionByKey(const QString &key) const;
    AppleMusicModuleSection *genresLoadingSection() const { return m_genresLoading; }
    void _handleItemTap(const AppleMusicItem &item);
    void _openHomeSectionDetail(const QString &key, const QString &title);

Q_SIGNALS:
    void detailRequested(AppleMusicHomeTab::TapRoute route, const AppleMusicItem &item);
    void sectionDetailRequested(const QString &key, const QString &title);

private:
    void rebuild() override;
    void rebuildStyleSections();
    AppleMusicModuleSection *addSection(const QString &title, const QString &key, bool circular, QVBoxLayout *into);

    QPointer<AppleMusicHomeProvider> m_provider;
    QVBoxLayout *m_styleColumn;
    AppleMusicModuleSection *m_personalized;
    AppleMusicModuleSection *m_topic;
    AppleMusicModuleSection *m_hotArtists;
    AppleMusicModuleSection *m_hotSongs;
    AppleMusicModuleSection *m_newReleases;
    AppleMusicModuleSection *m_genresLoading;
    QList<AppleMusicModuleSection *> m_styleSections;
    QStringList m_styleKeys;
};
