/*
 * Sends each sign-in request through one replaceable function held in a static variable, and opens
 * the login page while that function is empty.
 */
#include "ui/screens/books/request_sign_in.h"

#include "ui/screens/auth/login/login_page.h"

namespace {
std::function<void(QWidget *)> &presenter() {
    static std::function<void(QWidget *)> installed;
    return installed;
}
} // namespace

void setSignInPresenter(std::function<void(QWidget *)> installed) {
    presenter() = std::move(installed);
}

void requestSignIn(QWidget *from) {
    if (presenter())
        presenter()(from);
    else
        showLoginPage(from);
}
