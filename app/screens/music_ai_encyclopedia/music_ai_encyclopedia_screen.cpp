/*
 * Shows one song's encyclopedia text: it asks for a cached entry first and, when there is none,
 * can have one written by AI and display it as it streams in. After construction the auto-explore
 * setting is loaded, then the entry, because the setting decides what a 404 reply leads to.
 * Replies and stream events change m_content, m_status, m_canExplore and m_loading, and refresh()
 * turns those fields into widgets. Streamed text also passes through m_pending and a frame timer,
 * which limit how often the text is laid out. m_generation and m_token identify the current
 * exploration, so an older run that resumes late leaves the screen alone. Coroutines hold the
 * screen in a QPointer and test it after a wait before touching members.
 */
#include "screens/music_ai_encyclopedia/music_ai_encyclopedia_screen.h"

#include "core/localization/hardcoded_ui_text.h"
#include "core/utils/log_utils.h"
#include "data/services/encyclopedia_client.h"
#include "generated/l10n/app_localizations.h"
#include "kit/navigation/device_scope.h"
#include "kit/navigation/navigator.h"
#include "screens/lyrics/lyric_candidate.h"
#include "screens/lyrics/lyric_loading_overlay.h"
#include "screens/lyrics/lyric_search_sheets.h"
#include "screens/lyrics/lyric_settings_sheet.h"
#include "screens/lyrics/lyrics_button.h"
#include "screens/lyrics/lyrics_icons.h"
#include "kit/theme/theme_palette.h"
#include "kit/widgets/common/app_button.h"
#include "kit/widgets/common/app_dialog.h"
#include "kit/widgets/common/bottom_sheet.h"
#include "kit/widgets/common/gif_loading_widget.h"
#include "kit/widgets/common/snack_bar.h"
#include "kit/widgets/player/music_blur_gradient_background.h"

#include <QtCore/QEasingCurve>
#include <QtCore/QRegularExpression>
#include <QtCore/QTimer>
#include <QtCore/QVariantAnimation>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QTextCursor>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStackedLayout>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

using Json = nlohmann::ordered_json;
using namespace LyricReplyRules;
using namespace LyricSheetKit;

namespace {

// Minimum gap between two layouts of streamed text, roughly 60 a second.
constexpr int kFrameMs = 16;
// QRgb keeps alpha in the top byte: 0xF2 is 242/255, about 95% opaque white, and 0x99 below is
// 60%. They must go through QColor::fromRgba, since the QColor(QRgb) constructor ignores alpha.
constexpr QRgb kContentText = 0xF2FFFFFF;
constexpr QRgb kStatusText = 0x99FFFFFF;

// Needs both the flag and visible text: a reply with hasData true and content "  " counts as
// empty.
bool hasContent(const Json &reply)
{
    return _parseBool(firstPresent(reply, {"hasData"})) && !textOf(firstPresent(reply, {"content"})).trimmed().isEmpty();
}

// An absent code gives nullopt, which compares unequal to 404, so such a reply is not taken for a
// missing entry.
std::optional<qint64> codeOf(const Json &reply) { return reply.contains("code") ? _parseCode(reply.at("code")) : std::nullopt; }

// A setting reply counts when its code is absent, 0 or "0".
bool isApiSuccess(const Json &reply)
{
    if (!reply.is_object())
        return false;
    const auto it = reply.find("code");
    if (it == reply.end())
        return true;
    // Comparing as double lets 0 and 0.0 both pass. Strings are matched exactly, so "00" fails, as
    // does a code of another type such as true or null.
    if (it->is_number())
        return it->get<double>() == 0;
    return it->is_string() && it->get<std::string>() == "0";
}

// Accepts either a done flag or an event named "done", ignoring case and outer blanks, so " DONE "
// also ends the stream.
bool isFinalEvent(const Json &event)
{
    if (_parseBool(firstPresent(event, {"done"})))
        return true;
    return textOf(firstPresent(event, {"event"})).trimmed().toLower() == QLatin1String("done");
}

LyricsButton *iconButton(LyricsIcons::Icon icon, const QString &name, QWidget *parent)
{
    // The icon is captured by value because the painter runs long after this function returns. The
    // 6 px inset leaves a 24 px icon inside the 36 px click area.
    auto *button = new LyricsButton([icon](QPainter &p, LyricsButton *b) {
        LyricsIcons::paint(p, icon, QRectF(b->rect()).adjusted(6, 6, -6, -6), QColor(Qt::white));
    }, parent);
    button->setObjectName(name);
    button->setFixedSize(36, 36);
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

// Prefers the message carried by an ApiClientError and falls back to what() when that message is
// empty or the error is of another type.
QString errorText(const std::exception &error)
{
    if (const auto *api = dynamic_cast<const ApiClientError *>(&error))
        return api->message().isEmpty() ? QString::fromUtf8(api->what()) : api->message();
    return QString::fromUtf8(error.what());
}

} // namespace

MusicAiEncyclopediaScreen::MusicAiEncyclopediaScreen(const QString &title, const QString &artist, std::optional<QRgb> backgroundColor,
                                                     QWidget *parent)
    : QWidget(parent)
    , m_title(title)
    , m_artist(artist)
    , m_frameTimer(new QTimer(this))
    , m_overlay(new LyricLoadingOverlay(this))
    , m_scrollAnimation(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("music-ai-encyclopedia"));
    // The screen itself must be able to take focus, or keyPressEvent() would not receive Escape
    // and the page keys.
    setFocusPolicy(Qt::StrongFocus);
    // Single shot: the timer runs only while a streamed text is waiting, and onEvent in
    // _exploreByAi() starts it again for the next one.
    m_frameTimer->setSingleShot(true);
    m_frameTimer->setInterval(kFrameMs);
    connect(m_frameTimer, &QTimer::timeout, this, &MusicAiEncyclopediaScreen::_flushPendingEvent);

