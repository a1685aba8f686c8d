#pragma once

#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

#include <functional>

class QTimer;

// A square picture from one of the DAC home's SVG assets, tinted with a colour of the theme.
void paintDacSvgIcon(QPainter &painter, const QRectF &rect, const QString &asset, const QColor &tint);

// One 64 px entry of a DAC home sheet: icon, label and, at the end, a spinner while busy or a
// check while selected. A selected entry has a light tint of its accent and an accent border.
class DacSheetOptionTile : public QAbstractButton {
    Q_OBJECT
public:
    struct Look {
        QString label;
        QString icon;
        QString selectedIcon;
        QString checkIcon;
        QColor accent;
        bool selected = false;
        bool busy = false;
    };
    explicit DacSheetOptionTile(QWidget *parent = nullptr);
    void setLook(const Look &look);
    const Look &look() const { return m_look; }
    QSize sizeHint() const override { return {320, 64}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void nextCheckState() override {}

private:
    Look m_look;
    QTimer *m_spin;
    int m_angle = 0;
};

// The frame and entries of the input and output sheets: the title, centred, over the entries
// 16 px apart. Each refresh reads the entries' state anew; Up and Down move between entries and
// Enter chooses one.
class DacOptionSheet : public QWidget {
    Q_OBJECT
public:
    using Reader = std::function<QList<DacSheetOptionTile::Look>()>;
    DacOptionSheet(const QString &title, Reader reader, QWidget *parent = nullptr);

    void refresh();
    QList<DacSheetOptionTile *> tiles() const { return m_tiles; }
    QString title() const { return m_title; }

Q_SIGNALS:
    // A tap on an entry that is not busy.
    void chosen(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString m_title;
    Reader m_reader;
    QList<DacSheetOptionTile *> m_tiles;
};
