/*
 * Declares a button that keeps its own copy of a lyric candidate beside the strings it shows, so
 * its owner can read the candidate back from the card.
 */
#pragma once

#include "screens/lyrics/lyric_candidate.h"

#include <QtWidgets/QAbstractButton>

// One candidate of the result sheet: title and tag chip, artist, description.
class LyricCandidateCard : public QAbstractButton {
    Q_OBJECT
public:
    LyricCandidateCard(const LyricCandidate &candidate, const QString &typedArtist, QWidget *parent = nullptr);
    // Refers to the card's own member, so it is valid only while the card lives.
    const LyricCandidate &candidate() const { return m_candidate; }
    QString artistText() const { return m_artist; }
    // The same hint however long the texts are.
    QSize sizeHint() const override { return QSize(320, 76); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void refreshTexts();
    LyricCandidate m_candidate;
    QString m_typedArtist;
    QString m_tag;
    QString m_artist;
    QString m_description;
    bool m_muted = false;
    bool m_hover = false;
};