    m_background = new MusicBlurGradientBackground(this);
    m_background->setColors(backgroundColor, std::nullopt);

    m_column = new QWidget(this);
    auto *column = new QVBoxLayout(m_column);
    column->setContentsMargins(20, 16, 20, 24);
    column->setSpacing(0);
    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(0, 0, 0, 0);
    auto *back = iconButton(LyricsIcons::Icon::back, QStringLiteral("encyclopedia-back"), m_column);
    connect(back, &QAbstractButton::clicked, this, [this] {
        if (Navigator *navigator = Navigator::of(this))
            navigator->maybePop();
    });
    m_heading = new QLabel(m_column);
    m_heading->setObjectName(QStringLiteral("encyclopedia-heading"));
    m_heading->setAlignment(Qt::AlignCenter);
    m_heading->setStyleSheet(QStringLiteral("color: white; font-size: 17px; font-weight: 600;"));
    auto *settings = iconButton(LyricsIcons::Icon::settings, QStringLiteral("encyclopedia-settings"), m_column);
    connect(settings, &QAbstractButton::clicked, this, &MusicAiEncyclopediaScreen::_showSettingsSheet);
    bar->addWidget(back);
    bar->addWidget(m_heading, 1);
    bar->addWidget(settings);
    column->addLayout(bar);
    column->addSpacing(24);

    m_songTitle = new QLabel(m_column);
    m_songTitle->setObjectName(QStringLiteral("encyclopedia-title"));
    // Plain text stops QLabel from detecting markup, so a title such as "<b>x</b>" is shown
    // literally.
    m_songTitle->setTextFormat(Qt::PlainText);
    m_songTitle->setStyleSheet(QStringLiteral("color: white; font-size: 26px; font-weight: 700;"));
    // An ignored horizontal size hint keeps a long title from forcing the column wider. The label
    // clips it, and the tooltip set in retranslate() holds the full text.
    m_songTitle->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_songArtist = new QLabel(m_column);
    m_songArtist->setObjectName(QStringLiteral("encyclopedia-artist"));
    m_songArtist->setTextFormat(Qt::PlainText);
    m_songArtist->setStyleSheet(QStringLiteral("color: rgba(255,255,255,179); font-size: 15px;"));
    m_songArtist->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    column->addWidget(m_songTitle);
    column->addSpacing(6);
    column->addWidget(m_songArtist);
    column->addSpacing(20);

    auto *bodyHolder = new QWidget(m_column);
    m_body = new QStackedLayout(bodyHolder);
    auto *spinnerHolder = new QWidget(bodyHolder);
    auto *spinnerLayout = new QVBoxLayout(spinnerHolder);
    m_spinner = new GifLoadingWidget(45, QColor::fromRgba(0xFF00BCD4), 800, spinnerHolder);
    m_spinner->setObjectName(QStringLiteral("encyclopedia-loading"));
    spinnerLayout->addWidget(m_spinner, 0, Qt::AlignCenter);
    m_text = new QTextEdit(bodyHolder);
    m_text->setObjectName(QStringLiteral("encyclopedia-text"));
    m_text->setReadOnly(true);
    m_text->setAcceptRichText(false);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_text->setFrameShape(QFrame::NoFrame);
    m_text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_text->setStyleSheet(QStringLiteral("QTextEdit { background: transparent; font-size: 16px; }"
                                         "QScrollBar:vertical { background: transparent; width: 6px; }"
                                         "QScrollBar::handle:vertical { background: rgba(255,255,255,60); border-radius: 3px; }"
                                         "QScrollBar::add-line, QScrollBar::sub-line { height: 0; }"));
    m_text->viewport()->setAutoFillBackground(false);
    // The order fixes the page indexes refresh() relies on: 0 is the spinner, 1 is the text.
    m_body->addWidget(spinnerHolder);
    m_body->addWidget(m_text);
    column->addWidget(bodyHolder, 1);

