/*
 * Turns the toplists held by the home provider into a scrolling column of chart groups, where a
 * tap opens a chart's detail page. The provider's changed signal runs rebuild, which either shows
 * the spinner or sorts the cards with buildToplistSections and lays out a whole new content
 * widget. The sorting and text rules are static and take their data as arguments, so the official
 * chart cards can use them without knowing the tab object. What a user does flows back through two
 * paths: openToplistDetail for taps and refresh for a pull.
 */
#include "neteasemusic/presentation/pages/netease_ranking_tab.h"
#include "kit/widgets/common/scroll_end_inset.h"

#include "core/utils/task_utils.h"
#include "generated/l10n/app_localizations.h"
#include "neteasemusic/presentation/netease_native_image.h"
#include "neteasemusic/presentation/pages/netease_detail_pages.h"
#include "neteasemusic/presentation/pages/netease_tab_support.h"
#include "neteasemusic/presentation/state/netease_music_home_provider.h"
#include "neteasemusic/presentation/widgets/netease_card_strip.h"
#include "neteasemusic/presentation/widgets/netease_style.h"
#include "kit/navigation/app_navigator.h"
#include "kit/widgets/common/pull_to_refresh.h"
#include "kit/widgets/common/state_view.h"
#include "kit/widgets/common/ui_text.h"
#include "kit/widgets/music/streaming_service_page.h"
#include "kit/widgets/common/reading_side.h"

#include <QtCore/QSet>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

using namespace NetEaseTabSupport;
using StreamingServicePage::label;

namespace {

// An official chart: its cover on the start side, its title, update text and three lines.
class OfficialChartCard : public QWidget {
public:
    // The song labels are created without text. resizeEvent fills them, because where to cut a
    // line depends on a width the layout has not given yet.
    OfficialChartCard(const NetEaseCard &card, std::function<void()> onTap, QWidget *parent)
        : QWidget(parent)
        , m_onTap(std::move(onTap))
    {
        setObjectName(QStringLiteral("netease-official-card"));
        setFixedHeight(144);
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
        const NetEaseStyle &style = NetEaseStyle::current();
        const S &s = S::of(parent);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 10, 0);
        row->setSpacing(12);
        auto *cover = new NetEaseNativeImage(this);
        NetEaseNativeImage::Style coverStyle;
        coverStyle.background = style.rankPlaceholder;
        coverStyle.radius = 12;
        coverStyle.iconSize = 22;
        cover->setStyle(coverStyle);
        cover->setFixedSize(144, 144);
        cover->setLogicalSize(144, 144);
        // The picture is the first preview song's cover. The chart's own cover serves when there
        // are no songs or when that one is blank; later songs are not tried.
        const QString firstCover = card.previewSongs.isEmpty() ? QString() : card.previewSongs.first().coverUrl.trimmed();
        cover->setUrl(firstCover.isEmpty() ? card.coverUrl : firstCover);
        cover->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(cover);
        auto *texts = new QVBoxLayout;
        texts->setContentsMargins(0, 8, 0, 8);
        texts->setSpacing(0);
        auto *head = new QHBoxLayout;
        head->setSpacing(8);
        QLabel *title = label(card.title, 16, QFont::Medium, style.primaryText, this);
        // The title and the song lines start on the reading side, beside the cover, whatever their script.
        keepOnReadingSide(title);
        // Ignored lets the title shrink below its text width, so a long title cannot widen the
        // card or squeeze out the update text.
        title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        head->addWidget(title, 1);
        const QString update = NetEaseRankingTab::updateText(card, s.neteaseUpdateFrequencyUnavailable());
        head->addWidget(label(update, 12, QFont::Normal, style.grey, this));
        texts->addLayout(head);
        texts->addSpacing(20);
        int position = 1;
        for (const NetEaseOfficialTrackLine &line : NetEaseRankingTab::officialTrackLines(card, update, s.neteaseClickToView())) {
            // The number is part of the stored text, so the second line reads "2  title" and the
            // ellipsis cut takes the number into account.
            QString text = QString::number(position++) + QStringLiteral("  ") + line.main;
            auto *track = label(QString(), 14, QFont::Normal, style.primaryText, this);
            // QLabel by default guesses whether text is markup; plain text shows a title with tags
            // or angle brackets as written.
            track->setTextFormat(Qt::PlainText);
            keepOnReadingSide(track);
            const QString secondary = line.secondary.trimmed();
            m_lines.append({track, text, secondary});
            track->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            texts->addWidget(track);
            texts->addSpacing(10);
        }
        texts->addStretch(1);
        row->addLayout(texts, 1);
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        // One line each: "n  title" and, in grey, " - artist", cut with an ellipsis.
        for (const Line &line : m_lines) {
            const QString full = line.secondary.isEmpty() ? line.main : line.main + QStringLiteral(" - ") + line.secondary;
            // The cut starts from the stored full text, not from what the label shows, so a card
            // that grows wider gets its words back.
            line.label->setText(line.label->fontMetrics().elidedText(full, Qt::ElideRight, std::max(0, line.label->width())));
            line.label->setToolTip(full);
        }
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // WA_Hover, set in the constructor, makes Qt repaint on enter and leave; without it this
        // fill could lag behind the pointer.
        p.setBrush(underMouse() ? NetEaseStyle::current().cardHover : NetEaseStyle::current().border);
        p.drawRoundedRect(QRectF(rect()), 12, 12);
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // A press that is dragged off the card and released outside does nothing.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap)
            m_onTap();
    }

private:
    struct Line {
        QLabel *label;
        QString main;
        QString secondary;
    };
    QList<Line> m_lines;
    std::function<void()> m_onTap;
};

} // namespace

