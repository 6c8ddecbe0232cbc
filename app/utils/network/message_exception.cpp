/*
 * Keeps the text twice: as UTF-8 for what(), unchanged for text().
 */
#include "utils/network/message_exception.h"

MessageException::MessageException(QString text)
    : std::runtime_error(text.toStdString()), _text(std::move(text)) {}
