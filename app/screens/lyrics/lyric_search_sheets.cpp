/*
 * Builds the sheets of the manual lyric search and runs their requests. The search sheet takes a
 * song and an artist, asks the lyrics client for candidates and answers through the callbacks in
 * its Inputs. The result sheet hands back the clicked candidate, while the not-found sheet offers
 * a way back or an AI search. The requests are coroutines that can outlive their widget, so each
 * keeps a QPointer to it and checks that after a co_await before touching members. m_busy keeps a
 * second search from starting while one runs under the loading overlay.
 */
#include "screens/lyrics/lyric_search_sheets.h"
#include "data/services/lyrics_client.h"
#include "kit/navigation/device_scope.h"
#include "screens/lyrics/ai_search_button.h"
#include "screens/lyrics/lyric_candidate_card.h"

#include "core/localization/hardcoded_ui_text.h"
#include "generated/l10n/app_localizations.h"
#include "kit/navigation/app_scope.h"
#include "kit/theme/pixel_font.h"
#include "screens/lyrics/lyric_loading_overlay.h"
#include "screens/lyrics/lyrics_button.h"
#include "screens/lyrics/lyrics_icons.h"
#include "kit/theme/theme_palette.h"
#include "kit/widgets/common/focus_frame.h"
#include "kit/widgets/common/toast_utils.h"
#include "providers/theme_provider.h"
#include "kit/theme/text_colour.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

using Json = nlohmann::ordered_json;
using namespace LyricReplyRules;
using namespace LyricSheetKit;

namespace {

constexpr int kHandleArea = 28;
constexpr QRgb kMutedTag = 0xFF8E8E93;

QString fieldStyle()
{
    return QStringLiteral("QLineEdit { background: rgba(255,255,255,20); color: white; border: 1px solid rgba(255,255,255,30);"
                          " border-radius: 10px; padding: 8px 10px; font-size: 15px; selection-background-color: #2E9DD1; }"
                          "QLineEdit:focus { border: 1px solid #52C8FF; }");
}

// Appends a caption and its field to the column and returns the field. The gaps are added by hand
// because the calling sheet sets the column's own spacing to 0.
QLineEdit *inputRow(QWidget *sheet, QVBoxLayout *column, const QString &label, const QString &hint, const QString &text,
                    const QString &name)
{
    const ThemePalette theme = ThemePalette::of(sheet);
    column->addWidget(textLabel(sheet, label, 13, false, theme.secondaryText));
    column->addSpacing(6);
    auto *field = new QLineEdit(text, sheet);
    field->setObjectName(name);
    field->setPlaceholderText(hint);
    field->setClearButtonEnabled(true);
    field->setStyleSheet(fieldStyle());
    column->addWidget(field);
    column->addSpacing(14);
    return field;
}

// The sheet heights count the 28 px handle area, which is not part of the content, so it is taken
// off here: 510 becomes 482 and 189 becomes 161. A height below 28 gives 0, not a negative size.
void fixSheetHeight(QWidget *sheet, int height) { sheet->setFixedHeight(std::max(0, height - kHandleArea)); }

} // namespace