    m_exploreButton = new AppButton(QString(), AppButton::Kind::primary, m_column);
    m_exploreButton->setObjectName(QStringLiteral("encyclopedia-explore"));
    m_exploreButton->setIcon(QIcon());
    // The lambda drops the checked argument of clicked and uses the defaults: no forced web
    // search, started by the user, overlay shown. The returned task is discarded; a QCoro task
    // starts at once and runs on without being awaited.
    connect(m_exploreButton, &QAbstractButton::clicked, this, [this] { _exploreByAi(); });
    column->addSpacing(12);
    column->addWidget(m_exploreButton, 0, Qt::AlignHCenter);

    m_scrollAnimation->setDuration(100);
    m_scrollAnimation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_scrollAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &v) { m_text->verticalScrollBar()->setValue(v.toInt()); });

    // Labels and button were created without text. retranslate() fills them, and refresh() then
    // sets the page and hides the explore button while m_canExplore is still false.
    retranslate();
    refresh();
    // Loading starts from the event loop, once the constructor has returned, so no request is made
    // from a half-built screen.
    QTimer::singleShot(0, this, [this] { _initializePageData(); });
}

MusicAiEncyclopediaScreen::~MusicAiEncyclopediaScreen()
{
    // A QPointer to this object is still set while the destructor body runs. Should cancel()
    // resume an exploration right here, the raised generation is what makes it return without
    // using the widgets, so it must be raised before the cancel.
    m_closing = true;
    ++m_generation;
    if (m_token)
        m_token->cancel(QString::fromUtf8(kClosedReason));
    m_token.reset();
}

// ---- Query values.

QString MusicAiEncyclopediaScreen::_cleanSongTitleForQuery(const QString &title)
{
    // The static patterns are compiled once and reused by later calls.
    static const QRegularExpression separators(QStringLiteral("[\\\\/]"));
    static const QRegularExpression extension(
        QStringLiteral("\\.(mp3|flac|wav|cue|ape|wv|m4a|aac|ogg|opus|dsf|dff|iso|dts|ac3|lrc|txt)$"),
        QRegularExpression::CaseInsensitiveOption);
    // One to three digits must be followed by a separator, so "03 - Song" loses its number while
    // "99 Problems" and "1984 - Song" stay whole.
    static const QRegularExpression trackNumber(QStringLiteral("^\\s*\\d{1,3}\\s*[-._、]+\\s*"));
    static const QRegularExpression copyNumber(QStringLiteral("\\s*\\(\\d+\\)\\s*$"));
    QString t = title.trimmed();
    // Order matters, because the extension and copy-number patterns are anchored to the end.
    // "Music/03 - Song (1).flac" becomes "03 - Song (1).flac", then "03 - Song (1)", "Song (1)"
    // and "Song". With the extension still there, "(1)" would not be found. The result can be
    // empty, for instance for a title ending in a slash.
    t = t.split(separators).constLast();
    t.remove(extension);
    t.remove(trackNumber);
    t.remove(copyNumber);
    return t.trimmed();
}

QString MusicAiEncyclopediaScreen::_rawQueryTitle() const
{
    // The placeholder for an unknown song, in the current language, counts as no title, so it is
    // never sent as a query.
    const QString t = m_title.trimmed();
    return t == S::of(this).defaultUnknownSong() ? QString() : t;
}

QString MusicAiEncyclopediaScreen::_queryTitle() const
{
    const QString raw = _rawQueryTitle();
    if (raw.isEmpty())
        return QString();
    const QString cleaned = _cleanSongTitleForQuery(raw);
    // Falls back to the raw title when cleaning leaves nothing: "12 -" is cleaned to an empty
    // string but is still searched as "12 -".
    return cleaned.isEmpty() ? raw : cleaned;
}

QStringList MusicAiEncyclopediaScreen::_queryTitleCandidates() const
{
    const QString raw = _rawQueryTitle();
    QStringList out;
    if (raw.isEmpty())
        return out;
    // The cleaned title is tried first, the raw one second, since cleaning can cut too much:
    // "AC/DC" yields "DC", then "AC/DC". When both are equal the list holds one entry, which
    // avoids asking twice.
    for (const QString &candidate : {_cleanSongTitleForQuery(raw), raw}) {
        const QString t = candidate.trimmed();
        if (!t.isEmpty() && !out.contains(t))
            out.append(t);
    }
    return out;
}

QString MusicAiEncyclopediaScreen::_queryArtist() const
{
    const QString t = m_artist.trimmed();
    // An empty result means the artist is unknown; the query then goes out with the title alone.
    if (t.isEmpty() || t == S::of(this).unknownSinger())
        return QString();
    static const QStringList excluded{QStringLiteral("null"), QStringLiteral("unknown"), QStringLiteral("unknown singer"),
                                      QStringLiteral("unknown artist"), QStringLiteral("未知"), QStringLiteral("未知歌手"),
                                      QStringLiteral("未知艺术家")};
    // The list is in lower case, so the artist is lowered for the comparison only: "Unknown
    // Artist" is dropped, while "Adele" is returned with its own capitals.
    return excluded.contains(t.toLower()) ? QString() : t;
}

