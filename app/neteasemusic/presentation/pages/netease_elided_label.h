#pragma once

#include <QtGui/QColor>
#include <QtWidgets/QLabel>

// Plain text on one line (or two with wrap), cut with an ellipsis; a cut text shows whole in
// its tooltip. Its sides are the widget's: a leading text starts at the page's reading side
// whatever its script, and reads in its own direction (a Latin name cut on an Arabic page ends
// with its ellipsis at its right).
class NetEaseElidedLabel : public QLabel {
    Q_OBJECT
public:
    NetEaseElidedLabel(const QString &text, int pixels, QFont::Weight weight, const QColor &colour, QWidget *parent = nullptr,
                       int lines = 1);
    void setFullText(const QString &text);
    QString fullText() const { return m_full; }
    // Leading and trailing by the widget's direction, not the text's.
    void setAlignment(Qt::Alignment alignment);
    bool isCut() const { return m_cut; }
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void elide();
    QString m_full;
    Qt::Alignment m_alignment = Qt::AlignLeft | Qt::AlignVCenter;
    int m_lines;
    bool m_cut = false;
};
