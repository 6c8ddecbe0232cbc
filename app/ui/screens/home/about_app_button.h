#pragma once

#include "ui/screens/home/menu_buttons.h"

// The menu bar's About entry: orange with white content while the pointer is over it,
// transparent with #777777 otherwise, under both themes. A tap opens the About dialog.
class AboutAppButton : public MenuEntry {
    Q_OBJECT
public:
    explicit AboutAppButton(QWidget *parent = nullptr);

    // Reads the version, then opens the dialog if this entry is still on screen.
    void open();

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
};

// The program's version as the platform's package information gives it.
QString packageVersion();