namespace LyricSheetKit {

QLabel *textLabel(QWidget *parent, const QString &text, int px, bool bold, const QColor &color, const QString &name)
{
    auto *label = new QLabel(text, parent);
    // The text can come from the user or from a service. Plain text shows markup such as <b>
    // literally, where QLabel's automatic format could render it.
    label->setTextFormat(Qt::PlainText);
    if (!name.isEmpty())
        label->setObjectName(name);
    setPixelFont(label, px, bold ? QFont::Bold : QFont::Normal);
    setTextColour(label, color);
    return label;
}

void paintClose(QPainter &p, LyricsButton *b)
{
    // Five pixels off each side leave a 20 by 20 icon in the 30 by 30 button.
    LyricsIcons::paint(p, LyricsIcons::Icon::close, QRectF(b->rect()).adjusted(5, 5, -5, -5), ThemePalette::of(b).secondaryText);
}

LyricsButton *closeButton(QWidget *parent, QWidget *sheet)
{
    auto *button = new LyricsButton(&paintClose, parent);
    button->setObjectName(QStringLiteral("lyrics-sheet-close"));
    button->setFixedSize(30, 30);
    button->setFocusPolicy(Qt::TabFocus);
    button->setToolTip(QObject::tr("Close"));
    // The sheet is the connection's context, so the handler cannot run after the sheet is gone.
    // The route is looked up from the sheet at click time, which lets the button be built before
    // the sheet is in a route.
    QObject::connect(button, &QAbstractButton::clicked, sheet, [sheet] { closeRouteOf(sheet); });
    return button;
}

// A header row: the title on one line and the close button.
QWidget *headerRow(QWidget *sheet, const QString &title, bool centred)
{
    const ThemePalette theme = ThemePalette::of(sheet);
    auto *header = new QWidget(sheet);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    auto *label = textLabel(header, title, 18, true, theme.primaryText, QStringLiteral("lyrics-sheet-title"));
    label->setToolTip(title);
    label->setMinimumWidth(0);
    // With the width ignored, a long title cannot force the sheet wider; it is cut off instead,
    // and the tooltip above keeps the full text within reach.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    if (centred) {
        // This gap balances the 30 px close button at the other end, so the centred title sits in
        // the middle of the sheet and not to the left of it.
        row->addSpacing(30);
        label->setAlignment(Qt::AlignCenter);
    }
    row->addWidget(label, 1);
    row->addWidget(closeButton(header, sheet));
    return header;
}

} // namespace LyricSheetKit

// Call this before reading ThemePalette or building children: the sheets copy colours into their
// labels while they are built, so a provider published later would not reach those copies.
void publishDarkSheetTheme(QWidget *content) { AppScope::publish(content, new ThemeProvider(content)); }

namespace LyricCandidateTexts {

QString _resolveCandidateDescription(const S &s, const LyricCandidate &c)
{
    if (!c.description.isEmpty())
        return c.description;
    if (c.isAiGenerated)
        return s.lyricsDescAiGenerated();
    // The candidate's id is the service's key for it, not words for the user.
    return s.lyricsDescCandidateFallback();
}

// The service's own label wins over the type: a candidate with type "synced" and label "Live"
// shows "Live". Only an empty label falls through to the type, and an unknown type gets the
// general candidate tag.
QString _resolveCandidateTag(const S &s, const LyricCandidate &c)
{
    if (!c.sourceLabel.isEmpty())
        return c.sourceLabel;
    if (c.lyricType == QLatin1String("synced"))
        return s.lyricsTagSynced();
    if (c.lyricType == QLatin1String("static"))
        return s.lyricsTagStatic();
    if (c.lyricType == QLatin1String("ai"))
        return QStringLiteral("AI");
    return s.lyricsTagCandidate();
}

// Compares the raw label, not the localized tag on the card, so the muting does not change with
// the app language. A candidate without a label is not muted, even when its type is "static".
bool _isMutedTag(const LyricCandidate &c) { return c.sourceLabel.trimmed() == QStringLiteral("静态"); }

} // namespace LyricCandidateTexts

// ---- Search sheet.

