#pragma once

#include <QString>

#include <optional>

// The input validators of the account forms. Each tests the whole text.
namespace Validators {

// A plain ASCII address: local part of letters, digits and ._%+-, "@", a domain of letters,
// digits, dots and hyphens ending in a dot and at least two letters.
bool isValidEmail(const QString &text);
// A telephone number: an optional "+", an optional country code of up to 3 digits, an area code
// of up to 4 digits (optionally in parentheses) and up to three more groups, the groups
// optionally separated by one "-", "." or blank.
bool isValidPhoneNumber(const QString &text);
// An address when the text holds "@", else a telephone number; none when valid, else the text of
// the key "toast.invalidUsername".
std::optional<QString> validateInput(const QString &text);
// An e-mail address in the wider sense, letter case ignored: a dotted local part or a quoted
// string (with folding white space and escapes), "@", a domain whose last label neither begins
// nor ends with a digit. Letters beyond ASCII (U+00A0-U+D7FF, U+F900-U+FDCF, U+FDF0-U+FFEF)
// count as letters.
bool isEmail(const QString &text);

} // namespace Validators
