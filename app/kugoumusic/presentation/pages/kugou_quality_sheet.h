#pragma once

#include "kugoumusic/data/models/kugou_device_reply.h"
#include "kugoumusic/presentation/widgets/kugou_widget_kit.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

// One choice of the default quality sheet. Built-in options have their texts translated; the
// player's own options show the player's text as it is.
struct KugouQualityChoice {
    QString key;
    QString title;
    QString subtitle;
    bool isPremium = false;
    bool isBuiltIn = false;
    bool operator==(const KugouQualityChoice &) const = default;
};

namespace KugouQualityChoices {

// The seven qualities the sheet knows, best first.
const QList<KugouQualityChoice> &_builtInQualityOptions();
// A built-in option with exactly the player's key (trimmed) is used whole; any other key is a
// member-only option of the player's own, titled with its label (or its key).
KugouQualityChoice _mapRemoteQualityOption(const KugouMusicQualityOption &option);
// Dolby and surround options are not offered.
bool _isHiddenQualityOption(const KugouQualityChoice &option);
// The player's options as the sheet lists them, in the player's order.
QList<KugouQualityChoice> visibleOptions(const QList<KugouMusicQualityOption> &options);
// Texts in the active language of the context.
QString _localizedQualityTitle(const QWidget *context, const KugouQualityChoice &option);
QString _localizedQualitySubtitle(const QWidget *context, const KugouQualityChoice &option);
// The mark beside a title: the ultra mark for DSD and 192 kHz, the ordinary one otherwise.
bool usesUltraBadge(const QString &key);

} // namespace KugouQualityChoices

// One row of the sheet: title, quality mark, the preview tag where shown, subtitle and the check
// mark (a blank of the same width on the other rows). The whole row is the button.
class KugouQualityOptionTile : public KugouEnterButton {
    Q_OBJECT
public:
    KugouQualityOptionTile(const KugouQualityChoice &option, bool selected, bool showTrialBadge, QWidget *parent = nullptr);
    const KugouQualityChoice &option() const { return m_option; }
    bool isSelectedRow() const { return m_selected; }
    bool showsTrialBadge() const { return m_trial; }
    QString titleText() const { return m_title; }
    QString subtitleText() const { return m_subtitle; }
    QSize sizeHint() const override { return QSize(400, 68); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    KugouQualityChoice m_option;
    bool m_selected;
    bool m_trial;
    QString m_title;
    QString m_subtitle;
};

// The sheet: a dark panel holding one row per option and nothing else. Arrow keys move, Enter
// chooses, Esc closes.
class KugouQualityPickerSheet : public QWidget {
    Q_OBJECT
public:
    KugouQualityPickerSheet(const QList<KugouQualityChoice> &options, const QString &selectedKey, bool showTrialBadges,
                            QWidget *parent = nullptr);
    QList<KugouQualityOptionTile *> rows() const { return m_rows; }
    QSize sizeHint() const override;

Q_SIGNALS:
    void chosen(const KugouQualityChoice &option);

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QList<KugouQualityOptionTile *> m_rows;
};

// Opens the sheet over a 55 % barrier; the chosen option (also the selected one again), or none
// when dismissed. Tests answer it themselves.
QCoro::Task<std::optional<KugouQualityChoice>> showKugouQualitySheet(QWidget *context, QList<KugouQualityChoice> options,
                                                                     QString selectedKey, bool showTrialBadges);
using KugouQualitySheetPresenter =
    std::function<QCoro::Task<std::optional<KugouQualityChoice>>(QWidget *, QList<KugouQualityChoice>, QString, bool)>;
void setKugouQualitySheetForTesting(KugouQualitySheetPresenter presenter);
