/*
 * Fills in StateViewLook values for the loading, error and empty states of the Apple Music pages.
 * Widgets are not built here: each look carries factories that create a label, a retry button or a
 * spinner once they are given a parent. The two shared builders, appleStateLabel and appleRetry,
 * return such factories with their settings captured, and the four public functions combine them
 * with heights, margins and object names. Colours come from AppleMusicStyle::dark(), whatever the
 * theme.
 */
#include "applemusic/presentation/widgets/apple_music_state_looks.h"

#include "applemusic/presentation/widgets/apple_music_module_section.h"
#include "applemusic/presentation/widgets/apple_music_spinner.h"
#include "applemusic/presentation/widgets/apple_music_style.h"
#include "kit/widgets/common/app_assets.h"
#include "kit/widgets/common/ui_text.h"
#include "kit/theme/text_colour.h"

#include <QtGui/QPainter>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

namespace {

using Box = StateViewLook::Box;

// A wrapping plain-text label; a font without a weight keeps the page's.
std::function<QLabel *(QWidget *)> appleStateLabel(int pixels, std::optional<QFont::Weight> weight, QColor AppleMusicStyle::*colour,
                                                   Qt::Alignment alignment, const char *name = nullptr)
{
    // Captures by value because the factory outlives this call. The name is captured as a bare
    // pointer, so it has to be a string that lives on, such as a literal.
    return [=](QWidget *parent) {
        auto *label = new QLabel(parent);
        if (name)
            label->setObjectName(QString::fromLatin1(name));
        // Keeps markup in a message from being rendered as rich text.
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(alignment);
        label->setWordWrap(true);
        // Only the pixel size is set on this font, so family and weight are still inherited from
        // the parent. With a weight given, the style's own font replaces it, built on the
        // application's font.
        QFont font;
        font.setPixelSize(pixels);
        if (weight)
            font = AppleMusicStyle::font(pixels, *weight);
        label->setFont(font);
        // The colour is a pointer to a member, which lets one builder serve errorText, stateText
        // and primaryText.
        setTextColour(label, AppleMusicStyle::dark().*colour);
        return label;
    };
}

// A flat retry in the accent colour, underlined under the pointer when asked.
std::function<QAbstractButton *(QWidget *)> appleRetry(const QString &text, const char *name, int pixels, const QString &padding,
                                                       bool underline)
{
    return [=](QWidget *parent) {
        // Translated once, when the button is built; a view that has to follow a language change
        // also needs retryText, as inlineError() sets.
        auto *retry = new QPushButton(localizedUiText(parent, text), parent);
        retry->setObjectName(QString::fromLatin1(name));
        retry->setFlat(true);
        retry->setCursor(Qt::PointingHandCursor);
        // The three values are filled in by one arg() call, giving for example "color: #fa2d48",
        // "font-size: 15px" and "padding: 4px 12px". The hover rule is a separate block added only
        // when asked for.
        retry->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: none; font-size: %2px; padding: %3; }")
                                     .arg(AppleMusicStyle::dark().accent.name(), QString::number(pixels), padding)
                             + (underline ? QStringLiteral("QPushButton:hover { text-decoration: underline; }") : QString()));
        return retry;
    };
}

// An error text without the client's details, in the active language.
QString appleErrorWords(const QWidget *view, const QString &text)
{
    // The order matters: the text is reduced to what the user may read first, and that result is
    // what gets translated.
    return localizedUiText(view, AppleMusicModuleSection::userErrorText(text));
}

} // namespace

StateViewLook AppleMusicStates::list(int spinnerHeight, int messageHeight)
{
    StateViewLook look;
    look.loading.height = spinnerHeight;
    look.loading.picture = [](QWidget *parent) {
        auto *spinner = new AppleMusicSpinner(28, parent);
        spinner->setObjectName(QStringLiteral("apple-collection-spinner"));
        return spinner;
    };
    look.loading.pictureAlignment = Qt::AlignCenter;
    look.error.height = messageHeight;
    look.error.place = Box::Place::packed;
    look.error.spacing = 10;
    // Error messages pass through appleErrorWords before they are shown; the empty text is not
    // given such a step here.
    look.error.words = appleErrorWords;
    look.error.text = appleStateLabel(14, QFont::Normal, &AppleMusicStyle::errorText, Qt::AlignCenter, "apple-collection-error");
    look.error.retry = appleRetry(QStringLiteral("重试"), "apple-collection-retry", 15, QStringLiteral("4px 12px"), true);
    look.empty.margins = QMargins();
    look.empty.height = messageHeight;
    look.empty.text = appleStateLabel(15, QFont::Normal, &AppleMusicStyle::stateText, Qt::AlignCenter, "apple-collection-empty");
    return look;
}