// The groups are filled in a fixed order, and an id taken by one group is barred from the later
// ones. Non-empty input gives at least one official card; empty input gives five empty groups.
NetEaseToplistSections NetEaseRankingTab::buildToplistSections(const QList<NetEaseCard> &toplists)
{
    NetEaseToplistSections out;
    if (toplists.isEmpty())
        return out;
    for (const NetEaseCard &card : toplists)
        if (normalizeCategory(card) == QLatin1String("OFFICIAL"))
            out.official.append(card);
    // With no OFFICIAL chart at all, the first three toplists stand in, whatever their category.
    // Their ids are then marked as used, so a GLOBAL chart among them is not shown again under
    // global.
    if (out.official.isEmpty())
        out.official = toplists.mid(0, 3);
    QSet<QString> used;
    for (const NetEaseCard &card : std::as_const(out.official))
        used.insert(card.id);
    // Ids are marked after the pass, not during it: two cards with the same id and a matching
    // category both stay in this group, while the later groups skip them.
    const auto take = [&](QList<NetEaseCard> &list, const QStringList &categories) {
        for (const NetEaseCard &card : toplists)
            if (!used.contains(card.id) && categories.contains(normalizeCategory(card)))
                list.append(card);
        for (const NetEaseCard &card : std::as_const(list))
            used.insert(card.id);
    };
    take(out.global, {QStringLiteral("GLOBAL")});
    take(out.language, {QStringLiteral("LANGUAGE")});
    take(out.feature, {QStringLiteral("FEATURE"), QStringLiteral("TOPPING"), QStringLiteral("MUSIC_STYLE")});
    // What is left has a category outside the named ones, or none.
    for (const NetEaseCard &card : toplists)
        if (!used.contains(card.id))
            out.others.append(card);
    return out;
}

// Categories are compared in this form: " global " counts as GLOBAL, and a missing category
// becomes an empty string, which matches no named group.
QString NetEaseRankingTab::normalizeCategory(const NetEaseCard &card) { return card.category.value_or(QString()).trimmed().toUpper(); }

NetEaseCard NetEaseRankingTab::stripNeteaseWordInTitle(const NetEaseCard &card)
{
    QString title = card.title;
    // Both brand words are removed whatever the interface language, so a Chinese title is
    // shortened under an English interface too.
    for (const char *language : {"zh", "en"}) {
        const QString brand = lookupS(QString::fromLatin1(language))->neteaseBrandKeyword();
        if (!brand.isEmpty())
            title.remove(brand);
    }
    title = title.trimmed();
    NetEaseCard out = card;
    // A title made of nothing but the brand word would end up blank, so it keeps its original
    // text.
    out.title = title.isEmpty() ? card.title : title;
    out.qualityLevel.reset();
    out.isSpatialAudio = false;
    return out;
}

QString NetEaseRankingTab::updateText(const NetEaseCard &card, const QString &unavailable)
{
    const QString subtitle = card.subtitle.value_or(QString()).trimmed();
    return subtitle.isEmpty() ? unavailable : subtitle;
}

// The result has exactly three lines. With one preview song they are the song, the update text and
// the click text; with none, the chart title takes the first line.
QList<NetEaseOfficialTrackLine> NetEaseRankingTab::officialTrackLines(const NetEaseCard &card, const QString &updateText,
                                                                      const QString &clickToView)
{
    QList<NetEaseOfficialTrackLine> lines;
    for (const NetEaseToplistPreviewSong &song : card.previewSongs.mid(0, 3))
        lines.append({song.title, song.artist});
    while (lines.size() < 3) {
        const QString fill = lines.isEmpty() ? card.title : (lines.size() == 1 ? updateText : clickToView);
        lines.append({fill, QString()});
    }
    return lines;
}

NetEaseRankingTab::NetEaseRankingTab(NetEaseMusicHomeProvider *home, QWidget *parent)
    : NetEaseRefreshableTab(parent)
    , m_home(home)
{
    setObjectName(QStringLiteral("netease-ranking-tab"));
    m_scroll = NetEaseTabSupport::verticalScroll(this);
    ScrollEndInset::followScrollArea(this, m_scroll);
    m_stateView = spinnerOrList(this, m_scroll);
    m_pull = new PullToRefresh(m_scroll);
    connect(m_pull, &PullToRefresh::refreshRequested, this, &NetEaseRankingTab::refresh);
    if (m_home)
        connect(m_home, &NetEaseMusicHomeProvider::changed, this, &NetEaseRankingTab::rebuild);
    // The changed signal tells only of later changes, so what the provider holds already, or the
    // lack of a provider, is shown here. It must follow the creation of the scroll area and state
    // view, which rebuild uses.
    rebuild();
}

