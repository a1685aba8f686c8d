#pragma once

#include <QtCore/QStringList>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

// The A-to-Z and "#" index bar along a list's edge: 27 equal cells over its height; a press or a
// drag calls back with the letter under the pointer.
class AlphabetNavigation : public QWidget {
    Q_OBJECT
public:
    static const QStringList &letters();
    // The index letter of a name: Latin initials upper-cased, digits and symbols "#", Chinese
    // characters by the initial of their pinyin.
    static QString getFirstLetter(const QString &name);

    explicit AlphabetNavigation(std::function<void(const QString &)> onLetter, QWidget *parent = nullptr);
    void setCurrentLetter(const std::optional<QString> &letter);
    // Index of the cell at y on a bar of the given cell height; none when the height is not positive.
    static std::optional<int> cellAt(double y, double cellHeight);
    QSize sizeHint() const override { return QSize(20, 27 * 14); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void _handleTouch(double y);
    std::function<void(const QString &)> m_onLetter;
    std::optional<QString> m_current;
};

// The 80 x 80 bubble in the middle of a list that shows the letter jumped to.
class LetterBubble : public QWidget {
    Q_OBJECT
public:
    explicit LetterBubble(QWidget *parent = nullptr);
    void setLetter(const QString &letter);
    QString letter() const { return m_letter; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_letter;
};
