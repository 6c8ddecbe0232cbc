/*
 * Passes navigation requests on to the Navigator in navigationKey, a QPointer that becomes null
 * when the Navigator is destroyed, making each request do nothing.
 */
#include "utils/navigation/my_navigator.h"

#include "utils/navigation/navigator.h"

MyNavigator &navigationService() {
    static MyNavigator navigator;
    return navigator;
}

void MyNavigator::goBack() {
    if (navigationKey)
        navigationKey->pop();
}

void MyNavigator::navigateToReplacement() {
    if (navigationKey)
        navigationKey->pushReplacementNamed(QStringLiteral("/home"));
}

void MyNavigator::navigateToFreshHome() {
    if (navigationKey)
        navigationKey->pushNamedAndRemoveAll(QStringLiteral("/home"));
}
