#pragma once

#include <QtWidgets/QPushButton>

// A tab of a two-tab playlists header (the Mine tab's, the playlists page's). When the row is too
// narrow for both labels at their widths (a long translation, with the chosen tab's bold type),
// the chosen tab keeps its whole label and the other is cut in its middle, so that its count still
// shows, its whole text in the tooltip.
class KugouFittedTab : public QPushButton {
public:
    explicit KugouFittedTab(QWidget *parent);

    void setLabel(const QString &label, bool chosen);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // The label is cut once the row has laid the tabs out at their new widths; until then it
    // reads whole.
    void refit();
    void fit();

    QString m_label;
    bool m_chosen = false;
};
