/*
 * Serves one collection's notes from a hash filled from the store, so lookups do not go back to
 * the store.
 */
#include "blocs/hadith_notes/hadith_notes.h"

#include "data/repositories/hadith_note_store.h"

// _store must stay declared before _notes, whose initializer already reads through it.
HadithNotes::HadithNotes(std::int64_t collection, QString storePath, QObject *parent)
    : QObject(parent), _store(std::make_unique<HadithNoteStore>(
                           storePath.isEmpty() ? HadithNoteStore::programPath() : storePath)),
      _collection(collection), _notes(_store->notesOf(collection)) {}

HadithNotes::~HadithNotes() = default;

void HadithNotes::setCollection(std::int64_t collection) {
    _collection = collection;
    _notes = _store->notesOf(collection);
}

bool HadithNotes::setNote(std::int64_t hadithId, const QString &text) {
    if (!_store->setNote(_collection, hadithId, text)) {
        Q_EMIT writeFailed();
        return false;
    }
    // A blank text drops the entry, so hasNote() and count() no longer see it; other text is kept
    // untrimmed.
    if (text.trimmed().isEmpty())
        _notes.remove(hadithId);
    else
        _notes.insert(hadithId, text);
    Q_EMIT changed(hadithId);
    return true;
}