void NetEaseRankingTab::refresh()
{
    NetEaseTabSupport::refreshHome(m_pull, m_home, m_reloader, QStringLiteral("[NetEaseRankingTab] refresh"));
}

void NetEaseRankingTab::openToplistDetail(const NetEaseCard &card)
{
    // The page factory holds its own copy of the card, so it does not depend on the caller's card
    // living on.
    AppNavigator::push(this, [card] { return new NetEaseToplistDetailPage(card); },
                       AppPushOptions().withMotion(AppRouteMotion::fade).withBottomBarBehavior(BottomBarBehavior::hideOnScroll));
}

void NetEaseRankingTab::rebuild()
{
    const QList<NetEaseCard> toplists = m_home ? m_home->toplists() : QList<NetEaseCard>();
    const bool loading = m_home && m_home->isLoading();
    // The spinner is only for a load with nothing to show; during a reload, charts already on hand
    // stay visible.
    if (loading && toplists.isEmpty()) {
        m_shown = QStringLiteral("loading");
        m_stateView->showSpinner();
        return;
    }
    // Read before the content is replaced and set again after endList, so an update does not throw
    // the reader back to the top. The scroll bar limits the value to its range if the new list is
    // shorter.
    const int scrollValue = m_scroll->verticalScrollBar() ? m_scroll->verticalScrollBar()->value() : 0;
    auto *content = new QWidget(m_scroll);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(20, 6, 20, ScrollEndInset::of(this));
    column->setSpacing(0);
    const S &s = S::of(this);
    const NetEaseStyle &style = NetEaseStyle::current();
    const NetEaseToplistSections sections = buildToplistSections(toplists);
    const auto tiles = [&](const QList<NetEaseCard> &cards) {
        auto *strip = new NetEaseCardStrip(NetEaseCardStrip::Kind::rankTile, content);
        strip->setCards(cards);
        connect(strip, &NetEaseCardStrip::cardActivated, this, &NetEaseRankingTab::openToplistDetail);
        return strip;
    };
    // Only the feature group passes last, since it is the bottom one and needs no gap to a next
    // section.
    const auto section = [&](const QString &title, QWidget *body, bool last) {
        column->addWidget(sectionHeader(title, content));
        column->addSpacing(12);
        column->addWidget(body);
        if (!last)
            column->addSpacing(18);
    };
    QList<NetEaseCard> language;
    for (const NetEaseCard &card : sections.language)
        language.append(stripNeteaseWordInTitle(card));
    QList<NetEaseCard> feature;
    for (const NetEaseCard &card : sections.feature)
        feature.append(stripNeteaseWordInTitle(card));
    if (!sections.others.isEmpty())
        section(s.neteaseSectionRankingFeatured(), tiles(sections.others), false);
    if (!sections.official.isEmpty()) {
        auto *cards = new QWidget(content);
        auto *list = new QVBoxLayout(cards);
        list->setContentsMargins(0, 0, 0, 0);
        list->setSpacing(12);
        for (const NetEaseCard &card : sections.official)
            list->addWidget(new OfficialChartCard(card, [this, card] { openToplistDetail(card); }, cards));
        section(s.neteaseSectionOfficialRanking(), cards, false);
    }
    if (!sections.global.isEmpty())
        section(s.neteaseSectionGlobalRanking(), tiles(sections.global), false);
    if (!language.isEmpty())
        section(s.neteaseSectionLanguageRanking(), tiles(language), false);
    if (!feature.isEmpty())
        section(s.neteaseSectionFeatureRanking(), tiles(feature), true);
    m_shown = QStringLiteral("sections");
    // Empty toplists mean empty sections, so the note stands alone in the column. An error message
    // makes the state "error"; without one, or without a provider, it is "empty".
    if (!loading && toplists.isEmpty()) {
        const std::optional<QString> error = m_home ? m_home->errorMessage() : std::nullopt;
        QLabel *note = label(error ? localizedUiText(this, *error) : s.neteaseNoDisplayContentRetry(), 14, QFont::Normal,
                             error ? style.errorText : style.grey, content);
        note->setObjectName(QStringLiteral("netease-ranking-note"));
        note->setAlignment(Qt::AlignCenter);
        note->setWordWrap(true);
        column->addSpacing(40);
        column->addWidget(note);
        m_shown = error ? QStringLiteral("error") : QStringLiteral("empty");
    }
    m_content = content;
    NetEaseTabSupport::endList(m_scroll, content, column);
    m_scroll->verticalScrollBar()->setValue(scrollValue);
    m_stateView->showContent();
}
