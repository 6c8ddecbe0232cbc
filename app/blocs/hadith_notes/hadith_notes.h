#pragma once

#include <QHash>
#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>

class HadithNoteStore;

// The reader's notes on the hadiths of one collection, as a screen shows them: read once when
// made (or when the collection changes), changed through setNote(), which stores first and
// keeps in memory only what was stored. Short-lived: owned by the screen that shows the notes.
class HadithNotes : public QObject {
    Q_OBJECT
public:
    // store empty: the program's file.
    explicit HadithNotes(std::int64_t collection, QString storePath = {},
                         QObject *parent = nullptr);
    ~HadithNotes() override;

    std::int64_t collection() const { return _collection; }
    // Reads the notes of another collection.
    void setCollection(std::int64_t collection);

    // The note of the hadith, empty when it has none.
    QString note(std::int64_t hadithId) const { return _notes.value(hadithId); }
    bool hasNote(std::int64_t hadithId) const { return _notes.contains(hadithId); }
    int count() const { return int(_notes.size()); }

    // Stores text as the hadith's note (blank: removes it). False, with writeFailed(), when it
    // could not be stored; the note shown stays what is stored.
    bool setNote(std::int64_t hadithId, const QString &text);

Q_SIGNALS:
    void changed(std::int64_t hadithId);
    void writeFailed();

private:
    std::unique_ptr<HadithNoteStore> _store;
    std::int64_t _collection;
    QHash<std::int64_t, QString> _notes;
};
