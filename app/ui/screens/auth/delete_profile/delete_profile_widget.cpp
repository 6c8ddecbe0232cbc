/*
 * Deletes an account in two steps, each with a DeleteProfileBloc of its own. The menu entry asks
 * for confirmation and then adds DeleteProfile; success opens the code dialog, whose confirm()
 * adds DeleteProfileConfirm. Once the code is accepted, the dialog closes, the stored token and
 * user name are removed and a fresh home screen is shown. An error leaves the current step in
 * place: the first shows the message as received, the second refuses the code.
 */
#include "ui/screens/auth/delete_profile/delete_profile_widget.h"

#include "core/logging.h"
#include "ui/screens/auth/account_messages.h"
#include "ui/screens/auth/delete_profile/delete_profile_bloc.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/snack_bar.h"
#include "utils/interface_text.h"
#include "utils/navigation/my_navigator.h"
#include "utils/settings/shared_pref.h"

#include <QPointer>

DeleteProfileWidget::DeleteProfileWidget(QWidget *parent)
    : AccountMenuEntry(QStringLiteral("assets/svg/trash.svg"), QStringLiteral("delete_login"),
                       parent),
      _bloc(new DeleteProfileBloc(this)) {
    connect(this, &QAbstractButton::clicked, this, &DeleteProfileWidget::activate);
    connect(_bloc, &BlocBase::stateChanged, this, &DeleteProfileWidget::render);
}

void DeleteProfileWidget::activate() {
    // The menu goes out of the way of the question; this entry and its machine stay.
    Q_EMIT menuShouldClose();
    // The question can outlive this entry; a confirmation after that does nothing.
    QPointer<DeleteProfileWidget> self(this);
    showAppDialog(new ConfirmDialog(QStringLiteral("Профилни ўчиришни\nхоҳлайсизми?"), [self] {
        if (self)
            self->_bloc->add(DeleteProfile{});
    }));
}

void DeleteProfileWidget::render() {
    const DeleteProfileState &state = _bloc->state();
    if (std::holds_alternative<DeleteProfileSuccessState>(state)) {
        Q_EMIT menuShouldClose();
        openAccountDialog(new DeleteProfileConfirmDialog, false);
    } else if (const auto *error = std::get_if<DeleteProfileErrorState>(&state)) {
        // The first step shows the server's text as it came.
        SnackBar::show(error->message, this);
    }
}

DeleteProfileConfirmDialog::DeleteProfileConfirmDialog(QWidget *parent)
    : CodeDialog(false, std::nullopt, parent), _bloc(new DeleteProfileBloc(this)) {
    connect(_bloc, &BlocBase::stateChanged, this, &DeleteProfileConfirmDialog::render);
}

void DeleteProfileConfirmDialog::confirm(const QString &code) {
    _bloc->add(DeleteProfileConfirm{code});
}

// render() starts this without awaiting it, after closeDialog(), so it uses no member of the
// dialog. If a removal throws a std::exception, the failure is logged, and the message and the
// fresh home still follow.
QCoro::Task<> DeleteProfileConfirmDialog::forgetAccount() {
    try {
        co_await SharedPref::remove(QString::fromLatin1(SharedPref::kTokenKey));
        co_await SharedPref::remove(QStringLiteral("username"));
    } catch (const std::exception &error) {
        qCWarning(dusarLog).noquote()
            << "the account settings could not be removed:" << error.what();
    }
    SnackBar::show(t(QStringLiteral("Профил ўчирилди.")));
    navigationService().navigateToFreshHome();
}

void DeleteProfileConfirmDialog::render() {
    const DeleteProfileState &state = _bloc->state();
    // Runs on every state change, so each state other than loading ends the button's loading look,
    // success and error alike.
    setLoading(std::holds_alternative<DeleteProfileLoadingState>(state));
    if (std::holds_alternative<DelProfCodeConfirmSuccessState>(state)) {
        closeDialog();
        forgetAccount();
    } else if (const auto *error = std::get_if<DeleteProfileErrorState>(&state)) {
        refuse(AccountMessages::errorText(error->message));
    }
}
