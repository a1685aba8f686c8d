#pragma once

#include <QtWidgets/QWidget>

#include <functional>

class QLabel;
class QAbstractButton;

// The favourites pages' bar: the back arrow at the leading side (closes the page), the title view
// centred between 64 px insets and, when given, the search button at the trailing side.
class FavoritesHeader : public QWidget {
    Q_OBJECT
public:
    FavoritesHeader(QWidget *titleView, int height, std::function<void()> onSearch, QWidget *parent = nullptr);
    // The arrow's and the search icon's colour.
    void setForeground(const QColor &color);
    QAbstractButton *backButton() const { return m_back; }
    QAbstractButton *searchButton() const { return m_search; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *m_title;
    QAbstractButton *m_back;
    QAbstractButton *m_search = nullptr;
};

// The hub's title: the heart and the page's name.
class FavoritesHeaderTitle : public QWidget {
    Q_OBJECT
public:
    explicit FavoritesHeaderTitle(QWidget *parent = nullptr);
    QLabel *label() const { return m_label; }
    void setForeground(const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_label;
};
