#pragma once

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <optional>

// Introduction databases and volumes written by the tests themselves.
namespace muqaddima_fixture {

struct Section {
    std::optional<QString> title;
    QString content;
};
struct Review {
    std::optional<QString> arTitle;
    std::optional<QString> title;
    std::optional<QString> content;
};

inline void bindText(SQLite::Statement &statement, int index, const std::optional<QString> &value) {
    if (value)
        statement.bind(index, value->toStdString());
    else
        statement.bind(index);
}

// Writes the table kalvora_muqaddima with sections into db.
inline void writeSections(SQLite::Database &db, const QList<Section> &sections) {
    db.exec("CREATE TABLE kalvora_muqaddima (id INTEGER, uz_title TEXT, content TEXT)");
    SQLite::Statement insert(db, "INSERT INTO kalvora_muqaddima VALUES (?, ?, ?)");
    for (int i = 0; i < sections.size(); ++i) {
        insert.bind(1, i + 1);
        bindText(insert, 2, sections[i].title);
        insert.bind(3, sections[i].content.toStdString());
        insert.exec();
        insert.reset();
    }
}

// An assets folder of our own: the introduction database is written per test, the fonts and
// pictures are those of the installed assets. It becomes the assets folder of the process
// while it lives.
class AssetsRoot {
public:
    AssetsRoot() : _previous(qgetenv("DUSAR_ASSETS_ROOT")) {
        QDir().mkpath(_dir.filePath("assets"));
        const QDir installed(QString::fromLocal8Bit(_previous) + "/assets");
        for (const char *folder : {"fonts", "svg", "images", "languages"})
            QFile::link(installed.filePath(folder), _dir.filePath(QString("assets/") + folder));
        qputenv("DUSAR_ASSETS_ROOT", QFile::encodeName(_dir.path()));
    }
    ~AssetsRoot() { qputenv("DUSAR_ASSETS_ROOT", _previous); }
    AssetsRoot(const AssetsRoot &) = delete;
    AssetsRoot &operator=(const AssetsRoot &) = delete;

    QString databasePath() const { return _dir.filePath("assets/kalvora.muqaddima.encrypted.db"); }

    // Replaces the introduction database with one holding sections and reviews.
    void writeIntroduction(const QList<Section> &sections, const QList<Review> &reviews) const {
        QFile::remove(databasePath());
        SQLite::Database db(QFile::encodeName(databasePath()).toStdString(),
                            SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        writeSections(db, sections);
        db.exec(
            "CREATE TABLE kalvora_muqaddima_taqriz (ar_title TEXT, uz_title TEXT, content TEXT)");
        SQLite::Statement insert(db, "INSERT INTO kalvora_muqaddima_taqriz VALUES (?, ?, ?)");
        for (const Review &review : reviews) {
            bindText(insert, 1, review.arTitle);
            bindText(insert, 2, review.title);
            bindText(insert, 3, review.content);
            insert.exec();
            insert.reset();
        }
    }
    void removeIntroduction() const { QFile::remove(databasePath()); }

private:
    QByteArray _previous;
    QTemporaryDir _dir;
};

// Writes a volume file at path holding only an introduction table with sections (or no such
// table at all when sections is none); the screens of the introduction read nothing else.
inline void writeVolume(const QString &path, const std::optional<QList<Section>> &sections) {
    QFile::remove(path);
    SQLite::Database db(QFile::encodeName(path).toStdString(),
                        SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    db.exec("CREATE TABLE kalvora_kitaab (id INTEGER, ar_title TEXT, uz_title TEXT, "
            "uz_title_plain TEXT, content TEXT, kitaab_number INTEGER)");
    if (sections)
        writeSections(db, *sections);
}

} // namespace muqaddima_fixture
