#pragma once

#include <QtWidgets/QWidget>

class QAbstractButton;
class QHBoxLayout;
class QLabel;

// The app bar of the add-device pages: an optional back arrow, the centred title (with room for
// a small indicator after it) and an optional widget at the trailing end.
class DeviceAddAppBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 56;

    DeviceAddAppBar(const QString &title, bool showBack, QWidget *parent = nullptr);
    void setShowBack(bool show);
    bool showsBack() const;
    QAbstractButton *backButton() const { return m_back; }
    QLabel *titleLabel() const { return m_title; }
    // Placed right after the title (a spinner while scanning).
    void setTitleAccessory(QWidget *widget);
    void setTrailing(QWidget *widget);

Q_SIGNALS:
    void backRequested();

private:
    QAbstractButton *m_back;
    QLabel *m_title;
    QHBoxLayout *m_titleRow;
    QHBoxLayout *m_row;
    QWidget *m_trailingSlot;
};
