#pragma once

#include "data/models/book_payload.h"

#include <QString>

// What the accessibility and keyboard tests show.
namespace a11y_samples {

// The volume whose kitaabs and baabs the reading screens list.
inline BookPayload volume() {
    BookPayload book;
    book.id = 236;
    book.title = QStringLiteral("Саҳиҳул Сарвона");
    return book;
}

} // namespace a11y_samples