// ---- Entry.

QCoro::Task<> MusicAiEncyclopediaScreen::_initializePageData()
{
    QPointer<MusicAiEncyclopediaScreen> self(this);
    // Must finish before the entry is loaded, because _applyGetEncyclopediaResponse() reads
    // m_autoParseOn to choose between exploring at once and offering the button.
    co_await _loadAutoParseSettings();
    if (!self)
        co_return;
    co_await _loadEncyclopediaOnEnter();
    if (!self)
        co_return;
    // Set before the signal, so a listener sees isInitialized() true. An automatic exploration
    // that ran to its end has already emitted settled once, with the flag still false.
    m_initialized = true;
    Q_EMIT settled();
}

QCoro::Task<> MusicAiEncyclopediaScreen::_loadAutoParseSettings()
{
    QPointer<MusicAiEncyclopediaScreen> self(this);
    try {
        const std::optional<Json> reply = co_await DeviceScope::of(this).encyclopedia().getAiEncyclopediaSettings();
        // A missing or unsuccessful reply leaves m_autoParseOn as it was, which is off on a fresh
        // screen. The user is not told; loading the entry goes on regardless.
        if (!self || !reply || !isApiSuccess(*reply))
            co_return;
        m_autoParseOn = _parseBool(firstPresent(*reply, {"autoParseEnabled", "auto_parse_enabled"}));
    } catch (const std::exception &error) {
        LogUtils::d(QStringLiteral("加载AI百科自动解析设置失败: ") + QString::fromUtf8(error.what()));
    }
}

QCoro::Task<> MusicAiEncyclopediaScreen::_loadEncyclopediaOnEnter()
{
    QPointer<MusicAiEncyclopediaScreen> self(this);
    const QStringList candidates = _queryTitleCandidates();
    const S &s = S::of(this);
    // With no usable title nothing is requested, and the explore button stays hidden, since
    // _exploreByAi() would refuse as well.
    if (candidates.isEmpty()) {
        m_status = s.aiEncyclopediaSongTitleEmptyNoContent();
        m_canExplore = false;
        refresh();
        co_return;
    }
    m_loading = true;
    m_status = s.aiEncyclopediaLoadingContent();
    m_canExplore = false;
    refresh();
    const QString artist = _queryArtist();
    try {
        std::optional<Json> reply;
        for (const QString &candidate : candidates) {
            reply = co_await DeviceScope::of(this).encyclopedia().getEncyclopedia(artist, candidate);
            if (!self)
                co_return;
            // Only a 404 without content moves on to the next title. Content, another code, no
            // code or no reply at all ends the search. If each title gives 404, the last such
            // reply is the one applied below.
            if (!reply || (reply->is_object() && hasContent(*reply)) || codeOf(*reply) != 404)
                break;
        }
        bool explore = false;
        _applyGetEncyclopediaResponse(reply, &explore);
        if (explore) {
            // No forced web search, no snack bar for failures, no overlay: m_loading is still
            // true, so the page's own spinner covers the wait until the first streamed text clears
            // it.
            co_await _exploreByAi(false, true, false);
            if (!self)
                co_return;
        }
    } catch (const std::exception &error) {
        if (!self)
            co_return;
        // The strings are looked up again rather than through s, because the language may have
        // changed during the wait.
        m_status = S::of(this).aiEncyclopediaLoadFailedWithError(errorText(error));
        m_canExplore = false;
    }
    if (!self)
        co_return;
    m_loading = false;
    refresh();
}

// Turns the reply for the cached entry into screen state. It reports through startExploring
// instead of exploring itself, so the caller can await the run and keep the spinner going. Content
// is tested before the code, so a reply with text is shown even if it also carries 404.
void MusicAiEncyclopediaScreen::_applyGetEncyclopediaResponse(const std::optional<Json> &reply, bool *startExploring)
{
    const S &s = S::of(this);
    *startExploring = false;
    if (!reply || !reply->is_object()) {
        m_status = s.aiEncyclopediaLoadFailedRetry();
        m_canExplore = false;
    } else if (hasContent(*reply)) {
        m_content = textOf(firstPresent(*reply, {"content"})).trimmed();
        m_status.clear();
        m_canExplore = false;
    } else if (codeOf(*reply) == 404 && m_autoParseOn) {
        m_status = s.aiEncyclopediaNoCacheAutoExploring();
        m_canExplore = false;
        *startExploring = true;
    } else if (codeOf(*reply) == 404) {
        // Without automatic exploration a 404 is the one outcome here that offers the button;
        // other failures show a message only.
        m_status = s.aiEncyclopediaNoCacheClickExplore();
        m_canExplore = true;
    } else {
        const QString message = messageOf(reply);
        m_status = message.isEmpty() ? s.aiEncyclopediaNoContent() : message;
        m_canExplore = false;
    }
    refresh();
}

