#include "ui/screens/books/request_sign_in.h"

#include "ui/widgets/app_dialog.h"
#include "ui/widgets/app_fonts.h"
#include "utils/constants/theme/custom_theme.h"
#include "utils/interface_text.h"
#include "utils/scale/screen_util.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {
std::function<void(QWidget *)> &presenter() {
    static std::function<void(QWidget *)> installed;
    return installed;
}

void showStandIn() {
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(du::wi(32), du::hi(40), du::wi(32), du::hi(32));
    auto *text = new QLabel(t(QString::fromUtf8(kSignInFirstMessage)), content);
    text->setObjectName(QStringLiteral("signInFirst"));
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignCenter);
    text->setMinimumWidth(du::wi(420));
    text->setFont(fonts::interfaceFont(du::sp(18), fonts::medium));
    text->setStyleSheet(QStringLiteral("color: %1;")
                            .arg(myTheme().theme().text.headlineSmall.color.name()));
    column->addWidget(text);
    showAppDialog(new AppDialog(content));
}
} // namespace

void setSignInPresenter(std::function<void(QWidget *)> installed) {
    presenter() = std::move(installed);
}

void requestSignIn(QWidget *from) {
    if (presenter())
        presenter()(from);
    else
        showStandIn();
}
