#pragma once

#include "utils/settings/text_list_store.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QSettings;
class QTimer;

// The per-user key-value preferences store: texts, doubles and lists of texts, kept in a file in
// the application-support folder. Writes are visible to later reads at once; the file is
// written once the changes have rested for kRestMs (a slider dragged across its steps writes it
// once, with the last value), by flush(), and when the application's event loop quits or the
// store goes. Each write replaces the file in one step (a temporary file renamed over it).
//
// The bookmark list ("bookmarkedHadiths") is read and written through the same key, but lives in
// a file of its own beside the settings file (a TextListStore): adding or removing one bookmark
// costs the same with ten as with ten thousand, and writing any other setting never touches it.
// A list that a settings file of an earlier build holds under that key is moved over once, when
// the store is made: it joins the stored list (every stored bookmark stays, the old list's
// bookmarks that are not stored yet are appended), so the move never deletes a bookmark. A move
// cut short loses nothing (the old list stays until the new file holds it).
//
// What cannot be read is never overwritten: a list setting holding a value that is not a list of
// texts is left as it is and every write to it is refused with a line in the debug log.
class PreferencesStore {
public:
    static constexpr const char *kBookmarksKey = "bookmarkedHadiths";
    static constexpr const char *kFileName = "shared_preferences.ini";
    static constexpr const char *kBookmarksFileName = "bookmarked_hadiths.db";
    // How long the changes rest before the settings file is written.
    static constexpr int kRestMs = 300;

    // The program's store, in the application-support folder.
    static PreferencesStore &instance();
    // A store on another settings file (the bookmark list beside it); for tools and benchmarks.
    // bookmarkIdentity tells two bookmark texts apart when an earlier list is moved over (empty:
    // by their text alone).
    explicit PreferencesStore(const QString &filePath,
                              TextListStore::Identity bookmarkIdentity = {});
    // How the program's store tells bookmark texts apart; set before instance() is first used
    // (the program's start and the tools set it before anything reads a setting).
    static void useBookmarkIdentity(TextListStore::Identity identity);
    ~PreferencesStore();
    PreferencesStore(const PreferencesStore &) = delete;
    PreferencesStore &operator=(const PreferencesStore &) = delete;

    QString filePath() const;
    QString bookmarksFilePath() const;

    std::optional<QString> getString(const QString &key) const;
    void setString(const QString &key, const QString &value);
    std::optional<double> getDouble(const QString &key) const;
    void setDouble(const QString &key, double value);
    // An absent key, or one that cannot be read as a list, reads as an empty list.
    QStringList getStringList(const QString &key) const;
    // None when the key holds something that cannot be read as a list of texts; an absent key
    // gives an empty list.
    std::optional<QStringList> readStringList(const QString &key) const;
    // Refused (false, with a line in the debug log) when the key holds a value that cannot be
    // read as a list; false too when the list could not be written.
    bool setStringList(const QString &key, const QStringList &value);
    bool contains(const QString &key) const;
    // False when the key could not be removed (the bookmark list's file cannot be written).
    bool remove(const QString &key);
    // Writes pending changes to the file now. Returns whether they reached it: the answer is
    // about this write alone, whatever went wrong with the file before.
    bool flush();
    // Changes wait for their write (it comes once they have rested, or with flush()).
    bool isWritePending() const;

    // The bookmark list's own file. The bookmarks' owner reaches it here to add and remove one
    // entry at a time; None-returning operations mean the list cannot be used now (see
    // isBookmarkListWritable()).
    TextListStore &bookmarkList();
    // False while the settings file holds, under "bookmarkedHadiths", a list this build cannot
    // read (it is kept as it is and no bookmark write may replace it) or the list's own file
    // cannot be read.
    bool isBookmarkListWritable() const;

private:
    static bool isBookmarks(const QString &key);
    // The legacy list under "bookmarkedHadiths" in the settings file, moved to its own file.
    void _moveBookmarks(const TextListStore::Identity &identity);
    void _renewSettings();
    void _changed();

    std::unique_ptr<QSettings> _settings;
    std::unique_ptr<TextListStore> _bookmarks;
    // The settings file holds a bookmark list that cannot be read: left there, untouched.
    bool _legacyBookmarksUnreadable = false;
    std::unique_ptr<QTimer> _rest;
};