// ---- Exploration.

QCoro::Task<> MusicAiEncyclopediaScreen::_exploreByAi(bool forceWebSearch, bool fromAutoTrigger, bool useGlobalLoading)
{
    // The coroutine can outlive the screen, so this pointer is tested after the stream ends and on
    // each event.
    QPointer<MusicAiEncyclopediaScreen> self(this);
    const QString title = _queryTitle();
    if (title.isEmpty()) {
        if (!fromAutoTrigger)
            _showSnackBar(S::of(this).aiEncyclopediaSongTitleEmptyCannotExplore());
        co_return;
    }
    // At most one exploration is current: starting another cancels the one before it.
    if (m_token)
        m_token->cancel(QString::fromUtf8(kReplacedReason));
    // The local copy shares its state with m_token, which lets the end of the run check that
    // m_token is still its own.
    const CancelToken token;
    m_token = token;
    // Marks this run. If run 1 is streaming when run 2 starts, m_generation becomes 2; run 1's
    // events are then refused, and when its wait ends it returns without changing anything.
    const int generation = ++m_generation;
    // A replaced run returns before it reaches its own hide(). A run without the overlay therefore
    // has to take down one that its predecessor left up.
    if (useGlobalLoading)
        m_overlay->show();
    else if (m_overlay->isShown())
        m_overlay->hide();

    // The stream's state, shared with its listener.
    struct Run {
        std::optional<Json> last;
        bool growing = false;
        bool sawText = false;
    };
    // Shared ownership keeps this state alive for the listener as well as for the coroutine, which
    // reads the last event afterwards.
    auto run = std::make_shared<Run>();
    const auto onEvent = [self, generation, run, useGlobalLoading](const Json &event) -> bool {
        // Answers false once the screen is gone or a newer run has taken over.
        if (!self || self->m_generation != generation)
            return false;
        // Stored before the test for text, so a last event that carries just a message or a code
        // still reaches _applySearchEncyclopediaResponse().
        run->last = event;
        const QString text = textOf(firstPresent(event, {"content"})).trimmed();
        if (text.isEmpty())
            return true;
        // Stays true once set, so the final event of a stream still scrolls to the end. A text
        // that arrives whole in a single final event leaves it false, and the reader stays at the
        // top.
        if (!isFinalEvent(event))
            run->growing = true;
        // The overlay goes away at the first visible text, not at the end of the stream, so the
        // text can be read while it grows.
        if (!run->sawText) {
            run->sawText = true;
            if (useGlobalLoading)
                self->m_overlay->hide();
        }
        self->m_loading = false;
        self->m_content = text;
        self->m_status.clear();
        self->m_canExplore = false;
        // A newer event within one frame replaces this one.
        self->m_pending = PendingText{generation, text, run->growing};
        // A running timer is not restarted. Events at 0, 5 and 10 ms share one layout at about 16
        // ms, showing the third text; restarting would put the layout off for as long as events
        // kept coming quickly.
        if (!self->m_frameTimer->isActive())
            self->m_frameTimer->start();
        return true;
    };
    std::optional<QString> failure;
    bool cancelled = false;
    try {
        co_await DeviceScope::of(this).encyclopedia().streamEncyclopediaByAi(_queryArtist(), token, forceWebSearch, title, onEvent);
    } catch (const ApiClientError &error) {
        // Cancelling is not a failure: it brings no message, and the state stays as the last event
        // left it.
        if (error.kind() == ApiClientError::Kind::cancelled)
            cancelled = true;
        else
            failure = errorText(error);
    } catch (const std::exception &error) {
        failure = errorText(error);
    }
    // A replaced run stops here without emitting settled. Overlay, token and state now belong to
    // the newer run.
    if (!self || m_generation != generation)
        co_return;
    // Drains the last streamed text without waiting for the timer. While m_pending is set,
    // refresh() holds back new text, so this must come before the final response is applied.
    _flushPendingEvent();
    if (!cancelled && !failure) {
        _applySearchEncyclopediaResponse(run->last);
    } else if (failure) {
        // Text that has already streamed in stays visible, as refresh() prefers content to status.
        // The button comes back so the user can try again.
        m_status = S::of(this).aiEncyclopediaExploreFailedWithError(*failure);
        m_canExplore = true;
        if (!fromAutoTrigger)
            _showSnackBar(S::of(this).aiEncyclopediaExploreFailedRetry());
    }
    if (useGlobalLoading)
        m_overlay->hide();
    // Cleared before settled is emitted, so listeners find hasRunningExploration() false.
    if (m_token && m_token->state() == token.state())
        m_token.reset();
    refresh();
    Q_EMIT settled();
}

