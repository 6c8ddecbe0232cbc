#pragma once

#include "../network/stub_process.h"

#include "blocs/books/books_state.h"
#include "data/models/book_payload.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

// Shared by the library tests.
namespace library_test {

// A state as text, so that a whole sequence compares (and prints) at once.
QString describe(const BooksState &state);

// The documents folder of the test's isolated home.
QString documents();

// Runs "dusarkalvora-cli make-volume" from DUSAR_BIN_DIR; false when it fails.
bool makeVolume(const QString &path, int kitaabs, int hadiths, int seed = 1);

// A catalogue row with the given id and title.
BookPayload book(std::int64_t id, const QString &title);

// Points both API versions and the site at address (the API under "api/", the site at its
// root) and rebuilds the shared clients.
void pointAt(const QString &siteAddress);
// Points them at a closed loopback port: every request fails as a connection error.
void goOffline();

// The program's diagnostic lines since the last clear, in order.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    QStringList lines() const;
    void clear();
    bool contains(const QString &line) const { return lines().contains(line); }
};

} // namespace library_test
