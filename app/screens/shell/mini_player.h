#pragma once

#include <QtCore/QPointer>
#include <QtGui/QColor>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class MiniPlayerBinding;
class MiniPlayerCard;

// What the creator of a bar gives; with showsExternalPlayback only these texts, cover and state show.
struct MiniPlayerOptions {
    std::optional<QString> title;
    std::optional<QString> artist;
    std::optional<QString> artworkUrl;
    bool isPlaying = false;
    std::function<void()> onPlayPause;
    std::function<void()> onNext;
    std::function<void()> onTap;
    bool showsExternalPlayback = false;
    bool isDocked = false;
    std::optional<QColor> backgroundColor;
};

// The one mini player bar, for the pages that draw their own: floating at their bottom, with the
// built-in handlers (the command front end, toasts) and a tap that opens the now-playing page.
// Inside the shell it is an empty box of no size, so only the shell's docked bar shows.
class MiniPlayer : public QWidget {
    Q_OBJECT
public:
    using Options = MiniPlayerOptions;

    explicit MiniPlayer(Options options = Options(), QWidget *parent = nullptr);

    // Makes this bar the one that pages below the shell float (FloatingMiniPlayer).
    static void registerFloatingFactory();

    void setOptions(Options options);
    MiniPlayerCard *card() const { return m_card; }
    MiniPlayerBinding *binding() const { return m_binding; }
    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void bindProviders();
    void applyExternal();

    Options m_options;
    MiniPlayerCard *m_card;
    MiniPlayerBinding *m_binding = nullptr;
    bool m_suppressed = false;
};
