/*
 * Turns a set-up exception into text for the user: bleSetupErrorText() extracts the message, a
 * leading exception type is cut off, and a known fragment swaps the message for its translation.
 */
#include "screens/ble_setup/ble_setup_error_localizer.h"

#include "core/utils/error_text.h"
#include "core/utils/timeout_exception.h"
#include "data/services/ble_setup/app_exceptions.h"
#include "generated/l10n/app_localizations.h"

#include <QtCore/QRegularExpression>
#include <QtWidgets/QWidget>

QString bleSetupErrorText(const std::exception_ptr &error)
{
    // std::rethrow_exception() must not be given a null pointer; no error gives an empty text.
    if (!error)
        return QString();
    try {
        // Handlers are tried in order, so the specific types stand before std::exception.
        std::rethrow_exception(error);
    } catch (const FsapiException &e) {
        return e.toString();
    } catch (const TimeoutException &e) {
        return e.toString();
    } catch (const std::exception &e) {
        return errorText(e);
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

namespace {

bool isTimeout(const std::exception_ptr &error)
{
    if (!error)
        return false;
    try {
        std::rethrow_exception(error);
    } catch (const TimeoutException &) {
        return true;
    } catch (...) {
        return false;
    }
}

QString localizeFragments(const S &s, const QString &message)
{
    // Order is priority: the first fragment found replaces the whole message. "WiFi连接失败: WiFi密码错误"
    // gives the wrong-password text, since that entry stands before the connection failure.
    const std::pair<const char16_t *, QString (S::*)() const> table[] = {
        {u"设备未确认配网", &S::deviceSetupConfirmRequiredRetry},
        {u"WiFi接口启用失败", &S::wifiInterfaceEnableFailed},
        {u"WiFi密码写入失败", &S::wifiPasswordWriteFailed},
        {u"WiFi名称写入失败", &S::wifiNameWriteFailed},
        {u"网络配置提交失败", &S::networkConfigCommitFailed},
        {u"WiFi密码错误", &S::wifiPasswordIncorrect},
        {u"WiFi连接失败", &S::wifiConnectionFailed},
        {u"触发WiFi扫描失败", &S::wifiScanStartFailed},
        {u"FSAPI客户端未初始化", &S::fsapiClientNotReady},
        {u"设备未连接", &S::deviceNotConnected},
    };
    for (const auto &[fragment, key] : table) {
        if (message.contains(QString::fromUtf16(fragment)))
            return (s.*key)();
    }
    return message;
}

} // namespace

QString localizeBleSetupErrorMessage(const S &s, const QString &raw)
{
    // One leading exception type, the bare "Exception:" included, and the blanks after it.
    static const QRegularExpression prefix(QStringLiteral("^\\s*[A-Za-z_][A-Za-z0-9_.]*Exception:\\s*|^\\s*Exception:\\s*"));
    QString message = raw;
    // "FormatException: bad" becomes "bad"; of "Exception: Exception: x" only the first prefix
    // goes, as the pattern is anchored to the start.
    message.remove(prefix);
    return localizeFragments(s, message);
}

QString localizeBleSetupError(const QWidget *context, const std::exception_ptr &error)
{
    // The app's own time-out text keeps its whole given form, type name included.
    if (isTimeout(error))
        return localizeFragments(S::of(context), bleSetupErrorText(error));
    return localizeBleSetupErrorMessage(S::of(context), bleSetupErrorText(error));
}
