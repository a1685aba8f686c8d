#pragma once

#include "data/models/app_version_response.h"
#include "kit/navigation/route.h"
#include "kit/widgets/common/app_dialog.h"

#include <QtCore/QPointer>
#include <QtCore/QStringList>

class QAbstractButton;
class QLayout;
class QScrollArea;

// The update dialog: the new version, its release notes (Chinese or English by the language)
// and Update later / Update now; forced, only Update now. Update now opens this platform's
// download page in the browser; the app downloads nothing.
class UpdateDialog : public AppDialogCard {
    Q_OBJECT
public:
    UpdateDialog(AppVersionData data, bool forceUpdate, QWidget *parent = nullptr);

    // Shows the dialog on the root navigator (or the nearest one). Forced, it cannot be closed
    // but through the download page; without this platform's download address it is not forced,
    // so the app is never locked behind a dialog whose only button opens nothing.
    static RouteFuture show(QWidget *context, const AppVersionData &data, bool forceUpdate, bool rootNavigator = true);
    // Whether the dialog is shown forced: asked for, and this platform's download page given.
    static bool effectiveForce(const AppVersionData &data, bool forceUpdate);
    // The notes for a language code: Chinese ones for "zh…", else the English ones when there are any.
    static QStringList _resolveUpdateNotes(const AppVersionData &data, const QString &languageCode);

    bool isForced() const { return m_force; }
    QAbstractButton *laterButton() const { return m_later; }
    QAbstractButton *updateButton() const { return m_update; }
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

    void _handleUpdate();
    // Opens the download page; answers whether it was opened.
    bool _openPlatformUpdatePage();

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QLayout *_buildDialogActions();
    void _showError(const QString &message);
    QString _getPlatformUnavailableMessage() const;
    void _close(bool result);
    int _notesHeight() const;

    AppVersionData m_data;
    bool m_force;
    QScrollArea *m_notes = nullptr;
    QAbstractButton *m_later = nullptr;
    QAbstractButton *m_update = nullptr;
};
