#pragma once

#include "kugoumusic/presentation/widgets/kugou_cover_loader.h"

#include <QtCore/QString>
#include <QtWidgets/QWidget>

class KugouHeaderIconButton;
class QLabel;

// The tall picture header of the singer and category pages (428 high): the picture (a web
// address through the cover cache, a bundled one by name) or, without one, a dark gradient under
// our own texture; darkened towards the bottom so that it runs into the page; the back button at
// the top and, at the bottom, the title, an optional line under it, the follow button (when the
// hero has one) and the play button.
class KugouBrowseHero : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 428;
    KugouBrowseHero(bool withFollow, QWidget *parent = nullptr);

    void setContent(const QString &title, const QString &subtitle, const QString &imagePath);
    void setFallbackColors(quint32 top, quint32 bottom);
    void setFollowed(bool followed);
    QLabel *titleLabel() const { return m_title; }
    QLabel *subtitleLabel() const { return m_subtitle; }
    KugouHeaderIconButton *playButton() const { return m_play; }
    KugouHeaderIconButton *backButton() const { return m_back; }

Q_SIGNALS:
    void backRequested();
    void followRequested();
    void playRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void place();
    QString m_imagePath;
    quint32 m_top;
    quint32 m_bottom;
    KugouCoverLoader m_loader;
    KugouHeaderIconButton *m_back;
    KugouHeaderIconButton *m_follow = nullptr;
    KugouHeaderIconButton *m_play;
    QLabel *m_title;
    QLabel *m_subtitle;
};