// Applies the last event of a completed stream; nullopt means the stream ended without any event.
// Unlike the cached lookup, each outcome without content offers the button again. Text streamed
// earlier is kept, so a closing event without content sets the status but does not blank the page.
void MusicAiEncyclopediaScreen::_applySearchEncyclopediaResponse(const std::optional<Json> &event)
{
    const S &s = S::of(this);
    if (!event) {
        m_status = s.aiEncyclopediaExploreFailedRetry();
        m_canExplore = true;
    } else if (hasContent(*event)) {
        m_content = textOf(firstPresent(*event, {"content"})).trimmed();
        m_status.clear();
        m_canExplore = false;
    } else {
        const QString message = messageOf(event);
        m_status = message.isEmpty() ? s.aiEncyclopediaExploreNoContent() : message;
        m_canExplore = true;
    }
    refresh();
}

void MusicAiEncyclopediaScreen::_flushPendingEvent()
{
    // This also runs directly from _exploreByAi(), when the timer may still be active; stopping it
    // avoids a second, pointless call.
    m_frameTimer->stop();
    if (!m_pending)
        return;
    const PendingText pending = *m_pending;
    // Must be cleared before refresh(), which lays out no text while m_pending is set.
    m_pending.reset();
    // The exploration may have been replaced between the event and this frame.
    if (pending.generation != m_generation)
        return;
    refresh();
    // Scrolling waits for another turn of the event loop, so the scroll bar's range can take in
    // the new text first.
    if (pending.growing)
        QTimer::singleShot(0, this, [this, generation = pending.generation] { _scrollAiContentToBottom(generation); });
}

void MusicAiEncyclopediaScreen::_scrollAiContentToBottom(int generation)
{
    // Checked again because a newer run may have started since the scroll was queued.
    if (m_closing || generation != m_generation || !m_text->isVisible())
        return;
    QScrollBar *bar = m_text->verticalScrollBar();
    if (bar->maximum() <= bar->value())
        return;
    ++m_scrollsToEnd;
    // Restarts from the present position. If the bar has reached 240 on its way to 260 and the
    // maximum grows to 300, the next animation runs from 240 to 300 without a jump.
    m_scrollAnimation->stop();
    m_scrollAnimation->setStartValue(bar->value());
    m_scrollAnimation->setEndValue(bar->maximum());
    m_scrollAnimation->start();
}

// ---- Settings.

void MusicAiEncyclopediaScreen::_triggerForceWebSearch()
{
    // Tested here as well as in _exploreByAi(), so that this path shows its own message for a
    // missing song.
    if (_queryTitle().isEmpty()) {
        _showSnackBar(S::of(this).aiEncyclopediaNoSong());
        return;
    }
    _exploreByAi(true);
}

QCoro::Task<> MusicAiEncyclopediaScreen::_toggleAutoParse()
{
    // One save at a time: a second toggle during the request is ignored, so old remains the right
    // value to return to.
    if (m_autoParseSaving)
        co_return;
    QPointer<MusicAiEncyclopediaScreen> self(this);
    const bool old = m_autoParseOn;
    const bool wanted = !old;
    // The new value shows at once and is put back if saving fails. From off, a toggle sets true; a
    // reply with code 500 sets false again and brings the snack bar.
    m_autoParseOn = wanted;
    m_autoParseSaving = true;
    refresh();
    // Stays false for a missing reply, an error code or an exception, so the three share the
    // rollback below.
    bool ok = false;
    try {
        const std::optional<Json> reply = co_await DeviceScope::of(this).encyclopedia().updateAiEncyclopediaSettings(wanted);
        if (!self)
            co_return;
        if (reply && isApiSuccess(*reply)) {
            ok = true;
            // The value the reply reports wins over the requested one, under either spelling of
            // the key; without one, the requested value stands.
            if (reply->contains("autoParseEnabled"))
                m_autoParseOn = _parseBool(reply->at("autoParseEnabled"));
            else if (reply->contains("auto_parse_enabled"))
                m_autoParseOn = _parseBool(reply->at("auto_parse_enabled"));
            else
                m_autoParseOn = wanted;
        }
    } catch (const std::exception &) {
    }
    if (!self)
        co_return;
    if (!ok) {
        m_autoParseOn = old;
        _showSnackBar(S::of(this).aiEncyclopediaAutoParseUpdateFailedRetry());
    }
    // Cleared before settled is emitted, so a listener can start another change straight away.
    m_autoParseSaving = false;
    refresh();
    Q_EMIT settled();
}

