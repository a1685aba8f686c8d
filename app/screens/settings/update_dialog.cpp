/*
 * Builds a dialog from version data and turns its buttons into navigation results.
 * UpdateDialog::show pushes a route whose builder creates the widget and returns the future of
 * that push. Update now checks the address, hands it to the platform's launcher and closes the
 * dialog with true, while Update later closes it with false. A failed check or launch reports an
 * error and leaves the dialog open. The route and the widget each compute the forced state through
 * effectiveForce from the same data, so they agree.
 */
#include "screens/settings/update_dialog.h"

#include "core/utils/log_utils.h"
#include "core/localization/active_locale.h"
#include "core/localization/hardcoded_ui_text.h"
#include "core/platform/platform_plugins.h"
#include "data/services/version_service.h"
#include "generated/l10n/app_localizations.h"
#include "kit/navigation/app_scope.h"
#include "kit/navigation/navigator.h"
#include "kit/theme/theme_palette.h"
#include "kit/widgets/common/app_button.h"
#include "kit/widgets/common/snack_bar.h"
#include "kit/widgets/common/themed_label.h"
#include "providers/locale_provider.h"
#include "kit/theme/text_colour.h"

#include <QtCore/QEvent>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace {

// A button label centred on at most two lines, cut with an ellipsis.
class ActionButton : public AppButton {
public:
    ActionButton(const QString &text, Kind kind, QWidget *parent)
        : AppButton(text, kind, parent)
    {
        // The expanding width lets the equal stretch factors of the button row share the space;
        // the height stays at the hint.
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override
    {
        const QSize base = AppButton::sizeHint();
        // The hint is at most 200 wide, so a long translation does not widen the dialog. A label
        // that needs two lines raises the height to at least 56: a base of 40 becomes 56, a base
        // of 60 stays.
        return QSize(std::min(base.width(), 200), std::max(base.height(), lines() > 1 ? 56 : base.height()));
    }
    QSize minimumSizeHint() const override { return QSize(80, sizeHint().height()); }

protected:
    int lines() const
    {
        const QFontMetrics m(ThemePalette::of(this).buttonFont());
        // The text gets the current width less 32, but at least 40. A button 150 wide leaves 118,
        // so a label measuring 130 counts as two lines; longer labels still count as two.
        return m.horizontalAdvance(text()) > std::max(40, width() - 32) ? 2 : 1;
    }
};

} // namespace

