#include "applemusic/presentation/pages/apple_music_home_tab.h"

#include "applemusic/data/models/apple_music_item.h"
#include "applemusic/presentation/pages/apple_music_home_collection_page.h"
#include "applemusic/presentation/state/apple_music_home_provider.h"
#include "applemusic/presentation/widgets/apple_music_module_section.h"
#include "applemusic/presentation/widgets/apple_music_state_looks.h"
#include "applemusic/presentation/widgets/apple_music_style.h"
#include "core/utils/task_utils.h"
#include "kit/navigation/app_navigator.h"

#include <QtWidgets/QVBoxLayout>

#include <tuple>

#include <QCoro/QCoroTask>

namespace {

constexpr int kSectionGap = 12;

} // namespace

// Home tab

AppleMusicHomeTab::AppleMusicHomeTab(AppleMusicHomeProvider *provider, QWidget *parent)
    : AppleMusicCatalogTab(provider, QStringLiteral("apple-home-tab"), QStringLiteral("apple-home-list"), QStringLiteral("[AppleMusicPage] home reload"), parent)
    , m_provider(provider)
{
    m_personalized = addSection(QStringLiteral("专属推荐"), QStringLiteral("home_personalized"), false, column());
    m_topic = addSection(QStringLiteral("专题推荐"), QStringLiteral("home_recommend_topic"), false, column());
    m_hotArtists = addSection(QStringLiteral("热门艺人"), QStringLiteral("home_hot_artist"), true, column());
    m_hotSongs = addSection(QStringLiteral("热门歌曲"), QStringLiteral("home_hot_song"), false, column());
    m_newReleases = addSection(QStringLiteral("最新发布"), QStringLiteral("home_new_publish"), false, column());
    // Each section's retry loads that section again.
    using Load = QCoro::Task<> (AppleMusicHomeProvider::*)();
    const std::tuple<AppleMusicModuleSection *, Load, const char *> retries[] = {
        {m_personalized, &AppleMusicHomeProvider::loadPersonalized, "personalized"},
        {m_topic, &AppleMusicHomeProvider::loadTopic, "topic"},
        {m_hotArtists, &AppleMusicHomeProvider::loadHotArtists, "hot artists"},
        {m_hotSongs, &AppleMusicHomeProvider::loadHotSongs, "hot songs"},
        {m_newReleases, &AppleMusicHomeProvider::loadNewReleases, "new releases"},
    };
    for (const auto &[section, load, name] : retries) {
        section->setOnRetry([this, load = load, what = QStringLiteral("[AppleMusicPage] ") + QLatin1String(name) + QStringLiteral(" retry")] {
            if (m_provider)
                runDetached((m_provider->*load)(), what);
        });
    }
    m_styleColumn = new QVBoxLayout;
    m_styleColumn->setContentsMargins(0, 0, 0, 0);
    m_styleColumn->setSpacing(0);
    column()->addLayout(m_styleColumn);
    m_genresLoading = addSection(QStringLiteral("类别"), QString(), false, column());
    m_genresLoading->setObjectName(QStringLiteral("apple-home-genres-loading"));
    finish();
}

AppleMusicModuleSection *AppleMusicHomeTab::addSection(const QString &title, const QString &key, bool circular, QVBoxLayout *into)
{
    AppleMusicModuleSection::Options options;
    options.circularArtwork = circular;
    auto *section = new AppleMusicModuleSection(title, options, this);
    section->setObjectName(key.isEmpty() ? QStringLiteral("apple-home-section") : key);
    section->setOnItemTap([this](const AppleMusicItem &item) { _handleItemTap(item); });
    if (!key.isEmpty())
        section->setOnMoreTap([this, key, section] { _openHomeSectionDetail(key, section->title()); });
    into->addWidget(section);
    into->addSpacing(kSectionGap);
    return section;
}

QList<AppleMusicModuleSection *> AppleMusicHomeTab::visibleSections() const
{
    QList<AppleMusicModuleSection *> shown;
    for (AppleMusicModuleSection *section : {m_personalized, m_topic, m_hotArtists, m_hotSongs, m_newReleases}) {
        if (!section->isHidden())
            shown.append(section);
    }
    shown.append(m_styleSections);
    if (!m_genresLoading->isHidden())
        shown.append(m_genresLoading);
    return shown;
}

AppleMusicModuleSection *AppleMusicHomeTab::sectionByKey(const QString &key) const
{
    for (AppleMusicModuleSection *section : visibleSections()) {
        if (section->objectName() == key)
            return section;
    }
    return nullptr;
}

void AppleMusicHomeTab::rebuild()
{
    const AppleMusicHomeProvider &p = *m_provider;
    m_personalized->setVisible(p.hasPersonalizedContent());
    m_personalized->setState(p.personalizedItems(), p.isPersonalizedLoading(), std::nullopt);
    const auto apply = [](AppleMusicModuleSection *section, const AppleMusicHomeProvider::Section &state) {
        section->setState(state.items, state.load.isLoading(), state.load.error());
    };
    apply(m_topic, p.topic());
    apply(m_hotArtists, p.hotArtists());
    apply(m_hotSongs, p.hotSongs());
    apply(m_newReleases, p.newReleases());
    rebuildStyleSections();
    m_genresLoading->setVisible(p.isGenresLoading() && p.styleSections().isEmpty());
    m_genresLoading->setState({}, true, std::nullopt);
}

void AppleMusicHomeTab::rebuildStyleSections()
{
    const QList<AppleMusicStyleSection> &sections = m_provider->styleSections();
    QStringList keys;
    for (const AppleMusicStyleSection &section : sections)
        keys.append(section.key + u'\n' + section.title);
    if (keys != m_styleKeys) {
        // Rows are rebuilt only when the genres themselves change; new items refill a row in place.
        while (QLayoutItem *child = m_styleColumn->takeAt(0)) {
            if (QWidget *widget = child->widget())
                widget->deleteLater();
            delete child;
        }
        m_styleSections.clear();
        for (const AppleMusicStyleSection &section : sections)
            m_styleSections.append(addSection(section.title, section.key, false, m_styleColumn));
        m_styleKeys = keys;
    }
    for (qsizetype i = 0; i < sections.size(); ++i)
        m_styleSections[i]->setState(sections[i].items, false, std::nullopt);
}

void AppleMusicHomeTab::_handleItemTap(const AppleMusicItem &item)
{
    const TapRoute route = routeFor(item.type);
    switch (route) {
    case TapRoute::play:
        runDetached(AppleMusicItemRoutes::playSingleSong(item), QStringLiteral("[AppleMusicPage] play"));
        return;
    case TapRoute::album:
    case TapRoute::playlist:
    case TapRoute::artist:
        Q_EMIT detailRequested(route, item);
        AppleMusicItemRoutes::openDetail(this, route, item);
        return;
    case TapRoute::none:
        return;
    }
}

void AppleMusicHomeTab::_openHomeSectionDetail(const QString &key, const QString &title)
{
    Q_EMIT sectionDetailRequested(key, title);
    AppleMusicHomeCollectionPage::open(this, key, title);
}
