#pragma once

#include "data/services/service_result.h"
#include "kugoumusic/data/models/kugou_device_reply.h"
#include "kugoumusic/presentation/pages/kugou_account_vip_card.h"
#include "kugoumusic/presentation/pages/kugou_quality_sheet.h"
#include "kit/navigation/route.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class KugouMusicHomeService;
class KugouMusicHomeProvider;
class QAbstractButton;
class QLabel;

// What the Mine tab hands the account page; the tab gives it again whenever its state changes.
struct KugouMineAccountInputs {
    QString userName;
    QString avatarUrl;
    bool isLoggedIn = false;
    bool isVip = false;
    QString vipType = QStringLiteral("free");
    // "yyyy.MM.dd前有效", or empty.
    QString vipExpireText;
    // The signed-in user id, empty when none: it keys the remembered quality choice.
    QString accountId;
    bool operator==(const KugouMineAccountInputs &) const = default;

    static KugouMineAccountInputs fromHome(const KugouMusicHomeProvider &home);
};

// The result of preparing a picked picture for upload: the JPEG bytes, or the message of the
// first problem; every side and quality tried, in order.
struct KugouAvatarBuild {
    QByteArray bytes;
    QString error;
    QList<std::pair<int, int>> attempts;
};

// The Kugou account page: the membership card, the nickname, the avatar and the player's
// default Kugou quality. The nickname and avatar go to the service; the quality is the player's
// own setting, remembered per account so the row shows it before the player answers.
class KugouMineAccountPage : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 kAvatarByteLimit = 512000;

    // Pushes the page; completes when it closes.
    static RouteFuture open(QWidget *context, const KugouMineAccountInputs &inputs);

    explicit KugouMineAccountPage(const KugouMineAccountInputs &inputs, QWidget *parent = nullptr);
    ~KugouMineAccountPage() override;

    // Newer inputs from the Mine tab: a new name is not taken while one is being saved, a new
    // avatar address not while an upload runs.
    void setInputs(const KugouMineAccountInputs &inputs);
    const KugouMineAccountInputs &inputs() const { return m_inputs; }

    QString _displayUserName() const;
    bool _isUltraVip() const;
    QString userName() const { return _userName; }
    QString avatarUrl() const { return _avatarUrl; }
    QByteArray localAvatarBytes() const { return _localAvatarBytes; }
    bool isSavingUserName() const { return _isSavingUserName; }
    bool isUploadingAvatar() const { return _isUploadingAvatar; }
    bool isLoadingQuality() const { return _isLoadingQuality; }
    QString selectedQualityKey() const { return _selectedQualityKey; }
    QList<KugouQualityChoice> qualityOptions() const { return _qualityOptions; }
    KugouAccountVipCard *vipCard() const { return m_card; }
    // The option shown as selected: the first with the selected key among the player's options,
    // or among the built-in ones while none are held.
    std::optional<KugouQualityChoice> _selectedQualityOption() const;
    QList<KugouQualityChoice> sheetOptions() const;
    // The quality row's value: the selected option's title in the active language, or "".
    QString qualityRowText() const;

    // Nickname.
    QCoro::Task<> _showUserNameEditor();
    QCoro::Task<> _updateUserName(QString name);
    // Avatar: the picker, then the preparation on a worker thread, then the upload.
    QCoro::Task<> _pickAvatarPhoto();
    QCoro::Task<> _updateAvatar(QString path);
    // Thread-safe: reads, turns upright, cuts the centre square and finds the first JPEG within
    // the limit, from min(side, 1024) down to 100 pixels and quality 92 down to 32.
    static KugouAvatarBuild _buildAvatarUploadBytes(const QString &path, qint64 byteLimit = kAvatarByteLimit);
    static QList<int> _candidateSides(int side);
    static QString _formatErrorMessage(const QString &errorText, const QString &fallback);

    // Default quality.
    QCoro::Task<> _loadDefaultQuality();
    QCoro::Task<> _refreshDeviceQuality(bool showError);
    void _applyQualityState(const KugouMusicQualityState &state);
    QCoro::Task<> _showQualitySheet();
    QCoro::Task<> _selectQuality(KugouQualityChoice option);

    // How the nickname dialog answers; tests answer it themselves.
    using NameEditor = std::function<QCoro::Task<std::optional<QString>>(QWidget *, QString initialName)>;
    static void setNameEditorForTesting(NameEditor editor);

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();
    void toast(const QString &text);

    KugouMineAccountInputs m_inputs;
    std::shared_ptr<KugouMusicHomeService> m_service;
    QString _userName;
    QString _avatarUrl;
    QByteArray _localAvatarBytes;
    QString _selectedQualityKey = QStringLiteral("standard");
    QList<KugouQualityChoice> _qualityOptions;
    bool _isLoadingQuality = false;
    bool _isSavingUserName = false;
    bool _isUploadingAvatar = false;

    QWidget *m_column = nullptr;
    KugouAccountVipCard *m_card = nullptr;
    QAbstractButton *m_nameRow = nullptr;
    QAbstractButton *m_avatarRow = nullptr;
    QAbstractButton *m_qualityRow = nullptr;
};

// Opens the account page from the Mine tab with the tab's state, keeps the page up to date with
// it, and reloads the tab (forced, with the player's login) when the page closes.
QCoro::Task<> openKugouMineAccountPage(QWidget *context, KugouMusicHomeProvider *home);
