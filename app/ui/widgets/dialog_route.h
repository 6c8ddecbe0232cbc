#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

class QAbstractButton;
class RoundedBox;

// A modal dialog as a route of the app's navigator: a full-size overlay that dims the route
// below with a translucent black barrier and centres the dialog's panel. Subclasses put their
// content into panel().
//
// A tap on the barrier closes the dialog only while it is barrier-dismissible (the default).
// Escape presses the dialog's cancel button (its close or "no" button) when it has one, and
// otherwise closes a barrier-dismissible dialog. Tab and Shift+Tab go round the dialog's own
// controls; when the dialog closes, the focus goes back to the control that had it before.
class DialogRoute : public QWidget {
    Q_OBJECT
public:
    explicit DialogRoute(QWidget *parent = nullptr);

    bool barrierDismissible() const { return _barrierDismissible; }
    void setBarrierDismissible(bool dismissible) { _barrierDismissible = dismissible; }

    // The dialog's surface, drawn on the theme's scaffold background with rounded corners.
    QWidget *panel() const;
    double panelRadius() const;
    QColor panelColor() const;

    // Closes this dialog: pops it from the navigator that holds it, when it is that navigator's
    // topmost route (a dialog outside a navigator is hidden and deleted). Does nothing once the
    // dialog has been closed.
    void closeDialog();
    bool isClosed() const { return _closed; }

    // The button Escape presses.
    void setCancelButton(QAbstractButton *button);
    QAbstractButton *cancelButton() const;

    static QColor barrierColor() { return {0, 0, 0, 138}; }

protected:
    // The corner radius of the panel in pixels (applied at the next restyle).
    void setPanelRadius(double radius);
    // The size the panel would like; it is shrunk to fit the window less the outer margins.
    virtual QSize panelSizeHint() const;
    // Re-applies sizes, colours and texts; runs when the theme or the window size changes.
    virtual void restyle();
    // Places the panel again after its content changed: refreshes every size hint inside it.
    void relayoutPanel();
    // Places the panel with the size hints as they are (after a layout request).
    void placePanel();
    // The room the panel may take: the overlay less the outer margins.
    QRect availableRect() const;

    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    RoundedBox *_panel;
    QPointer<QAbstractButton> _cancel;
    bool _barrierDismissible = true;
    bool _barrierPressed = false;
    bool _closed = false;
};

// Shows dialog modally on the app's navigator (navigationService().navigationKey). Without a
// navigator the dialog is deleted and false returned.
bool showAppDialog(QWidget *dialog);
