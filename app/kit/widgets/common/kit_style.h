#pragma once

#include <QtWidgets/QProxyStyle>

// The app's widget style: every standard control (scroll bars, sliders, check and radio boxes,
// drop-downs, text fields, push buttons, menus) is drawn in the kit's look from the theme that
// is published above the widget, so no native-looking control reaches a screen. Installed once
// on the application; a control's text colours follow the theme as its page's palette changes.
class KitStyle : public QProxyStyle {
    Q_OBJECT
public:
    KitStyle();

    // Makes the kit style the application's style; safe to call again.
    static void install();
    // True when the widget draws with the kit style (directly or under a style sheet).
    static bool drawsWidget(const QWidget *widget);

    // Thickness of a scroll bar and the slider's measures.
    static constexpr int scrollBarExtent = 8;
    static constexpr int sliderThickness = 24;
    static constexpr int sliderHandle = 18;
    static constexpr int indicatorSize = 18;
    static constexpr int fieldRadius = 10;
    // Set to true on a control that sits on a ground of its own (a white box on a dark page) and
    // sets its colours itself: the theme's palette is then not laid over it.
    static constexpr const char *ownPaletteProperty = "kitOwnPalette";

    void polish(QWidget *widget) override;
    void unpolish(QWidget *widget) override;
    using QProxyStyle::polish;
    using QProxyStyle::unpolish;

    int pixelMetric(PixelMetric metric, const QStyleOption *option = nullptr, const QWidget *widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption *option = nullptr, const QWidget *widget = nullptr,
                  QStyleHintReturn *returnData = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex *option, SubControl sub,
                         const QWidget *widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget = nullptr) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static void applyThemePalette(QWidget *widget);
};
