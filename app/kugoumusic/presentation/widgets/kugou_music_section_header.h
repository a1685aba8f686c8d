#pragma once

#include <QtWidgets/QWidget>

// A section title, with an optional action label and chevron; it reacts to no taps.
class KugouMusicSectionHeader : public QWidget {
    Q_OBJECT
public:
    KugouMusicSectionHeader(const QString &title, const QString &actionLabel = QString(), QWidget *parent = nullptr);
};