NetworkLyricSearchSheet::NetworkLyricSearchSheet(Inputs inputs, QWidget *parent)
    : QWidget(parent)
    , m_inputs(std::move(inputs))
    , m_overlay(new LyricLoadingOverlay(this))
{
    setObjectName(QStringLiteral("lyric-search-sheet"));
    publishDarkSheetTheme(this);
    const S &s = S::of(this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 0, 20, 20);
    column->setSpacing(0);
    column->addWidget(headerRow(this, s.lyricsSearchNetworkTitle(), false));
    column->addSpacing(14);
    _songController = inputRow(this, column, s.lyricsInputSongLabel(), s.lyricsInputSongHint(), m_inputs.title,
                               QStringLiteral("lyric-search-song"));
    _artistController = inputRow(this, column, s.lyricsInputArtistLabel(), s.lyricsInputArtistHint(), m_inputs.artist,
                                 QStringLiteral("lyric-search-artist"));
    // The restore button and the sync box each take a line: long translations fit.
    auto *options = new QVBoxLayout;
    options->setContentsMargins(0, 0, 0, 0);
    options->setSpacing(6);
    auto *restore = new AppButton(s.lyricsRestoreOriginalInfo(), AppButton::Kind::text, this);
    restore->setObjectName(QStringLiteral("lyric-search-restore"));
    options->addWidget(restore, 0, Qt::AlignLeft);
    m_syncBox = new QCheckBox(s.lyricsSyncSongInfo(), this);
    m_syncBox->setObjectName(QStringLiteral("lyric-search-sync"));
    m_syncBox->setStyleSheet(QStringLiteral("QCheckBox { color: rgba(255,255,255,200); font-size: 14px; }"));
    // Stays hidden until a seed reply says that the player can sync the song info;
    // applySeedSupport() shows it.
    m_syncBox->setVisible(false);
    options->addWidget(m_syncBox, 0, Qt::AlignLeft);
    column->addLayout(options);
    column->addSpacing(14);
    auto *search = new AppButton(s.lyricsSearchButton(), AppButton::Kind::primary, this);
    search->setObjectName(QStringLiteral("lyric-search-button"));
    column->addWidget(search);

    // m_syncSongInfo follows the box through this signal, so unchecking the box in code also
    // resets the flag.
    connect(m_syncBox, &QCheckBox::toggled, this, [this](bool on) { m_syncSongInfo = on; });
    connect(restore, &QAbstractButton::clicked, this, [this] { _doRestoreSeed(); });
    connect(search, &QAbstractButton::clicked, this, [this] { _doSearch(); });
    connect(_songController, &QLineEdit::returnPressed, this, [this] { _doSearch(); });
    connect(_artistController, &QLineEdit::returnPressed, this, [this] { _doSearch(); });
    setTabOrder(_songController, _artistController);
    _songController->setFocus(Qt::OtherFocusReason);
    // Comes last because a QCoro task starts running at once, and its continuation touches the
    // sync box created above.
    _loadSeed();
}

// Asks the player for its seed and stores it without touching the text fields. Returns false when
// the sheet is gone or the reply is not an object, and then the earlier seed and sync support stay
// as they were. A reply object without a title or artist still counts as success, with nullopt for
// what is absent.
QCoro::Task<bool> NetworkLyricSearchSheet::fetchSeed()
{
    QPointer<NetworkLyricSearchSheet> self(this);
    const std::optional<Json> reply = co_await DeviceScope::of(this).lyrics().getManualLyricSearchSeed(
        m_inputs.artist, m_inputs.musicPath, m_inputs.title, m_inputs.trackId);
    if (!self || !reply || !reply->is_object())
        co_return false;
    const Json title = firstPresent(*reply, {"title"});
    m_seedTitle = title.is_null() ? std::nullopt : std::optional<QString>(textOf(title));
    const Json artist = firstPresent(*reply, {"artist"});
    m_seedArtist = artist.is_null() ? std::nullopt : std::optional<QString>(_normalizeArtistForSearchInput(textOf(artist)));
    // The order of the checks matters: at() throws on an absent key and get<bool>() on another
    // type. Only a JSON true turns the support on; the string "true" or the number 1 does not.
    m_supportsSyncSongInfo = reply->contains("supportsSyncSongInfo") && reply->at("supportsSyncSongInfo").is_boolean()
        && reply->at("supportsSyncSongInfo").get<bool>();
    applySeedSupport();
    co_return true;
}

void NetworkLyricSearchSheet::applySeedSupport()
{
    m_syncBox->setVisible(m_supportsSyncSongInfo);
    // A hidden box must not leave sync switched on where the user can't see it. Unchecking it also
    // clears m_syncSongInfo through the toggled signal.
    if (!m_supportsSyncSongInfo)
        m_syncBox->setChecked(false);
}

