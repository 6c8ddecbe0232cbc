#pragma once

#include <QString>

// How the account dialogs show a failure's text.
namespace AccountMessages {

// The account error-code table: "7001", "7003", "7005", "7006", "7007" become the texts of their
// "toast." keys, "7012" a fixed text in the reader's script; any other text stays as it is.
QString errorText(const QString &message);
// The registration dialog's own table: "7007" and "7006" become the texts of "toast.user_exists"
// and "toast.invalidUsername"; any other text stays as it is.
QString registerErrorText(const QString &message);

} // namespace AccountMessages
