#pragma once

class QAbstractButton;
class QColor;
class QKeyEvent;
class QPainter;
class QStyleOption;
class QWidget;

// When a focus frame shows: on a desktop only for focus that came from the keyboard (Tab,
// Backtab, a shortcut, or a key that moved it), never after a click. Every painted focus ring
// asks shows(); a style sheet selects [keyboardFocus="true"] in place of :focus.
class FocusFrame {
public:
    // Whether widget has the focus and it came from the keyboard.
    static bool shows(const QWidget *widget);
    // Whether an item painter draws its item's focus: the current item of a view that the
    // keyboard focused.
    static bool shows(const QStyleOption &option);
    // The dynamic property that tells a keyboard focus, kept on every widget that takes focus.
    static constexpr char kProperty[] = "keyboardFocus";
    // Starts following focus changes; done once when the application starts.
    static void install();
    // The round light of a round button that is lit (under the pointer, pressed or focused): a disc
    // 2 px inside the widget in fill. The painter keeps no pen and fill as its brush.
    static void paintDisc(QPainter &painter, const QWidget *widget, const QColor &fill);
    // Return and Enter click an enabled button as Space does, and take the key; false for any
    // other key, which the caller hands on to its base class.
    static bool clickOnEnter(QAbstractButton *button, QKeyEvent *event);
};
