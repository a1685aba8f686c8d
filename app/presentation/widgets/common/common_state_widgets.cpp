/*
 * Builds the centred views a page shows in place of its content while it loads, when it has
 * nothing to show or after a failure. Each builder starts from the same centred column, fills it
 * from top to bottom and returns a new widget parented to the given context, which owns it. The
 * texts passed in go through localizedUiText() before they reach a label. The builders keep no
 * state, so a changed text means building a new view.
 */
#include "presentation/widgets/common/common_state_widgets.h"

#include "presentation/theme/theme_palette.h"
#include "generated/l10n/app_localizations.h"
#include "presentation/widgets/common/app_assets.h"
#include "presentation/widgets/common/app_button.h"
#include "presentation/widgets/common/gif_loading_widget.h"
#include "presentation/widgets/common/themed_label.h"
#include "presentation/widgets/common/ui_text.h"

#include <QtGui/QPainter>
#include <QtWidgets/QVBoxLayout>

namespace {

// A painted picture that follows the theme and the screen's pixel ratio.
class StateIcon : public QWidget {
public:
    enum class Kind { emptyMusic, error };
    StateIcon(Kind kind, int size, QWidget *parent)
        : QWidget(parent)
        , m_kind(kind)
    {
        setFixedSize(size, size);
        setObjectName(kind == Kind::error ? QStringLiteral("stateErrorIcon") : QStringLiteral("stateEmptyPicture"));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // The palette is read at each paint, so a theme change needs only a repaint and no stored
        // colours go stale.
        const ThemePalette p = ThemePalette::of(this);
        QPainter painter(this);
        if (m_kind == Kind::error) {
            AppAssets::paintErrorOutline(painter, QRectF(rect()), p.iconSecondary);
            return;
        }
        // The picture is requested for the widget's size and the screen's pixel ratio, which keeps
        // it sharp on high-density screens, and it is tinted with the theme's secondary icon
        // colour.
        const QPixmap picture = AppAssets::pixmap(QStringLiteral("assets/images/icon_not_music.png"), size(),
                                                  devicePixelRatioF(), p.iconSecondary);
        painter.drawPixmap(0, 0, picture);
    }

private:
    Kind m_kind;
};

// Returns the outer view and hands the inner layout back through column, replacing whatever the
// pointer held. Equal stretches above and below keep the column in the vertical middle at any
// height.
QWidget *centredColumn(QWidget *context, QVBoxLayout *&column)
{
    auto *view = new QWidget(context);
    auto *outer = new QVBoxLayout(view);
    outer->setContentsMargins(24, 24, 24, 24);
    outer->addStretch(1);
    column = new QVBoxLayout;
    column->setSpacing(12);
    outer->addLayout(column);
    outer->addStretch(1);
    return view;
}

ThemedLabel *centredLabel(const QString &text, ThemedLabel::Role role, QWidget *parent, const char *name)
{
    auto *label = new ThemedLabel(text, role, parent);
    label->setAlignment(Qt::AlignCenter);
    // Wrapping lets long translations run over several lines instead of widening the page.
    label->setWordWrap(true);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

} // namespace

QWidget *CommonStateWidgets::buildLoadingState(QWidget *context, const std::optional<QString> &message)
{
    QVBoxLayout *column = nullptr;
    QWidget *view = centredColumn(context, column);
    view->setObjectName(QStringLiteral("loadingState"));
    auto *indicator = new GifLoadingWidget(45, QColor::fromRgba(0xFF00BCD4), 800, view);
    column->addWidget(indicator, 0, Qt::AlignHCenter);
    // Only a missing message leaves the label out; an empty string still adds an empty label with
    // its spacing.
    if (message)
        column->addWidget(centredLabel(localizedUiText(context, *message), ThemedLabel::Role::primary, view,
                                       "stateMessage"));
    return view;
}

QWidget *CommonStateWidgets::buildEmptyState(QWidget *context, const QString &title, const QString &subtitle)
{
    QVBoxLayout *column = nullptr;
    QWidget *view = centredColumn(context, column);
    view->setObjectName(QStringLiteral("emptyState"));
    column->addWidget(new StateIcon(StateIcon::Kind::emptyMusic, 96, view), 0, Qt::AlignHCenter);
    column->addSpacing(4);
    column->addWidget(centredLabel(localizedUiText(context, title), ThemedLabel::Role::title, view, "stateTitle"));
    column->addWidget(
            centredLabel(localizedUiText(context, subtitle), ThemedLabel::Role::secondary, view, "stateSubtitle"));
    return view;
}

QWidget *CommonStateWidgets::buildErrorState(QWidget *context, const QString &title, const QString &message,
                                             std::function<void()> onRetry)
{
    QVBoxLayout *column = nullptr;
    QWidget *view = centredColumn(context, column);
    view->setObjectName(QStringLiteral("errorState"));
    column->addWidget(new StateIcon(StateIcon::Kind::error, 56, view), 0, Qt::AlignHCenter);
    column->addWidget(centredLabel(localizedUiText(context, title), ThemedLabel::Role::title, view, "stateTitle"));
    // A message that is empty or only white space gets no label, so callers with a single text
    // pass it as the title.
    if (!message.trimmed().isEmpty())
        column->addWidget(
                centredLabel(localizedUiText(context, message), ThemedLabel::Role::secondary, view, "stateMessage"));
    column->addSpacing(8);
    auto *retry = new AppButton(localizedUiText(context, S::of(context).retry()), AppButton::Kind::primary, view);
    retry->setObjectName(QStringLiteral("stateRetry"));
    // The callback is copied into the connection, so the caller's function object need not outlive
    // this call. With the view as context the connection ends when the view is destroyed. The
    // button is shown even without a callback, and a click then does nothing.
    QObject::connect(retry, &QAbstractButton::clicked, view, [onRetry] {
        if (onRetry)
            onRetry();
    });
    column->addWidget(retry, 0, Qt::AlignHCenter);
    return view;
}

// This builder and the three after it differ only in their two texts; the picture is the same for
// music, albums, artists and the scan library.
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
