#pragma once

#include "kit/theme/theme_palette.h"
#include "kit/widgets/common/painted_list_delegate.h"

#include <QtCore/QString>

#include <functional>
#include <optional>

// The idle card of a managed device: the model picture and a "more" button on top, the name,
// then the address and the online status. 100 px high with 16 below it; the card itself has
// no tap action, only its "more" button (painted and hit-tested here, not a widget).
class DeviceCardDelegate : public PaintedListDelegate {
    Q_OBJECT
public:
    static constexpr int kCardHeight = 100;
    static constexpr int kCardSpacing = 16;
    static constexpr int kMoreSize = 32;
    static constexpr QSize kPictureSize{73, 28};

    struct Card {
        QString name;
        QString address;
        std::optional<QString> model;
        bool online = false;
    };
    struct Paint {
        QRect rect; // the card, spacing excluded
        bool moreHovered = false;
        bool morePressed = false;
        qreal devicePixelRatio = 1.0;
        Qt::LayoutDirection direction = Qt::LeftToRight;
        ThemePalette palette;
        QString onlineText;
        QString offlineText;
    };

    explicit DeviceCardDelegate(QObject *parent = nullptr);

    // Room below the last card, so it can scroll clear of the shell's bottom chrome.
    void setBottomInset(int px) { m_bottomInset = px; }
    // Rows that show a card widget of their own (the connected player, a group, a DAC): the
    // widget's height, or none for a painted idle card. Such rows are not painted here.
    using WidgetRowHeight = std::function<std::optional<int>(const QModelIndex &index)>;
    void setWidgetRowHeight(WidgetRowHeight height) { m_widgetRowHeight = std::move(height); }
    int bottomInset() const { return m_bottomInset; }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

    // Paints one card; usable on a QImage in tests.
    static void paintCard(QPainter &painter, const Paint &context, const Card &card);
    // The card's part of a row and its "more" button.
    static QRect cardRect(const QRect &row);
    static QRect moreRect(const QRect &card, Qt::LayoutDirection direction);
    // The product picture of a model ("assets/images/…").
    static QString _getDeviceIcon(const std::optional<QString> &model);

Q_SIGNALS:
    void moreClicked(const QModelIndex &index);

protected:
    void paintRow(QPainter &painter, const RowPaintContext &context, const QModelIndex &index) const override;

private:
    int m_bottomInset = 0;
    WidgetRowHeight m_widgetRowHeight;
    QPersistentModelIndex m_hovered;
    QPersistentModelIndex m_pressed;
};
