#pragma once

#include "screens/music_screen/music_screen_rules.h"

#include <QtWidgets/QWidget>

#include <optional>

// The app bar's source icon: 22 high, the source's own picture or a letter mark for an app.
class MusicSourceIconView : public QWidget {
    Q_OBJECT
public:
    explicit MusicSourceIconView(QWidget *parent = nullptr);
    void setSource(MusicSourceType type, const std::optional<QString> &package);
    MusicSourceType type() const { return m_type; }
    std::optional<QString> package() const { return m_package; }
    QString asset() const { return MusicScreenRules::sourceIconAsset(m_type, m_package); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    MusicSourceType m_type = MusicSourceType::local;
    std::optional<QString> m_package;
};
