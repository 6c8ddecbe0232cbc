#pragma once

#include <QPointer>

class Navigator;

// Reaches the application's navigator from anywhere, without a screen.
class MyNavigator {
public:
    QPointer<Navigator> navigationKey;

    // Closes the topmost route (a page or a dialog).
    void goBack();
    // Replaces the current route with "/home".
    void navigateToReplacement();
    // Replaces the whole stack (pages and dialogs) with a fresh "/home".
    void navigateToFreshHome();
};

// The one navigation service.
MyNavigator &navigationService();