StateViewLook AppleMusicStates::songs()
{
    StateViewLook look;
    // Fixed heights, unlike list(): going from the spinner to an error or an empty chart makes the
    // box 100 px shorter.
    look.loading.height = 320;
    look.loading.picture = [](QWidget *parent) {
        auto *spinner = new AppleMusicSpinner(28, parent);
        spinner->setObjectName(QStringLiteral("apple-rank-song-spinner"));
        return spinner;
    };
    look.loading.pictureAlignment = Qt::AlignCenter;
    look.error.height = 220;
    look.error.place = Box::Place::packed;
    look.error.spacing = 8;
    look.error.text = appleStateLabel(15, QFont::Normal, &AppleMusicStyle::errorText, Qt::AlignCenter, "apple-rank-song-error");
    look.error.retry = appleRetry(QStringLiteral("重试"), "apple-rank-song-retry", 15, QStringLiteral("4px 12px"), true);
    look.empty.height = 220;
    look.empty.margins = QMargins();
    look.empty.text = appleStateLabel(16, QFont::Normal, &AppleMusicStyle::stateText, Qt::AlignCenter, "apple-rank-song-empty");
    return look;
}

StateViewLook AppleMusicStates::inlineError()
{
    StateViewLook look;
    look.objectName = QStringLiteral("apple-inline-error");
    look.retranslates = true;
    look.error.row = true;
    // The 40 px on the left clear the mark painted by the backdrop: it starts at 12 and is 18
    // wide, which leaves a gap of 10.
    look.error.margins = QMargins(40, 8, 6, 8);
    look.error.spacing = 8;
    look.error.words = appleErrorWords;
    look.error.text = appleStateLabel(13, std::nullopt, &AppleMusicStyle::primaryText, Qt::AlignLeft | Qt::AlignVCenter,
                                      "apple-inline-error-text");
    // The message takes the spare width, which pushes the retry to the end of the row.
    look.error.textStretch = 1;
    look.error.retry = appleRetry(QStringLiteral("重试"), "apple-inline-retry", 14, QStringLiteral("4px 10px"), true);
    // Supplies the button's text again for a given view, as the factory above translates it only
    // at creation.
    look.error.retryText = [](const QWidget *view) { return localizedUiText(view, QStringLiteral("重试")); };
    look.error.retryAlignment = {};
    look.backdrop = [](QPainter &painter, const QWidget *view) {
        // The service's red, softened on black, and the error mark: a ring with an exclamation,
        // 18 px, on the reading side's start.
        const QColor mark(0xFF, 0x6B, 0x81);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0xFF, 0x2D, 0x55, 0x2E));
        painter.drawRoundedRect(QRectF(view->rect()), 10, 10);
        // In a view 300 px wide the mark starts at 12, or at 270 when the view is right to left.
        const qreal x = view->isRightToLeft() ? view->width() - 12 - 18 : 12;
        const QRectF ring(x, (view->height() - 18) / 2.0, 18, 18);
        painter.setPen(QPen(mark, 1.8));
        // Without clearing the brush the ring would be filled with the tint of the box.
        painter.setBrush(Qt::NoBrush);
        // The inset of 1 px keeps the 1.8 px stroke, half of which falls outside the ellipse,
        // within the 18 px square.
        painter.drawEllipse(ring.adjusted(1, 1, -1, -1));
        // The round cap turns the single point below into a dot 2 px wide. The bar's cap ends at
        // 11.5 and the dot begins at 12.5, so they stay 1 px apart.
        painter.setPen(QPen(mark, 2, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(ring.center().x(), ring.top() + 5), QPointF(ring.center().x(), ring.top() + 10.5));
        painter.drawPoint(QPointF(ring.center().x(), ring.top() + 13.5));
    };
    return look;
}

StateViewLook AppleMusicStates::configError()
{
    // Only the error box is filled in, since this look stands for a single state.
    StateViewLook look;
    look.objectName = QStringLiteral("apple-config-error");
    look.error.place = Box::Place::packed;
    look.error.spacing = 12;
    look.error.picture = [](QWidget *parent) {
        auto *icon = new QLabel(parent);
        // The pixmap is requested at the parent's device pixel ratio, so the 34 px icon stays
        // sharp on dense screens.
        icon->setPixmap(AppAssets::pixmap(QStringLiteral("assets/images/applemusic/settings.svg"), QSize(34, 34),
                                          parent->devicePixelRatioF(), AppleMusicStyle::dark().secondaryText));
        icon->setAlignment(Qt::AlignCenter);
        return icon;
    };
    const auto text = appleStateLabel(15, std::nullopt, &AppleMusicStyle::stateText, Qt::AlignCenter);
    // Wraps the shared factory to bound the width between 360 and 420 px; a word-wrapping label
    // has no firm width of its own and could otherwise settle into a narrow column. The inner
    // factory is copied in because the look outlives this function.
    look.error.text = [text](QWidget *parent) {
        QLabel *label = text(parent);
        label->setMinimumWidth(360);
        label->setMaximumWidth(420);
        return label;
    };
    look.error.textAlignment = Qt::AlignHCenter;
    look.error.retry = appleRetry(QStringLiteral("已配置后点此重试"), "apple-config-retry", 15, QStringLiteral("6px 12px"), false);
    return look;
}
