/*
 * Keeps a tab's configuration error and its scrolling column in one stack and shows whichever fits
 * the provider's state. The constructor only builds the parts; a subclass fills the column,
 * starting with addFailureRow if it wants that row, and then calls finish, which installs the
 * content and renders for the first time. From then on the provider's changed signal runs
 * showProvider, which either shows the error or hands over to the subclass's rebuild. The retry
 * buttons and the pull both end in the provider's loadAll.
 */
#include "applemusic/presentation/pages/apple_music_catalog_tab.h"

#include "applemusic/presentation/pages/apple_music_pull_refresh.h"
#include "applemusic/presentation/state/apple_music_catalog_provider.h"
#include "applemusic/presentation/state/apple_music_whole_catalog_provider.h"
#include "applemusic/presentation/widgets/apple_music_state_looks.h"
#include "applemusic/presentation/widgets/apple_music_style.h"
#include "core/utils/task_utils.h"
#include "data/services/service_result.h"
#include "kit/widgets/common/scroll_end_inset.h"

#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStackedLayout>
#include <QtWidgets/QVBoxLayout>

namespace {

// A task that is already done, for a pull made when the provider is gone: the pull still gets
// something to wait for and can take its indicator down.
QCoro::Task<> nothingToLoad() { co_return; }

} // namespace

AppleMusicCatalogTab::AppleMusicCatalogTab(AppleMusicCatalogProvider *provider, const QString &name, const QString &listName, const QString &reloadLog, QWidget *parent)
    : QWidget(parent)
    , m_catalog(provider)
    , m_reloadLog(reloadLog)
{
    setObjectName(name);
    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_configError = new StateView(AppleMusicStates::configError(), nullptr, StateView::Shown::error, this);
    m_configError->setOnRetry([this] { reload(); });
    m_stack->addWidget(m_configError);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(listName);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    AppleMusicStyle::setUpScrollBar(m_scroll);
    m_content = new QWidget(m_scroll);
    m_column = new QVBoxLayout(m_content);
    m_column->setContentsMargins(16, 0, 16, 0);
    m_column->setSpacing(0);
}

// Call it before adding other rows, as the column keeps the order of insertion. The gap is a
// widget of its own so that showFailureRow can hide it with the row.
StateView *AppleMusicCatalogTab::addFailureRow(std::function<QString(const ServiceFailure &)> text)
{
    m_failureRow = new StateView(AppleMusicStates::inlineError(), nullptr, StateView::Shown::error, m_content);
    m_failureRow->setOnRetry([this] { reload(); });
    m_failureRow->setFailureText(std::move(text));
    m_column->addWidget(m_failureRow);
    m_failureGap = new QWidget(m_content);
    m_failureGap->setFixedHeight(12);
    m_column->addWidget(m_failureGap);
    return m_failureRow;
}

// The first showProvider may call the pure virtual rebuild, so this has to run from the subclass,
// once its own widgets exist, and not from the base constructor.
void AppleMusicCatalogTab::finish()
{
    m_column->addStretch(1);
    // setWidget turns the content's background filling on, so it must come before the line that
    // turns it off.
    m_scroll->setWidget(m_content);
    // The last row ends at the top of the bottom chrome.
    ScrollEndInset::followScrollArea(this, m_scroll);
    // The list is drawn on the page's black: neither the area nor its content paints a background.
    m_content->setAutoFillBackground(false);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_stack->addWidget(m_scroll);

    m_pull = new AppleMusicPullRefresh(m_scroll, [this] { return m_catalog ? m_catalog->loadAll() : nothingToLoad(); });
    if (m_catalog)
        connect(m_catalog, &AppleMusicCatalogProvider::changed, this, &AppleMusicCatalogTab::showProvider);
    showProvider();
}

bool AppleMusicCatalogTab::showsConfigError() const { return m_stack->currentWidget() == m_configError; }

bool AppleMusicCatalogTab::showsInlineError() const { return m_failureRow && !m_failureRow->isHidden(); }

PullToRefresh *AppleMusicCatalogTab::pullToRefresh() const { return m_pull; }

void AppleMusicCatalogTab::showProvider()
{
    if (!m_catalog)
        return;
    if (const std::optional<ServiceFailure> &failure = m_catalog->configFailure()) {
        ServiceFailureRoute::showLoadFailure(m_configError, *failure);
        m_stack->setCurrentWidget(m_configError);
        return;
    }
    m_stack->setCurrentWidget(m_scroll);
    rebuild();
}

void AppleMusicCatalogTab::showFailureRow(const AppleMusicWholeCatalogProvider &provider)
{
    // showLoadFailure is reached only with a failure present and no load running; its answer then
    // decides whether row and gap appear.
    const bool shown = provider.failure() && !provider.isLoading() && ServiceFailureRoute::showLoadFailure(m_failureRow, *provider.failure());
    m_failureRow->setVisible(shown);
    m_failureGap->setVisible(shown);
}

void AppleMusicCatalogTab::reload()
{
    if (m_catalog)
        runDetached(m_catalog->loadAll(), m_reloadLog);
}

void AppleMusicCatalogTab::refresh() { m_pull->refresh(); }