// m_force is worked out from m_data, not from the parameter that was just moved from. Members are
// initialised in declaration order, so m_data must stay declared before m_force.
UpdateDialog::UpdateDialog(AppVersionData data, bool forceUpdate, QWidget *parent)
    : AppDialogCard(parent)
    , m_data(std::move(data))
    , m_force(effectiveForce(m_data, forceUpdate))
{
    setObjectName(QStringLiteral("updateDialog"));
    const S &s = S::of(this);
    const ThemePalette p = ThemePalette::of(this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 20);
    column->setSpacing(10);

    auto *title = new ThemedLabel(s.newVersionFound(), ThemedLabel::Role::title, this);
    title->setAlignment(Qt::AlignCenter);
    title->setWordWrap(true);
    column->addWidget(title);

    auto *version = new ThemedLabel(s.latestVersion(VersionService::platformVersion(m_data)), ThemedLabel::Role::primary, this);
    QFont bold = version->font();
    bold.setBold(true);
    version->setFont(bold);
    version->setObjectName(QStringLiteral("updateDialogVersion"));
    column->addWidget(version);

    auto *contentTitle = new ThemedLabel(s.updateContent(), ThemedLabel::Role::primary, this);
    contentTitle->setFont(bold);
    column->addWidget(contentTitle);

    // The notes, one per line behind an accent bullet, in a scrolling area with its bar shown.
    auto *notes = new QWidget;
    notes->setAutoFillBackground(false);
    auto *noteColumn = new QVBoxLayout(notes);
    noteColumn->setContentsMargins(0, 0, 8, 0);
    noteColumn->setSpacing(6);
    // The lookup starts at the parent when there is one; if no locale provider is found,
    // ActiveLocale supplies the codes.
    const AppLocale locale = AppScope::find<LocaleProvider>(parent ? parent : this)
        ? AppScope::find<LocaleProvider>(parent ? parent : this)->locale()
        : AppLocale{ActiveLocale::instance().languageCode(), ActiveLocale::instance().countryCode(), {}};
    const QStringList lines = _resolveUpdateNotes(m_data, LocaleProvider::canonicalLanguageCode(locale.languageCode));
    for (const QString &line : lines) {
        auto *row = new QHBoxLayout;
        row->setSpacing(0);
        auto *bullet = new QLabel(QStringLiteral("• "), notes);
        setTextColour(bullet, p.noteBullet);
        bullet->setFont(p.bodyFont());
        bullet->setAlignment(Qt::AlignTop);
        row->addWidget(bullet, 0, Qt::AlignTop);
        auto *text = new ThemedLabel(line, ThemedLabel::Role::secondary, notes);
        text->setWordWrap(true);
        // A note in another script starts beside its bullet, at the page's leading edge.
        const bool rtl = (parent ? parent->layoutDirection() : QGuiApplication::layoutDirection()) == Qt::RightToLeft;
        // AlignAbsolute stops Qt from mirroring left and right again, so the page's direction is
        // applied exactly once, here.
        text->setAlignment(Qt::AlignTop | Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft));
        row->addWidget(text, 1);
        noteColumn->addLayout(row);
    }
    noteColumn->addStretch(1);
    m_notes = new QScrollArea(this);
    m_notes->setObjectName(QStringLiteral("updateDialogNotes"));
    m_notes->setFrameShape(QFrame::NoFrame);
    m_notes->setWidgetResizable(true);
    m_notes->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The bar stays up (it never fades) whenever the notes scroll; notes that fit show no bar,
    // where an always-on bar drew a handle the height of its track beside two lines of text.
    m_notes->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_notes->setAutoFillBackground(false);
    m_notes->viewport()->setAutoFillBackground(false);
    // The scroll area takes ownership of notes, which was created without a parent. setWidget also
    // switches the widget's background filling on, so it has to be switched off again afterwards.
    m_notes->setWidget(notes);
    notes->setAutoFillBackground(false);
    m_notes->setFixedHeight(_notesHeight());
    column->addWidget(m_notes);
    column->addSpacing(8);
    column->addLayout(_buildDialogActions());
}

bool UpdateDialog::effectiveForce(const AppVersionData &data, bool forceUpdate)
{
#ifdef Q_OS_WIN
    // On this platform the request alone decides; the address is not consulted.
    return forceUpdate;
#else
    // With a request but an empty address this gives false, so the dialog keeps its Update later
    // button.
    return forceUpdate && !VersionService::platformDownloadUrl(data).isEmpty();
#endif
}

QStringList UpdateDialog::_resolveUpdateNotes(const AppVersionData &data, const QString &languageCode)
{
    if (languageCode.startsWith(QLatin1String("zh")))
        return data.notes;
    if (data.notesEn && !data.notesEn->isEmpty())
        return *data.notesEn;
    // Reached when the English notes are absent or empty, so the reader gets the default notes
    // instead of an empty area.
    return data.notes;
}

// A forced dialog gets no Update later button and m_later stays null, so callers of laterButton
// must allow for that. The returned layout has no parent until the constructor adds it to the
// column.
QLayout *UpdateDialog::_buildDialogActions()
{
    const S &s = S::of(this);
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    if (!m_force) {
        m_later = new ActionButton(s.updateLater(), AppButton::Kind::secondary, this);
        m_later->setObjectName(QStringLiteral("updateLater"));
        connect(m_later, &QAbstractButton::clicked, this, [this] { _close(false); });
        row->addWidget(m_later, 1);
    }
    m_update = new ActionButton(s.updateNow(), AppButton::Kind::primary, this);
    m_update->setObjectName(QStringLiteral("updateNow"));
    connect(m_update, &QAbstractButton::clicked, this, &UpdateDialog::_handleUpdate);
    row->addWidget(m_update, 1);
    return row;
}

int UpdateDialog::_notesHeight() const
{
    const Navigator *navigator = Navigator::rootOf(this);
    const int screen = navigator ? navigator->height() : (window() ? window()->height() : 720);
    // A quarter of the height, kept between 100 and 200: 600 gives 150, 320 gives 80 and is raised
    // to 100, 1000 gives 250 and is cut to 200.
    return std::clamp(screen / 4, 100, 200);
}