// Runs once when the sheet opens and leaves the text fields alone, so a slow reply can't overwrite
// what the user has typed meanwhile. seedSettled goes out after a failed fetch too, as long as the
// sheet exists.
QCoro::Task<> NetworkLyricSearchSheet::_loadSeed()
{
    QPointer<NetworkLyricSearchSheet> self(this);
    co_await fetchSeed();
    if (self)
        Q_EMIT self->seedSettled();
}

// Fetches the seed anew instead of using the one loaded at opening. If that fails, the fields and
// the sync box keep their content, but seedSettled is still emitted.
QCoro::Task<> NetworkLyricSearchSheet::_doRestoreSeed()
{
    QPointer<NetworkLyricSearchSheet> self(this);
    const bool seeded = co_await fetchSeed();
    if (!self)
        co_return;
    if (seeded) {
        m_syncBox->setChecked(false);
        m_syncSongInfo = false;
        // The fallbacks differ: without a seed title the title given at opening returns, while
        // without a seed artist the field is emptied. A seed with neither, on a sheet opened with
        // "A" and "B", leaves "A" and an empty artist.
        _songController->setText(m_seedTitle.value_or(m_inputs.title));
        _artistController->setText(m_seedArtist.value_or(QString()));
    }
    Q_EMIT seedSettled();
}

// Checks the input, reads the AI setting, asks for candidates and then picks one outcome: results,
// not found, or a message. The overlay and m_busy are released on every path where the sheet still
// exists.
QCoro::Task<> NetworkLyricSearchSheet::_doSearch()
{
    // Enter in either field and the button all lead here, so a repeated press during a search is
    // dropped.
    if (m_busy)
        co_return;
    QPointer<NetworkLyricSearchSheet> self(this);
    const QString title = _songController->text().trimmed();
    const QString artist = _normalizeArtistForSearchInput(_artistController->text());
    // One of the two is enough to search; only when both are empty is the user asked for input.
    if (title.isEmpty() && artist.isEmpty()) {
        if (m_inputs.showSnackBar)
            m_inputs.showSnackBar(S::of(this).lyricsPleaseInputSongOrArtist());
        co_return;
    }
    m_busy = true;
    m_overlay->show();
    // Taken before the first co_await, so the callbacks get the choice made when this search
    // began, even if the box changes while it runs.
    const bool sync = m_syncSongInfo;
    try {
        const std::optional<Json> settings = co_await DeviceScope::of(this).lyrics().getLyricSettings();
        bool aiEnabled = true;
        if (settings && settings->is_object()) {
            // Accepts both spellings of the key, the camel-case one first. AI counts as enabled
            // when the settings are absent, the key is missing or its value is null.
            const char *key = settings->contains("aiEnabled") ? "aiEnabled" : "ai_enabled";
            if (settings->contains(key) && !settings->at(key).is_null())
                aiEnabled = _parseBool(settings->at(key));
        }
        if (!self)
            co_return;
        const std::optional<Json> reply
            = co_await DeviceScope::of(this).lyrics().searchManualLyricCandidates(artist, m_inputs.musicPath, title, m_inputs.trackId);
        if (!self)
            co_return;
        const QList<LyricCandidate> candidates = _extractLyricCandidates(reply, artist);
        // The state is released before the callbacks run, because they may destroy this sheet and
        // its overlay.
        m_overlay->hide();
        m_busy = false;
        // The callbacks close this sheet: they run from copies.
        const auto onNotFound = m_inputs.onNotFound;
        const auto onResults = m_inputs.onResults;
        if (candidates.isEmpty()) {
            // With AI enabled, an empty result leads to onNotFound, whose sheet can offer the AI
            // search. With AI disabled there is nothing further to offer, so a message is shown
            // and the search sheet stays open.
            if (aiEnabled) {
                if (onNotFound)
                    onNotFound(title, artist, sync);
            } else if (m_inputs.showSnackBar) {
                m_inputs.showSnackBar(S::of(this).noLyrics());
            }
        } else if (onResults) {
            onResults(title, artist, candidates, sync);
        }
        // A callback may have deleted the sheet, so the guard is checked again before the signal.
        if (self)
            Q_EMIT self->searchSettled();
        co_return;
    } catch (const std::exception &) {
    }
    // Reached only after an exception, which may also arrive when the sheet is already gone. The
    // typed values stay in the fields for another try.
    if (!self)
        co_return;
    m_overlay->hide();
    m_busy = false;
    if (m_inputs.showSnackBar)
        m_inputs.showSnackBar(S::of(this).lyricsSearchFailedRetry());
    Q_EMIT searchSettled();
}

