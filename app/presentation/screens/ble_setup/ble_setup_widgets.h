#pragma once

#include "presentation/navigation/route.h"
#include "presentation/widgets/common/app_dialog.h"
#include "presentation/widgets/common/app_button.h"

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <functional>
#include <optional>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

class QVBoxLayout;

// The set-up pages' own icons, drawn as vectors in the theme's colours.
class BleSetupIcon : public QWidget {
    Q_OBJECT
public:
    enum class Kind { bluetoothSearching, bluetoothDisabled, wifi, wifiOff, lock, error, eyeOpen, eyeClosed };
    enum class Tone { primary, secondary, destructive };

    BleSetupIcon(Kind kind, int size, Tone tone = Tone::secondary, QWidget *parent = nullptr);
    Kind kind() const { return m_kind; }
    void setKind(Kind kind);
    QSize sizeHint() const override { return QSize(m_size, m_size); }

    static void paint(QPainter &painter, Kind kind, const QRectF &rect, const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Kind m_kind;
    int m_size;
    Tone m_tone;
};

// The DAC product picture at the top of the set-up pages; the Bluetooth-searching icon when the
// picture cannot be drawn.
class BleSetupProductPicture : public QWidget {
    Q_OBJECT
public:
    static inline const QString kAsset = QStringLiteral("assets/images/icon_dac_r4.png");
    explicit BleSetupProductPicture(QWidget *parent = nullptr);
    void setAsset(const QString &asset);
    bool drawsFallback() const;
    QSize sizeHint() const override { return QSize(180, 72); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_asset = kAsset;
};

// One row of the device and network lists: a leading icon, a one-line title cut with an ellipsis
// (plain text), an optional trailing icon and an optional trailing button. Up and Down move to
// the neighbouring rows; Enter and Space press the row.
class BleSetupListRow : public QAbstractButton {
    Q_OBJECT
public:
    BleSetupListRow(BleSetupIcon::Kind icon, const QString &title, QWidget *parent = nullptr);
    QString title() const { return m_title; }
    // A lock (or any icon) at the trailing end.
    void setTrailingIcon(std::optional<BleSetupIcon::Kind> icon);
    bool hasTrailingIcon() const { return m_trailing.has_value(); }
    // A button at the trailing end; pressing the row presses it.
    void setTrailingButton(QAbstractButton *button);
    QAbstractButton *trailingButton() const { return m_button; }
    void setSelected(bool selected);
    QSize sizeHint() const override { return QSize(320, 60); }
    // The title as drawn in the row's width.
    QString elidedTitle() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QRect titleRect() const;
    void moveFocus(int step);

    BleSetupIcon::Kind m_icon;
    QString m_title;
    std::optional<BleSetupIcon::Kind> m_trailing;
    QAbstractButton *m_button = nullptr;
    bool m_selected = false;
    bool m_hover = false;
};

// A snack bar with the set-up's colour: red for failures, orange for a missing entry, green for
// success.
enum class BleSetupSnackTone { error, warning, success };
void showBleSetupSnackBar(QWidget *context, const QString &message, BleSetupSnackTone tone);

// A dialog of the set-up: an optional icon beside the title, the text (plain) and full-width
// buttons, each completing the dialog with its value.
struct BleSetupDialogButton {
    QString label;
    QVariant value;
    AppButton::Kind kind = AppButton::Kind::primary;
    QString objectName;
};
struct BleSetupDialogSpec {
    std::optional<BleSetupIcon::Kind> icon;
    QString title;
    QString message;
    QList<BleSetupDialogButton> buttons;
    bool dismissible = true;
    // Buttons side by side (two choices) or stacked full width.
    bool sideBySide = false;
    QString objectName;
    // Extra content below the text (a spinner).
    std::function<QWidget *(QWidget *card)> extra;
};
struct BleSetupDialog {
    RouteFuture future;
    QPointer<DialogRoute> route;
};
BleSetupDialog showBleSetupDialog(QWidget *context, const BleSetupDialogSpec &spec);