void MusicAiEncyclopediaScreen::_showSettingsSheet()
{
    QPointer<MusicAiEncyclopediaScreen> self(this);
    // The builder and its handlers hold the screen through a QPointer, since they may run after it
    // has gone.
    showAppBottomSheet(this, [self]() -> QWidget * {
        auto *sheet = new QWidget;
        sheet->setObjectName(QStringLiteral("encyclopedia-settings-sheet"));
        // Published before ThemePalette::of(sheet) is read, so that the labels below take their
        // colours from the sheet's dark theme.
        publishDarkSheetTheme(sheet);
        const ThemePalette theme = ThemePalette::of(sheet);
        const S &s = S::of(sheet);
        auto *column = new QVBoxLayout(sheet);
        column->setContentsMargins(20, 0, 20, 20);
        column->setSpacing(12);
        column->addWidget(headerRow(sheet, s.aiEncyclopediaSettings(), false));

        auto card = [sheet] {
            auto *c = new QWidget(sheet);
            c->setObjectName(QStringLiteral("encyclopedia-settings-card"));
            c->setAttribute(Qt::WA_StyledBackground);
            // The id selector limits the background to the card itself; a bare rule would also
            // apply to the labels and the switch inside it.
            c->setStyleSheet(QStringLiteral("#encyclopedia-settings-card { background: rgba(255,255,255,20); border-radius: 14px; }"));
            return c;
        };
        auto *autoCard = card();
        auto *autoRow = new QHBoxLayout(autoCard);
        autoRow->setContentsMargins(16, 14, 16, 14);
        auto *autoLabel = textLabel(autoCard, s.aiEncyclopediaAutoParse(), 15, false, theme.primaryText);
        autoLabel->setWordWrap(true);
        autoRow->addWidget(autoLabel, 1);
        auto *pill = new LyricPillSwitch(self && self->m_autoParseOn, autoCard);
        pill->setObjectName(QStringLiteral("encyclopedia-auto-parse"));
        pill->setAccessibleName(s.aiEncyclopediaAutoParse());
        autoRow->addWidget(pill, 0, Qt::AlignVCenter);
        column->addWidget(autoCard);
        if (self) {
            // Picks up a saved, corrected or rolled-back value. settled also fires for loads and
            // explorations, where this merely sets the current value again. With pill as the
            // context, the connection ends when the switch is destroyed.
            QObject::connect(self, &MusicAiEncyclopediaScreen::settled, pill, [self, pill] { pill->setValue(self->m_autoParseOn); });
        }
        QObject::connect(pill, &LyricPillSwitch::toggleRequested, pill, [self, pill](bool) {
            if (!self || self->m_autoParseSaving)
                return;
            // The task runs up to its first wait before returning, so m_autoParseOn already holds
            // the new value when the switch reads it on the next line.
            self->_toggleAutoParse();
            pill->setValue(self->m_autoParseOn);
        });

        auto *deepCard = card();
        auto *deep = new QVBoxLayout(deepCard);
        deep->setContentsMargins(16, 14, 16, 16);
        deep->setSpacing(8);
        auto *deepHead = new QHBoxLayout;
        auto *globe = new LyricsButton([](QPainter &p, LyricsButton *b) {
            LyricsIcons::paint(p, LyricsIcons::Icon::globe, QRectF(b->rect()), QColor::fromRgba(0xFF52C8FF));
        }, deepCard);
        globe->setFixedSize(20, 20);
        // The globe reuses the button class just to paint an icon, so it takes neither clicks nor
        // focus.
        globe->setAttribute(Qt::WA_TransparentForMouseEvents);
        globe->setFocusPolicy(Qt::NoFocus);
        deepHead->addWidget(globe);
        auto *deepTitle = textLabel(deepCard, s.aiEncyclopediaForceWebSearch(), 15, true, theme.primaryText);
        deepHead->addWidget(deepTitle, 1);
        auto *info = new LyricsButton([](QPainter &p, LyricsButton *b) {
            LyricsIcons::paint(p, LyricsIcons::Icon::explanation, QRectF(b->rect()), ThemePalette::of(b).secondaryText);
        }, deepCard);
        info->setObjectName(QStringLiteral("encyclopedia-force-web-info"));
        info->setFixedSize(20, 20);
        info->setToolTip(s.aiEncyclopediaForceWebSearch());
        QObject::connect(info, &QAbstractButton::clicked, sheet, [self] {
            if (self)
                self->_showForceWebSearchInfoDialog();
        });
        deepHead->addWidget(info);
        deep->addLayout(deepHead);
        auto *summary = textLabel(deepCard, s.aiEncyclopediaForceWebSearchSummary(), 13, false, theme.secondaryText);
        summary->setWordWrap(true);
        deep->addWidget(summary);
        auto *action = new AppButton(s.aiEncyclopediaForceWebSearchAction(), AppButton::Kind::primary, deepCard);
        action->setObjectName(QStringLiteral("encyclopedia-force-web-search"));
        deep->addWidget(action);
        QObject::connect(action, &QAbstractButton::clicked, sheet, [self, sheet] {
            // The sheet is closed first, and the search starts on a later turn of the event loop,
            // after this click handler has returned. Its overlay or snack bar then does not appear
            // from within the closing sheet.
            closeRouteOf(sheet);
            if (self)
                QTimer::singleShot(0, self.data(), [self] {
                    if (self)
                        self->_triggerForceWebSearch();
                });
        });
        column->addWidget(deepCard);
        return sheet;
    });
}

