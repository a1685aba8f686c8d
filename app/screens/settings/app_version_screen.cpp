/*
 * Shows the installed version and checks whether a newer one exists. The first show starts two
 * coroutines through the event loop, one reading the installed version and one checking quietly; a
 * tap on the update row runs the check that reports its outcome. They store their results in the
 * text and flag members, and _refresh() copies those into the two rows. The coroutines can outlive
 * the page, so they test a QPointer after a wait before they use it.
 */
#include "screens/settings/app_version_screen.h"

#include "core/localization/hardcoded_ui_text.h"
#include "core/services/update_download_provider.h"
#include "core/utils/log_utils.h"
#include "core/utils/task_utils.h"
#include "data/services/version_service.h"
#include "generated/l10n/app_localizations.h"
#include "kit/navigation/app_scope.h"
#include "screens/settings/update_dialog.h"
#include "kit/theme/theme_palette.h"
#include "kit/widgets/common/app_assets.h"
#include "kit/widgets/common/toast_utils.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtSvg/QSvgRenderer>
#include <QtWidgets/QVBoxLayout>

namespace {

// The app's mark at 80 x 80: the picture when there is one, else a blue rounded square with a play symbol.
class AppMark : public QWidget {
public:
    explicit AppMark(QWidget *parent)
        : QWidget(parent)
    {
        setFixedSize(80, 80);
        setObjectName(QStringLiteral("appVersionMark"));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), 18, 18);
        // The clip is set before either drawing path, so the picture gets the same rounded corners
        // as the fallback square.
        painter.setClipPath(clip);
        QSvgRenderer svg(QStringLiteral(":/assets/images/icon_ios.svg"));
        // The renderer is invalid when the resource is absent or cannot be parsed, and the drawn
        // symbol below takes over.
        if (svg.isValid()) {
            svg.render(&painter, QRectF(rect()));
            return;
        }
        painter.fillRect(rect(), QColor::fromRgba(0xFF2A73FF));
        QPainterPath play;
        // The corners average to x = (32 + 56 + 32) / 3 = 40 and y = (26 + 40 + 54) / 3 = 40, so
        // the triangle's centre of mass is the middle of the 80 x 80 mark.
        play.moveTo(32, 26);
        play.lineTo(56, 40);
        play.lineTo(32, 54);
        play.closeSubpath();
        painter.fillPath(play, Qt::white);
    }
};

} // namespace

AppVersionScreen::AppVersionScreen(QWidget *parent)
    : SettingsSubPage(parent)
{
    setObjectName(QStringLiteral("appVersionScreen"));
    body()->addSpacing(16);
    body()->addWidget(new AppMark(bodyWidget()), 0, Qt::AlignHCenter);
    body()->addSpacing(16);
    auto *card = new SettingsCard(bodyWidget());
    m_versionRow = new SettingsNavigationRow(QString(), card);
    m_versionRow->setObjectName(QStringLiteral("appVersionCurrent"));
    // This row only informs: it gets no chevron, no keyboard focus, no hand cursor and no mouse
    // events, so it cannot be activated like the update row.
    m_versionRow->setShowsChevron(false);
    m_versionRow->setFocusPolicy(Qt::NoFocus);
    m_versionRow->setCursor(Qt::ArrowCursor);
    m_versionRow->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_updateRow = new SettingsNavigationRow(QString(), card);
    m_updateRow->setObjectName(QStringLiteral("appVersionUpdate"));
    card->addRow(m_versionRow);
    card->addRow(m_updateRow);
    body()->addWidget(card);
    body()->addStretch(1);
    connect(m_updateRow, &QAbstractButton::clicked, this, [this] { runDetached(_checkForUpdate(), QStringLiteral("AppVersionScreen check")); });
    // The version text is still empty here, so the row shows the loading text until
    // _loadCurrentVersion() fills it.
    _refresh();
}

void AppVersionScreen::showEvent(QShowEvent *event)
{
    SettingsSubPage::showEvent(event);
    // Showing the page again, for example after another page covered it, does not repeat the load
    // and the silent check.
    if (m_started)
        return;
    m_started = true;
    // Both start side by side once the page sits under the app-wide objects.
    QTimer::singleShot(0, this, [this] {
        runDetached(_loadCurrentVersion(), QStringLiteral("AppVersionScreen version"));
        runDetached(_checkForUpdateSilently(), QStringLiteral("AppVersionScreen silent check"));
    });
}

// The rows are written only here. Code that changes a text or flag member must call this
// afterwards for the change to be seen.
void AppVersionScreen::_refresh()
{
    const S &s = S::of(this);
    setTitle(s.settingsAppVersion());
    m_versionRow->setTitle(s.firmwareUpgradeCurrentVersion());
    m_versionRow->setValue(m_versionText.isEmpty() ? s.statusLoading() : m_versionText);
    m_updateRow->setTitle(s.appVersionUpdate());
    m_updateRow->setValue(m_statusText);
    m_updateRow->setBadge(m_updateAvailable);
    m_updateRow->setLoading(m_checking);
}

