/*
 * Builds ready-made loading, empty and error views from one shared box layout. Each builder fills
 * the box with factories for its picture, labels and button, wraps it in a state view that has a
 * look for that one state, and then hands over the text to show. The themed empty states differ
 * only in the strings they pass on.
 */
#include "kit/widgets/common/common_state_widgets.h"

#include "kit/theme/theme_palette.h"
#include "generated/l10n/app_localizations.h"
#include "kit/widgets/common/app_assets.h"
#include "kit/widgets/common/app_button.h"
#include "kit/widgets/common/gif_loading_widget.h"
#include "kit/widgets/common/state_view.h"
#include "kit/widgets/common/themed_label.h"
#include "kit/widgets/common/ui_text.h"

#include <QtGui/QPainter>
#include <QtWidgets/QLayout>

namespace {

// A painted picture that follows the theme and the screen's pixel ratio.
class StateIcon : public QWidget {
public:
    enum class Kind { emptyMusic, error };
    StateIcon(Kind kind, int size, QWidget *parent)
        : QWidget(parent)
        , m_kind(kind)
    {
        // The fixed size is also the drawing size: both pictures are painted to fill the whole
        // widget.
        setFixedSize(size, size);
        setObjectName(kind == Kind::error ? QStringLiteral("stateErrorIcon") : QStringLiteral("stateEmptyPicture"));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const ThemePalette p = ThemePalette::of(this);
        QPainter painter(this);
        // The error sign is drawn by the painter at the widget's size; the empty picture is an
        // asset requested at the current size, pixel ratio and tint on each paint.
        if (m_kind == Kind::error) {
            AppAssets::paintErrorOutline(painter, QRectF(rect()), p.iconSecondary);
            return;
        }
        const QPixmap picture = AppAssets::pixmap(QStringLiteral("assets/images/icon_not_music.png"), size(),
                                                  devicePixelRatioF(), p.iconSecondary);
        painter.drawPixmap(0, 0, picture);
    }

private:
    Kind m_kind;
};

// The kit's look: the box's column in its middle, 24 px in from its edges.
StateViewLook::Box kitStateBox()
{
    StateViewLook::Box box;
    box.place = StateViewLook::Box::Place::middle;
    box.margins = QMargins(24, 24, 24, 24);
    box.spacing = 12;
    box.pictureAlignment = Qt::AlignHCenter;
    return box;
}

// Returns a factory, not a label: the label is made when the factory is called with its parent.
// The name is captured as a bare pointer, so it must outlive the factory, as the string literals
// passed here do.
std::function<QLabel *(QWidget *)> kitStateLabel(ThemedLabel::Role role, const char *name, const QString &text = {})
{
    return [role, name, text](QWidget *parent) {
        auto *label = new ThemedLabel(text, role, parent);
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        label->setObjectName(QString::fromLatin1(name));
        return label;
    };
}

StateView *kitStandAloneState(StateViewLook::Box box, StateView::Shown shown, QWidget *context, const char *name)
{
    // The box goes into the slot for the state shown, and the other two slots keep their defaults.
    // The view is therefore meant for that one state, and a caller must pass the same state as the
    // show call it makes afterwards.
    StateViewLook look;
    look.objectName = QString::fromLatin1(name);
    (shown == StateView::Shown::spinner ? look.loading : shown == StateView::Shown::error ? look.error : look.empty) = std::move(box);
    return new StateView(std::move(look), nullptr, shown, context);
}

} // namespace

QWidget *CommonStateWidgets::buildLoadingState(QWidget *context, const std::optional<QString> &message)
{
    StateViewLook::Box box = kitStateBox();
    box.picture = [](QWidget *parent) { return new GifLoadingWidget(45, QColor::fromRgba(0xFF00BCD4), 800, parent); };
    // Without a message no label factory is set, and the spinner is shown with an empty string.
    if (message)
        box.text = kitStateLabel(ThemedLabel::Role::primary, "stateMessage");
    StateView *view = kitStandAloneState(std::move(box), StateView::Shown::spinner, context, "loadingState");
    view->showSpinner(message.value_or(QString()));
    return view;
}

QWidget *CommonStateWidgets::buildEmptyState(QWidget *context, const QString &title, const QString &subtitle)
{
    StateViewLook::Box box = kitStateBox();
    box.picture = [](QWidget *parent) { return new StateIcon(StateIcon::Kind::emptyMusic, 96, parent); };
    box.pictureGap = 4;
    // The title is translated here and built into its label, while the subtitle's label starts
    // empty and its text is passed through showEmpty.
    box.title = kitStateLabel(ThemedLabel::Role::title, "stateTitle", localizedUiText(context, title));
    box.text = kitStateLabel(ThemedLabel::Role::secondary, "stateSubtitle");
    StateView *view = kitStandAloneState(std::move(box), StateView::Shown::empty, context, "emptyState");
    view->showEmpty(subtitle);
    return view;
}

QWidget *CommonStateWidgets::buildErrorState(QWidget *context, const QString &title, const QString &message,
                                             std::function<void()> onRetry)
{
    StateViewLook::Box box = kitStateBox();
    box.picture = [](QWidget *parent) { return new StateIcon(StateIcon::Kind::error, 56, parent); };
    box.title = kitStateLabel(ThemedLabel::Role::title, "stateTitle", localizedUiText(context, title));
    // A message of nothing but spaces counts as none, so the column has no label for it; the
    // message itself is still passed to showError.
    if (!message.trimmed().isEmpty())
        box.text = kitStateLabel(ThemedLabel::Role::secondary, "stateMessage");
    box.retryGap = 8;
    // The context is captured as a raw pointer and used for the button's text when the factory
    // runs, so it must still be alive then.
    box.retry = [context](QWidget *parent) {
        auto *retry = new AppButton(localizedUiText(context, S::of(context).retry()), AppButton::Kind::primary, parent);
        retry->setObjectName(QStringLiteral("stateRetry"));
        return retry;
    };
    StateView *view = kitStandAloneState(std::move(box), StateView::Shown::error, context, "errorState");
    // The retry action is handed over before the error is shown, so it is already in place when
    // the view switches to that state.
    view->setOnRetry(std::move(onRetry));
    view->showError(message);
    return view;
}

QWidget *CommonStateWidgets::buildMusicEmptyState(QWidget *context)
{
    const S &s = S::of(context);
    return buildEmptyState(context, s.noMusic(), s.noMusicFilesFound());
}

QWidget *CommonStateWidgets::buildAlbumEmptyState(QWidget *context)
{
    const S &s = S::of(context);
    return buildEmptyState(context, s.noAlbums(), s.noAlbumsFound());
}

QWidget *CommonStateWidgets::buildArtistEmptyState(QWidget *context)
{
    const S &s = S::of(context);
    return buildEmptyState(context, s.noArtists(), s.noArtistsFound());
}

QWidget *CommonStateWidgets::buildScanLibraryEmptyState(QWidget *context)
{
    const S &s = S::of(context);
    return buildEmptyState(context, s.noScanLibrary(), s.noScanFoldersAdded());
}

void CommonStateWidgets::clearLayout(QLayout *layout)
{
    // takeAt removes the item from the layout and passes ownership here, so both deletes are
    // needed; it returns null once the layout is empty, which ends the loop. The widget is read
    // before its item goes, and is null for a spacer, which delete accepts. Widgets are destroyed
    // at once, not later from the event loop, so do not call this from a signal handler of a
    // widget in the layout.
    while (QLayoutItem *item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}
