#pragma once

#include "ui/widgets/dialog_route.h"

class QAbstractButton;
class QScrollArea;

// The frame of the account dialogs: a rounded panel on the theme's scaffold background that
// scrolls its content, with a close button at its top right. The content brings its own
// insets; the frame adds none.
class AppDialog : public DialogRoute {
    Q_OBJECT
public:
    // Takes ownership of content.
    explicit AppDialog(QWidget *content, QWidget *parent = nullptr);

    QWidget *content() const { return _content; }
    QAbstractButton *closeButton() const;
    QScrollArea *scrollArea() const { return _scroll; }

protected:
    QSize panelSizeHint() const override;
    void restyle() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void placeCloseButton();

    QWidget *_content;
    QScrollArea *_scroll;
    class AppDialogCloseButton *_close;
};