QSize UpdateDialog::sizeHint() const
{
    return QSize(400, heightForWidth(400));
}

int UpdateDialog::heightForWidth(int width) const
{
    // The labels wrap, so the height depends on the width given; 320 serves only while no layout
    // is set.
    return layout() ? layout()->totalHeightForWidth(width) : 320;
}

void UpdateDialog::resizeEvent(QResizeEvent *event)
{
    AppDialogCard::resizeEvent(event);
    const int h = _notesHeight();
    // Setting a fixed height invalidates the layout and can cause another resize, so it is done
    // only when the value differs.
    if (m_notes->height() != h)
        m_notes->setFixedHeight(h);
}

void UpdateDialog::changeEvent(QEvent *event)
{
    AppDialogCard::changeEvent(event);
}

// Pops only while the current route's page is this dialog or contains it. If another route has
// come on top, or this one is already gone, a late click closes nothing else.
void UpdateDialog::_close(bool result)
{
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        return;
    Route *route = navigator->currentRoute();
    if (route && route->page() && (route->page() == this || route->page()->isAncestorOf(this)))
        navigator->pop(result);
}

void UpdateDialog::_handleUpdate()
{
    _openPlatformUpdatePage();
}

QString UpdateDialog::_getPlatformUnavailableMessage() const
{
    return S::of(this).cannotOpenUpdatePage();
}

bool UpdateDialog::_openPlatformUpdatePage()
{
    const QString text = VersionService::platformDownloadUrl(m_data);
    if (text.isEmpty()) {
        _showError(_getPlatformUnavailableMessage());
        return false;
    }
    // Strict parsing makes a malformed address invalid instead of repairing it.
    const QUrl url(text, QUrl::StrictMode);
    // A page from a downloaded document: only web addresses are opened.
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty()) {
        _showError(_getPlatformUnavailableMessage());
        return false;
    }
    UrlLauncherPlugin &launcher = PlatformPlugins::urlLauncher();
    if (!launcher.canLaunch(url)) {
        _showError(_getPlatformUnavailableMessage());
        return false;
    }
    if (!launcher.launch(url)) {
        // The log records the full address, while the user is shown a message about the browser.
        LogUtils::e(QStringLiteral("[UpdateDialog] ") + S::of(this).errorCannotOpenUrl(url.toString()));
        _showError(S::of(this).openUpdatePageFailed(S::of(this).errorCannotOpenBrowser()));
        return false;
    }
    // Closing comes last, after a successful launch, so each failure above leaves the dialog open
    // for another try.
    _close(true);
    return true;
}

void UpdateDialog::_showError(const QString &message)
{
    // A dialog that is neither visible nor has a parent gives the message no place to appear, so
    // it is dropped.
    if (!isVisible() && !parentWidget())
        return;
    const QString shown = localizeHardcodedUiText(message);
    if (SnackBar *bar = SnackBar::show(this, shown)) {
        bar->setObjectName(QStringLiteral("updateDialogError"));
        // Changing a dynamic property does not repaint a widget by itself, hence the update that
        // follows.
        bar->setProperty("error", true);
        bar->update();
    }
}

RouteFuture UpdateDialog::show(QWidget *context, const AppVersionData &data, bool forceUpdate, bool rootNavigator)
{
    Navigator *navigator = rootNavigator ? Navigator::rootOf(context) : Navigator::of(context);
    // Without a navigator nothing is shown, and the caller still receives a future, already
    // completed.
    if (!navigator)
        return RouteFuture::completed();
    const bool forced = effectiveForce(data, forceUpdate);
    QPointer<Navigator> nav(navigator);
    // The builder keeps its own copy of the data, because the reference may be gone when it runs.
    // The guarded pointer turns null if the navigator is destroyed first. It passes on the
    // original request, and the constructor reduces it by the same rule as above.
    auto *route = new DialogRoute([data, forceUpdate, nav]() -> QWidget * { return new UpdateDialog(data, forceUpdate, nav); }, !forced,
                                  RouteSettings{QStringLiteral("update_dialog"), {}});
    return navigator->push(route);
}