QCoro::Task<> AppVersionScreen::_loadCurrentVersion()
{
    QPointer<AppVersionScreen> self(this);
    const QMap<QString, QString> current = co_await VersionService::instance().getCurrentVersion();
    if (!self)
        co_return;
    const QString version = current.value(QStringLiteral("version"));
    // Version "1.2.3" with build number "45" gives "v1.2.3 (45)"; without a version the text for
    // an unknown one is used.
    m_versionText = version.isEmpty() ? S::of(this).statusUnknown()
                                      : QStringLiteral("v") + version + QStringLiteral(" (") + current.value(QStringLiteral("buildNumber")) + QLatin1Char(')');
    // The silent check runs at the same time and may have finished first. Its result is kept, and
    // the neutral prompt is set only while there is no status.
    if (m_statusText.isEmpty())
        m_statusText = S::of(this).appVersionCheckUpdate();
    _refresh();
}

// A failure is only written to the debug log: the row then offers the check as usual, with no
// badge and no toast.
QCoro::Task<> AppVersionScreen::_checkForUpdateSilently()
{
    QPointer<AppVersionScreen> self(this);
    // Held as a QPointer because the provider may be absent, or may be destroyed while the version
    // request is pending.
    QPointer<UpdateDownloadProvider> downloads = AppScope::find<UpdateDownloadProvider>(this);
    QString status = S::of(this).appVersionCheckUpdate();
    bool available = false;
    try {
        VersionService &service = VersionService::instance();
        const AppVersionResponse response = co_await service.checkForUpdate();
        // The data in the response is dereferenced below, so an unusable response must not get
        // past this test.
        if (VersionService::isUsable(response)) {
            if (downloads)
                co_await downloads->discardTrackedDownloadIfOutdated();
            available = co_await service.needsUpdate(*response.data);
            // The text lookup needs the page, hence the check; without it the loop of waits can
            // still finish and the result is dropped below.
            if (self)
                status = available ? S::of(this).appVersionNewAvailable() : S::of(this).appVersionAlreadyLatest();
        }
    } catch (const std::exception &error) {
        LogUtils::d(QStringLiteral("[VersionCheck] Version page check failed: ") + QString::fromUtf8(error.what()));
    }
    if (!self)
        co_return;
    m_statusText = status;
    m_updateAvailable = available;
    _refresh();
}

QCoro::Task<> AppVersionScreen::_checkForUpdate()
{
    // The flag is set before the first wait, so a second tap during a running check returns here
    // instead of starting another request.
    if (m_checking)
        co_return;
    QPointer<AppVersionScreen> self(this);
    QPointer<UpdateDownloadProvider> downloads = AppScope::find<UpdateDownloadProvider>(this);
    m_checking = true;
    m_statusText = S::of(this).appVersionChecking();
    _refresh();
    std::optional<QString> failure;
    try {
        VersionService &service = VersionService::instance();
        const AppVersionResponse response = co_await service.checkForUpdate();
        if (!self)
            co_return;
        // Throwing sends an unusable response down the same path as a failed request. The text
        // travels as UTF-8 and is read back as UTF-8 in the handler.
        if (!VersionService::isUsable(response))
            throw std::runtime_error(S::of(this).appVersionServerError().toStdString());
        if (downloads)
            co_await downloads->discardTrackedDownloadIfOutdated();
        const bool available = co_await service.needsUpdate(*response.data);
        if (!self)
            co_return;
        if (!available) {
            m_statusText = S::of(this).appVersionAlreadyLatest();
            m_updateAvailable = false;
            _refresh();
            ToastUtils::show(this, m_statusText);
        } else {
            // Asked only once an update is known to exist; the answer is passed on to the dialog.
            const bool force = co_await service.needsForceUpdate(*response.data);
            if (!self)
                co_return;
            m_statusText = S::of(this).appVersionNewAvailable();
            m_updateAvailable = true;
            // The row shows the new status and badge before the dialog opens. m_checking stays set
            // until the awaited dialog call finishes, so taps are ignored until then.
            _refresh();
            co_await UpdateDialog::show(this, *response.data, force);
        }
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    if (!self)
        co_return;
    if (failure) {
        m_statusText = S::of(this).appVersionCheckFailed();
        // Also removes a badge left by an earlier check that had found a version.
        m_updateAvailable = false;
        // The message as the user reads it: no type prefix, Chinese texts in the active language.
        ToastUtils::show(this, S::of(this).appVersionCheckFailedWithError(localizeHardcodedUiText(*failure)));
    }
    // Success, no update and failure all arrive here. The early returns above skip it only when
    // the page, and the flag with it, is gone.
    m_checking = false;
    _refresh();
}

void AppVersionScreen::changeEvent(QEvent *event)
{
    SettingsSubPage::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        _refresh();
}