// ---- Candidate cards and the result sheet.

LyricCandidateCard::LyricCandidateCard(const LyricCandidate &candidate, const QString &typedArtist, QWidget *parent)
    : QAbstractButton(parent)
    , m_candidate(candidate)
    , m_typedArtist(typedArtist)
{
    setObjectName(QStringLiteral("lyric-candidate-card"));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(76);
    refreshTexts();
}

// Caches the texts that paintEvent() draws. They depend on the app language, so changeEvent()
// calls this again on a language change; the candidate itself is kept unchanged to derive them
// from. An absent artist is replaced by the one the user typed.
void LyricCandidateCard::refreshTexts()
{
    const S &s = S::of(this);
    // A player's label may be one of the app's fixed Chinese texts ("静态").
    m_tag = localizeHardcodedUiText(LyricCandidateTexts::_resolveCandidateTag(s, m_candidate));
    m_muted = LyricCandidateTexts::_isMutedTag(m_candidate);
    m_artist = m_candidate.artist.isEmpty() ? m_typedArtist : m_candidate.artist;
    m_description = LyricCandidateTexts::_resolveCandidateDescription(s, m_candidate);
    setAccessibleName(m_candidate.title + QStringLiteral(", ") + m_tag);
    update();
}

void LyricCandidateCard::changeEvent(QEvent *event)
{
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        refreshTexts();
}

void LyricCandidateCard::enterEvent(QEnterEvent *event)
{
    m_hover = true;
    update();
    QAbstractButton::enterEvent(event);
}

