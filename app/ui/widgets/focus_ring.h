#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

// The ring in the accent colour around the control that has the keyboard focus, drawn while the
// reader moves with the keyboard (Tab, Shift+Tab, a shortcut) and not after a click, nor while
// the reader only writes into a text field, nor when the focus passes on by itself (the focused
// control was hidden). One per application, made by install(); it follows the focus from widget
// to widget.
//
// A text field that draws its own focused outline sets "focusRingOwn" on its editor and takes no
// second ring inside it.
//
// A control may ask for the ring around a larger frame (a search field's outline): an ancestor
// with the property "focusRingFrame" set to true takes the ring in its place. The property
// "focusRingRadius" (pixels) sets the corner radius of the ring.
class FocusRing : public QObject {
    Q_OBJECT
public:
    // Makes the application's ring (once) and returns it.
    static FocusRing *install();
    static FocusRing *instance();

    // The widget the ring is drawn around now, or null while it is hidden.
    QWidget *target() const;
    // The ring itself while it shows (a child of the target's parent), or null.
    QWidget *ring() const;
    // Whether the last thing the reader did was a key press (the ring shows) or a click.
    bool keyboardMode() const { return _keyboard; }

    static constexpr int kWidth = 2;
    static constexpr int kGap = 2;

Q_SIGNALS:
    // The reader turned from the mouse to the keyboard or back (controls that ring a part of
    // themselves draw it again).
    void keyboardModeChanged(bool keyboard);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    FocusRing();
    void follow(QWidget *focused);
    void place();
    void hide();
    void setKeyboard(bool keyboard);

    QPointer<QWidget> _target;
    // Made again whenever the parent it was put in is deleted with it.
    QPointer<QWidget> _ring;
    bool _keyboard = false;
    // The focused control is being hidden: the focus that Qt passes on next was not moved by
    // the reader.
    bool _hidingFocus = false;
};
