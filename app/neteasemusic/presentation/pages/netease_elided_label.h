#pragma once

#include <QtGui/QColor>
#include <QtWidgets/QLabel>

// Plain text on one line (or two with wrap), cut with an ellipsis; a cut text shows whole in
// its tooltip.
class NetEaseElidedLabel : public QLabel {
    Q_OBJECT
public:
    NetEaseElidedLabel(const QString &text, int pixels, QFont::Weight weight, const QColor &colour, QWidget *parent = nullptr,
                       int lines = 1);
    void setFullText(const QString &text);
    QString fullText() const { return m_full; }
    bool isCut() const { return m_cut; }
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void elide();
    QString m_full;
    int m_lines;
    bool m_cut = false;
};