void LyricCandidateCard::leaveEvent(QEvent *event)
{
    m_hover = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void LyricCandidateCard::keyPressEvent(QKeyEvent *event)
{
    // FocusFrame gets the key first; what it does not take goes to QAbstractButton, which handles
    // Space.
    if (!FocusFrame::clickOnEnter(this, event))
        QAbstractButton::keyPressEvent(event);
}

void LyricCandidateCard::paintEvent(QPaintEvent *)
{
    const ThemePalette theme = ThemePalette::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inward on each side keeps the focus outline from being cut off at the widget's
    // edge.
    const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor fill = QColor::fromRgba(0x14FFFFFF);
    // Pressed wins over hovered or focused. The fills are white with rising alpha: 20 of 255 at
    // rest, 36 when hovered or focused, 48 when pressed.
    if (isDown())
        fill = QColor::fromRgba(0x30FFFFFF);
    else if (m_hover || FocusFrame::shows(this))
        fill = QColor::fromRgba(0x24FFFFFF);
    p.setPen(FocusFrame::shows(this) ? QPen(theme.accent, 1.2) : Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(card, 12, 12);

    const int pad = 14;
    QFont titleFont = pixelFont(font(), 15, QFont::Bold);
    QFont chipFont = font();
    chipFont.setPixelSize(11);
    QFont small = font();
    small.setPixelSize(12);
    const QFontMetrics chipMetrics(chipFont);
    const int chipWidth = chipMetrics.horizontalAdvance(m_tag) + 12;
    const QFontMetrics titleMetrics(titleFont);
    // The title gives way to the chip, which is never shortened. At a width of 360 with a 30 px
    // tag, the chip takes 42 and the title gets 360 - 28 - 42 - 8 = 282 px.
    const int titleRoom = std::max(0, width() - 2 * pad - chipWidth - 8);
    const QString title = titleMetrics.elidedText(m_candidate.title, Qt::ElideRight, titleRoom);
    p.setFont(titleFont);
    p.setPen(theme.primaryText);
    const int titleWidth = titleMetrics.horizontalAdvance(title);
    p.drawText(QRect(pad, 10, titleRoom, 22), Qt::AlignLeft | Qt::AlignVCenter, title);
    const QColor chipColor = m_muted ? QColor::fromRgba(kMutedTag) : theme.candidateTag;
    // The chip follows the drawn title and is not aligned to the right edge. In the same example a
    // 100 px title puts it at 122, while a title filling its 282 px puts it at 304, ending at 346,
    // just inside the padding.
    const QRectF chip(pad + titleWidth + 8, 13, chipWidth, 17);
    p.setPen(QPen(chipColor, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(chip, 4, 4);
    p.setFont(chipFont);
    p.drawText(chip, Qt::AlignCenter, m_tag);

    p.setFont(small);
    const QFontMetrics smallMetrics(small);
    const int room = std::max(0, width() - 2 * pad);
    p.setPen(theme.secondaryText);
    p.drawText(QRect(pad, 34, room, 18), Qt::AlignLeft | Qt::AlignVCenter, smallMetrics.elidedText(m_artist, Qt::ElideRight, room));
    QColor dim = theme.secondaryText;
    dim.setAlphaF(dim.alphaF() * 0.75);
    p.setPen(dim);
    // The last line ends at 70, inside the fixed card height of 76; a larger font or another line
    // needs that height changed too.
    p.drawText(QRect(pad, 52, room, 18), Qt::AlignLeft | Qt::AlignVCenter,
               smallMetrics.elidedText(m_description, Qt::ElideRight, room));
}

QWidget *buildLyricSearchResultSheet(const QString &title, const QList<LyricCandidate> &candidates, const QString &typedArtist,
                                     std::function<void(const LyricCandidate &)> onChosen)
{
    // The sheet has no parent, so whoever receives it takes ownership. Its buttons work through
    // closeRouteOf(), which has an effect only once the sheet is in a route's page.
    auto *sheet = new QWidget;
    sheet->setObjectName(QStringLiteral("lyric-result-sheet"));
    publishDarkSheetTheme(sheet);
    fixSheetHeight(sheet, kLyricResultSheetHeight);
    const ThemePalette theme = ThemePalette::of(sheet);
    auto *column = new QVBoxLayout(sheet);
    column->setContentsMargins(20, 0, 20, 16);
    column->setSpacing(0);
    column->addWidget(headerRow(sheet, title, false));
    column->addSpacing(6);
    column->addWidget(textLabel(sheet, S::of(sheet).lyricsSearchResultHint(candidates.size()), 13, false, theme.secondaryText,
                                QStringLiteral("lyric-result-hint")));
    column->addSpacing(12);
    auto *scroll = new QScrollArea(sheet);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    auto *list = new QWidget;
    auto *cards = new QVBoxLayout(list);
    cards->setContentsMargins(0, 0, 0, 0);
    cards->setSpacing(10);
    // All cards share one callback through this pointer, which also lets a click handler keep the
    // callback alive while the sheet is being closed.
    auto chosen = std::make_shared<std::function<void(const LyricCandidate &)>>(std::move(onChosen));
    for (const LyricCandidate &candidate : candidates) {
        auto *card = new LyricCandidateCard(candidate, typedArtist, list);
        QObject::connect(card, &QAbstractButton::clicked, sheet, [sheet, card, chosen] {
            // Closing the route may destroy the sheet, the card and this handler with its
            // captures. The candidate and the callback are therefore copied to locals first, and
            // only these are used after closeRouteOf().
            const LyricCandidate picked = card->candidate();
            const auto run = chosen;
            closeRouteOf(sheet);
            if (*run)
                (*run)(picked);
        });
        cards->addWidget(card);
    }
    // Takes up the spare height, so that a few cards stay together at the top.
    cards->addStretch(1);
    scroll->setWidget(list);
    column->addWidget(scroll, 1);
    return sheet;
}

// ---- AI search.

AiSearchButton::AiSearchButton(Inputs inputs, QWidget *parent)
    : AppButton(S::of(parent).lyricsUse(), AppButton::Kind::primary, parent)
    , m_inputs(std::move(inputs))
    , m_overlay(new LyricLoadingOverlay(this))
{
    setObjectName(QStringLiteral("lyric-ai-search-button"));
    connect(this, &QAbstractButton::clicked, this, [this] { _doAiSearch(); });
}

// Leaves out what is unknown instead of sending empty values; only sync_song_info is always
// present. A title "A" with track 7, a duration of 0 and no artist or path gives title, track_id
// 7, cue_track_id 7 and sync_song_info.
Json AiSearchButton::_buildRequestBody(const QString &title, const QString &artist, const QString &musicPath,
                                       std::optional<qint64> trackId, std::optional<int> durationSec, bool sync)
{
    Json body = Json::object();
    if (!title.isEmpty())
        body["title"] = title.toStdString();
    if (!artist.isEmpty())
        body["artist"] = artist.toStdString();
    if (!musicPath.isEmpty())
        body["music_path"] = musicPath.toStdString();
    if (trackId && *trackId > 0) {
        body["track_id"] = *trackId;
        body["cue_track_id"] = *trackId;
    }
    if (durationSec && *durationSec > 0)
        body["duration_sec"] = *durationSec;
    body["sync_song_info"] = sync;
    return body;
}

QCoro::Task<> AiSearchButton::_doAiSearch()
{
    if (m_busy)
        co_return;
    QPointer<AiSearchButton> self(this);
    const QString title = m_inputs.title.trimmed();
    const QString artist = _normalizeArtistForSearchInput(m_inputs.artist);
    if (title.isEmpty() && artist.isEmpty()) {
        ToastUtils::show(this, S::of(this).lyricsPleaseInputSongOrArtist());
        co_return;
    }
    // Remembers which lyric the request is for, to compare once the reply is in. Without a
    // resolver or with an empty key that comparison is impossible, so no request is sent.
    const std::optional<QString> key = m_inputs.resolveCurrentLyricKey ? m_inputs.resolveCurrentLyricKey() : std::nullopt;
    if (!key || key->isEmpty()) {
        ToastUtils::show(this, S::of(this).lyricsSearchFailedRetry());
        co_return;
    }
    m_busy = true;
    m_overlay->show();
    const Json body = _buildRequestBody(title, artist, m_inputs.musicPath, m_inputs.trackId, m_inputs.durationSec, m_inputs.syncSongInfo);
    bool failed = false;
    try {
        const std::optional<Json> reply = co_await DeviceScope::of(this).lyrics().searchManualLyricsByAi(body, m_inputs.trackId);
        if (!self)
            co_return;
        const std::optional<QString> now = m_inputs.resolveCurrentLyricKey ? m_inputs.resolveCurrentLyricKey() : std::nullopt;
        // The current lyric changed while the request ran, so the reply belongs to another one. It
        // is dropped without a message, and the sheet stays open.
        if (now != key) {
            m_overlay->hide();
            m_busy = false;
            Q_EMIT searchSettled();
            co_return;
        }
        QList<LyricCandidate> candidates = reply ? _extractLyricCandidates(reply, artist) : QList<LyricCandidate>();
        // A reply may carry its lyric directly at the top level instead of in a list; this is
        // tried only when no list candidates were found.
        if (candidates.isEmpty() && reply && reply->is_object()) {
            if (std::optional<LyricCandidate> top = _candidateFromTopLevel(*reply, title, artist))
                candidates.append(*top);
        }
        m_overlay->hide();
        if (!candidates.isEmpty()) {
            m_busy = false;
            Q_EMIT searchSettled();
            // The callback is copied, and the candidates and key are locals of the coroutine, so
            // the call does not depend on the button staying alive.
            const auto onResult = m_inputs.onResult;
            if (onResult)
                onResult(candidates, *key);
            co_return;
        }
        // An answer without any candidate ends the same way as an exception: the sheet closes and
        // the toast says that there are no lyrics.
        failed = true;
    } catch (const std::exception &) {
        failed = true;
    }
    if (!self)
        co_return;
    m_overlay->hide();
    if (failed) {
        // Fetched before closeSheet(), which may destroy this button; the toast then has a widget
        // to appear on that is not part of the closed page.
        QWidget *window = this->window();
        const auto closeSheet = m_inputs.closeSheet;
        if (closeSheet)
            closeSheet();
        ToastUtils::show(window, S::of(window).noLyrics());
    }
    // Closing the sheet may have deleted the button, so its members are touched only if it still
    // exists.
    if (self) {
        m_busy = false;
        Q_EMIT searchSettled();
    }
}

QWidget *buildLyricNotFoundSheet(std::function<void()> onBackToModify, AiSearchButton::Inputs ai)
{
    auto *sheet = new QWidget;
    sheet->setObjectName(QStringLiteral("lyric-not-found-sheet"));
    publishDarkSheetTheme(sheet);
    fixSheetHeight(sheet, kLyricNotFoundSheetHeight);
    const ThemePalette theme = ThemePalette::of(sheet);
    const S &s = S::of(sheet);
    auto *column = new QVBoxLayout(sheet);
    column->setContentsMargins(20, 0, 20, 16);
    column->setSpacing(0);
    column->addWidget(textLabel(sheet, s.lyricsNoSearchResultTitle(), 17, true, theme.primaryText, QStringLiteral("lyrics-sheet-title")));
    column->addSpacing(8);
    auto *text = textLabel(sheet, s.lyricsNoSearchResultDescription(), 14, false, theme.secondaryText);
    text->setWordWrap(true);
    column->addWidget(text);
    column->addStretch(1);
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    auto *back = new AppButton(s.lyricsBackToModify(), AppButton::Kind::secondary, sheet);
    back->setObjectName(QStringLiteral("lyric-back-to-modify"));
    // Replaces any closeSheet the caller passed, and must be set before ai is moved into the
    // button. The guarded pointer matters because the button calls this after its request, when
    // the sheet may already be gone.
    ai.closeSheet = [sheet = QPointer<QWidget>(sheet)] {
        if (sheet)
            closeRouteOf(sheet);
    };
    auto *aiButton = new AiSearchButton(std::move(ai), sheet);
    // Equal stretch and expanding widths share the row evenly between both buttons, whatever the
    // length of their translated texts.
    back->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    aiButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    row->addWidget(back, 1);
    row->addWidget(aiButton, 1);
    column->addLayout(row);
    auto back2 = std::make_shared<std::function<void()>>(std::move(onBackToModify));
    QObject::connect(back, &QAbstractButton::clicked, sheet, [sheet, back2] {
        // The callback is held in a local and runs after the close, so a search sheet it opens
        // does not land on top of this one.
        const auto run = back2;
        closeRouteOf(sheet);
        if (*run)
            (*run)();
    });
    return sheet;
}

QWidget *buildAiLyricsDisclaimerSheet()
{
    auto *sheet = new QWidget;
    sheet->setObjectName(QStringLiteral("lyric-ai-disclaimer-sheet"));
    publishDarkSheetTheme(sheet);
    fixSheetHeight(sheet, kAiDisclaimerSheetHeight);
    const ThemePalette theme = ThemePalette::of(sheet);
    const S &s = S::of(sheet);
    auto *column = new QVBoxLayout(sheet);
    column->setContentsMargins(24, 4, 24, 20);
    column->setSpacing(0);
    auto *title = textLabel(sheet, s.lyricsAiDisclaimerTitle(), 18, true, theme.primaryText, QStringLiteral("lyrics-sheet-title"));
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    column->addSpacing(14);
    auto *text = textLabel(sheet, s.lyricsAiDisclaimerContent(), 14, false, theme.secondaryText);
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    column->addWidget(text);
    // Pushes the button to the bottom of the fixed-height sheet, however many lines the wrapped
    // text takes.
    column->addStretch(1);
    auto *ok = new AppButton(s.lyricsGotIt(), AppButton::Kind::primary, sheet);
    ok->setObjectName(QStringLiteral("lyric-disclaimer-ok"));
    // The notice reports nothing back: its button only closes the route that holds it.
    QObject::connect(ok, &QAbstractButton::clicked, sheet, [sheet] { closeRouteOf(sheet); });
    column->addWidget(ok);
    return sheet;
}