void MusicAiEncyclopediaScreen::_showForceWebSearchInfoDialog()
{
    AppDialogSpec spec;
    spec.title = S::of(this).aiEncyclopediaForceWebSearch();
    spec.message = S::of(this).aiEncyclopediaForceWebSearchReason();
    spec.actions = {AppDialogAction{S::of(this).lyricsGotIt(), true, AppDialogAction::Kind::primary}};
    spec.settings = RouteSettings{QStringLiteral("/encyclopedia_force_web_info"), {}};
    showAppDialog(this, spec);
}

// ---- View.

void MusicAiEncyclopediaScreen::_showSnackBar(const QString &text) { SnackBar::show(this, localizeHardcodedUiText(text)); }

// Refreshes the fixed texts. Placeholders for a blank title or artist go to the labels only;
// m_title and m_artist keep their values, so queries do not depend on what is displayed here.
void MusicAiEncyclopediaScreen::retranslate()
{
    const S &s = S::of(this);
    m_heading->setText(s.aiEncyclopediaTitle());
    const QString title = m_title.trimmed().isEmpty() ? s.defaultUnknownSong() : m_title;
    const QString artist = m_artist.trimmed().isEmpty() ? s.unknownSinger() : m_artist;
    m_songTitle->setText(title);
    m_songTitle->setToolTip(title);
    m_songArtist->setText(artist);
    m_exploreButton->setText(s.aiEncyclopediaExploreNow());
}

// Brings the widgets in line with the state fields and may be called at any time after
// construction. Content takes precedence over status.
void MusicAiEncyclopediaScreen::refresh()
{
    m_body->setCurrentIndex(m_loading ? 0 : 1);
    // A streamed text waiting for its frame is drawn then, not now.
    const bool showContent = !m_content.isEmpty();
    const QString text = showContent ? m_content : localizeHardcodedUiText(m_status);
    // The prefix records which kind of text is shown. The same words as status and as content give
    // "sHello" and "cHello", so a change of kind alone still updates the colour.
    const QString shown = (showContent ? QStringLiteral("c") : QStringLiteral("s")) + text;
    // Skipping an unchanged text saves a layout and keeps the reader's selection, which
    // setPlainText() would drop.
    if (!m_pending && shown != m_shownText) {
        m_shownText = shown;
        ++m_textLayouts;
        m_text->setPlainText(text);
        // setPlainText() rebuilds the document, so the 155% line height has to be merged into its
        // blocks after each new text.
        QTextCursor cursor(m_text->document());
        cursor.select(QTextCursor::Document);
        QTextBlockFormat block;
        block.setLineHeight(155, QTextBlockFormat::ProportionalHeight);
        cursor.mergeBlockFormat(block);
        // The style sheet of the text view names no text colour, which leaves the choice between
        // content and status colour to the palette.
        QPalette p = m_text->palette();
        p.setColor(QPalette::Text, QColor::fromRgba(showContent ? kContentText : kStatusText));
        m_text->setPalette(p);
    }
    m_exploreButton->setVisible(m_canExplore);
}

void MusicAiEncyclopediaScreen::relayout()
{
    m_background->setGeometry(rect());
    // The player pages' column: the design ratio at the window's height, 402 to 600 wide.
    const int width = std::min(this->width(), std::clamp(int(height() * 402.0 / 874.0), 402, 600));
    // Centres the column. A 1200 x 1000 window gives 1000 * 402 / 874 = 459, placed at x = 370; at
    // height 800 the ratio gives 367, raised to 402. A window narrower than that gets a column of
    // its own full width.
    m_column->setGeometry((this->width() - width) / 2, 0, width, height());
}

void MusicAiEncyclopediaScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void MusicAiEncyclopediaScreen::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
        // The shown key begins with a letter and so never equals an empty string. Clearing it
        // makes refresh() lay the text out again even if the words are the same.
        m_shownText.clear();
        refresh();
    }
}

void MusicAiEncyclopediaScreen::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Back:
        if (Navigator *navigator = Navigator::of(this))
            navigator->maybePop();
        return;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
        QScrollBar *bar = m_text->verticalScrollBar();
        // The scroll bar clamps the value to its range: Page Up from 50 with a page step of 300
        // asks for -250 and lands on 0.
        bar->setValue(bar->value() + (event->key() == Qt::Key_PageDown ? 1 : -1) * bar->pageStep());
        return;
    }
    default:
        // Other keys go to the base class, which lets them travel on to the parent widget.
        QWidget::keyPressEvent(event);
    }
}
