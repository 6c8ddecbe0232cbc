#pragma once

#include <QHash>
#include <QString>

#include <cstdint>
#include <memory>

namespace SQLite {
class Database;
}

// The reader's notes on hadiths: one plain text per hadith, by collection (the volume id) and
// hadith id, in a SQLite file of its own beside the bookmarks. A note is kept whatever happens
// to its volume (deleted, downloaded again), so it shows again when the hadith does; only
// removeAll() (signing out) or an empty note takes it away.
//
// Every change is one transaction with bound values. The file and its folder are the reader's
// alone (0600, 0700). A file that cannot be made, opened or written is reported once (debug log
// and the reader's one notice) and every operation then answers as for no notes, or false.
class HadithNoteStore {
public:
    static constexpr const char *kFileName = "hadith_notes.db";
    static constexpr int kLayoutVersion = 1;

    explicit HadithNoteStore(QString path);
    ~HadithNoteStore();
    HadithNoteStore(const HadithNoteStore &) = delete;
    HadithNoteStore &operator=(const HadithNoteStore &) = delete;

    // The program's file, beside the bookmarks in the application-support folder.
    static QString programPath();

    const QString &path() const { return _path; }

    // The hadith's note as the reader wrote it; empty when it has none (or the file cannot be
    // read).
    QString note(std::int64_t collection, std::int64_t hadithId);
    // Every note of one collection, by hadith id.
    QHash<std::int64_t, QString> notesOf(std::int64_t collection);
    // Keeps text as the hadith's note, replacing the one it had; a text of nothing but white
    // space removes the note. False when nothing was stored.
    bool setNote(std::int64_t collection, std::int64_t hadithId, const QString &text);
    // Every note gone (signing out). False when the file could not be emptied.
    bool removeAll();

private:
    SQLite::Database *_open();

    QString _path;
    std::unique_ptr<SQLite::Database> _db;
    bool _failed = false;
};
