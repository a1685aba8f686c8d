#pragma once

#include "remotertc/screens/remote_palette.h"

#include <QtCore/QString>
#include <QtCore/QTimer>
#include <QtWidgets/QAbstractButton>

namespace remotescreen {

// A round panel button: an icon tinted with the text colour, dimmed to 35 % when disabled.
class CompactControlButton : public QAbstractButton {
    Q_OBJECT
public:
    CompactControlButton(QString asset, QString label, QWidget *parent = nullptr);
    void setButtonSize(double size);
    void setLabel(const QString &label) { m_label = label; }
    void setActive(bool active);
    void setPaletteFrom(const RemotePalette &palette);
    QString label() const { return m_label; }
    double buttonSize() const { return m_size; }
    bool event(QEvent *event) override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QString m_asset;
    QString m_label;
    double m_size = 30;
    bool m_active = false;
    double m_opacity = 1;
    QTimer m_fade;
    RemotePalette m_palette;
};

} // namespace remotescreen
