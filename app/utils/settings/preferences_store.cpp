#include "utils/settings/preferences_store.h"

#include "core/logging.h"
#include "engine/platform_folders.h"
#include "utils/files/local_files.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QSettings>
#include <QThread>
#include <QTimer>

namespace {
// QSettings writes its whole file on the next turn of the event loop after every change: a
// slider dragged across its steps wrote the file once a step, on the interface thread. The
// store writes it itself, once the changes rest (and at the end of the run). The write is
// still QSettings' own: a temporary file renamed over the old one.
class RestingSettings : public QSettings {
public:
    explicit RestingSettings(const QString &path) : QSettings(path, QSettings::IniFormat) {}

protected:
    bool event(QEvent *event) override {
        if (event->type() == QEvent::UpdateRequest)
            return true;
        return QSettings::event(event);
    }
};

// Values carry their kind so that a text that looks like a number stays a text.
constexpr QLatin1StringView kTextTag("t:");
constexpr QLatin1StringView kDoubleTag("d:");
// A list is stored with a leading marker element so that one- and zero-element lists keep their
// kind in the ini format.
constexpr QLatin1StringView kListMarker("list");

// The list under key in settings; none when what is there is not a list of texts.
std::optional<QStringList> listIn(const QSettings &settings, const QString &key) {
    const QVariant value = settings.value(key);
    if (!value.isValid())
        return QStringList();
    QStringList list;
    switch (value.typeId()) {
    case QMetaType::QString:
    case QMetaType::QStringList:
        list = value.toStringList();
        break;
    case QMetaType::QVariantList:
        for (const QVariant &element : value.toList()) {
            if (element.typeId() != QMetaType::QString)
                return std::nullopt;
            list.append(element.toString());
        }
        break;
    default:
        return std::nullopt;
    }
    if (list.isEmpty() || list.first() != kListMarker)
        return std::nullopt;
    list.removeFirst();
    return list;
}

QByteArray fingerprintOf(const QStringList &texts) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(QByteArray::number(texts.size()));
    for (const QString &text : texts) {
        const QByteArray bytes = text.toUtf8();
        hash.addData(QByteArray::number(bytes.size()) + ':');
        hash.addData(bytes);
    }
    return hash.result();
}

// The settings file holds the reader's login and names: it is made for the reader alone before
// the first write (each write keeps the mode of the file it replaces).
const QString &privateFile(const QString &path) {
    dusar::files::makePrivateFolder(QFileInfo(path).absolutePath());
    dusar::files::createPrivateFile(path);
    return path;
}

void refuse(const QString &key, const char *why) {
    qCWarning(dusarLog).noquote()
        << QStringLiteral("The setting \"%1\" was not written: %2").arg(key, QLatin1String(why));
}
} // namespace

namespace {
TextListStore::Identity &programBookmarkIdentity() {
    static TextListStore::Identity identity;
    return identity;
}
} // namespace

void PreferencesStore::useBookmarkIdentity(TextListStore::Identity identity) {
    programBookmarkIdentity() = std::move(identity);
}

PreferencesStore &PreferencesStore::instance() {
    static PreferencesStore store(QDir(dusar::engine::PlatformFolders::applicationSupport())
                                      .filePath(QString::fromLatin1(kFileName)),
                                  programBookmarkIdentity());
    // A program that ends without running its event loop (a tool) still writes what it changed,
    // while the application object is there.
    static const bool routineAdded = [] {
        qAddPostRoutine([] { instance().flush(); });
        return true;
    }();
    Q_UNUSED(routineAdded);
    return store;
}

PreferencesStore::PreferencesStore(const QString &filePath,
                                   TextListStore::Identity bookmarkIdentity)
    : _settings(std::make_unique<RestingSettings>(privateFile(filePath))),
      _bookmarks(std::make_unique<TextListStore>(
          QFileInfo(filePath).dir().filePath(QString::fromLatin1(kBookmarksFileName)))),
      _rest(std::make_unique<QTimer>()) {
    _rest->setSingleShot(true);
    _rest->setInterval(kRestMs);
    QObject::connect(_rest.get(), &QTimer::timeout, _rest.get(), [this] { flush(); });
    // The last changes reach the file when the run ends, whatever is still waiting to rest.
    if (QCoreApplication *app = QCoreApplication::instance())
        QObject::connect(app, &QCoreApplication::aboutToQuit, _rest.get(), [this] { flush(); });
    _moveBookmarks(bookmarkIdentity);
}

PreferencesStore::~PreferencesStore() {
    _rest->stop();
    _settings->sync();
}

void PreferencesStore::_changed() {
    // The write waits until the changes have rested for kRestMs; each change restarts the wait.
    if (!QCoreApplication::instance())
        return; // no event loop: the next flush() or the end of the store writes the file
    if (QThread::currentThread() == _rest->thread())
        _rest->start();
    else
        QMetaObject::invokeMethod(_rest.get(), qOverload<>(&QTimer::start), Qt::QueuedConnection);
}

bool PreferencesStore::isWritePending() const {
    return _rest->isActive();
}

bool PreferencesStore::isBookmarks(const QString &key) {
    return key == QLatin1String(kBookmarksKey);
}

QString PreferencesStore::filePath() const {
    return _settings->fileName();
}

QString PreferencesStore::bookmarksFilePath() const {
    return _bookmarks->path();
}

void PreferencesStore::_moveBookmarks(const TextListStore::Identity &identity) {
    const QString key = QString::fromLatin1(kBookmarksKey);
    if (!_settings->contains(key))
        return;
    const std::optional<QStringList> legacy = listIn(*_settings, key);
    if (!legacy) {
        _legacyBookmarksUnreadable = true;
        qCWarning(dusarLog).noquote()
            << QStringLiteral("The setting \"%1\" holds a value this program cannot read; it is "
                              "kept as it is and bookmarks cannot be changed.")
                   .arg(key);
        return;
    }
    const QByteArray fingerprint = fingerprintOf(*legacy);
    const std::optional<QByteArray> moved = _bookmarks->movedFingerprint();
    if (!moved)
        return; // logged; the list stays in the settings file for a later start
    // The same list moved before: the earlier move ended before the settings file let it go.
    if (*moved != fingerprint && !_bookmarks->moveIn(*legacy, fingerprint, identity))
        return;
    _settings->remove(key);
    _settings->sync();
    qCInfo(dusarLog).noquote() << QStringLiteral(
                                      "%1 bookmarks of the settings file joined the list in %2.")
                                      .arg(legacy->size())
                                      .arg(_bookmarks->path());
}

std::optional<QString> PreferencesStore::getString(const QString &key) const {
    if (isBookmarks(key))
        return std::nullopt;
    const QVariant value = _settings->value(key);
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    const QString text = value.toString();
    if (!text.startsWith(kTextTag))
        return std::nullopt;
    return text.mid(kTextTag.size());
}

void PreferencesStore::setString(const QString &key, const QString &value) {
    if (isBookmarks(key))
        return refuse(key, "it holds a list");
    _settings->setValue(key, kTextTag + value);
    _changed();
}

std::optional<double> PreferencesStore::getDouble(const QString &key) const {
    if (isBookmarks(key))
        return std::nullopt;
    const QString text = _settings->value(key).toString();
    if (!text.startsWith(kDoubleTag))
        return std::nullopt;
    bool ok = false;
    const double value = text.mid(kDoubleTag.size()).toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

void PreferencesStore::setDouble(const QString &key, double value) {
    if (isBookmarks(key))
        return refuse(key, "it holds a list");
    _settings->setValue(key, kDoubleTag + QString::number(value, 'g', 17));
    _changed();
}

QStringList PreferencesStore::getStringList(const QString &key) const {
    return readStringList(key).value_or(QStringList());
}

std::optional<QStringList> PreferencesStore::readStringList(const QString &key) const {
    if (isBookmarks(key)) {
        if (_legacyBookmarksUnreadable)
            return std::nullopt;
        return _bookmarks->texts();
    }
    return listIn(*_settings, key);
}

bool PreferencesStore::setStringList(const QString &key, const QStringList &value) {
    if (isBookmarks(key)) {
        if (_legacyBookmarksUnreadable) {
            refuse(key, "what it holds cannot be read and is kept as it is");
            return false;
        }
        return _bookmarks->replace(value);
    }
    if (!listIn(*_settings, key)) {
        refuse(key, "what it holds cannot be read and is kept as it is");
        return false;
    }
    QStringList stored;
    stored.reserve(value.size() + 1);
    stored << kListMarker << value;
    _settings->setValue(key, stored);
    _changed();
    return true;
}

bool PreferencesStore::contains(const QString &key) const {
    if (isBookmarks(key)) {
        if (_legacyBookmarksUnreadable)
            return true;
        return _bookmarks->isStored().value_or(QFileInfo::exists(_bookmarks->path()));
    }
    return _settings->contains(key);
}

bool PreferencesStore::remove(const QString &key) {
    if (isBookmarks(key)) {
        // Removing is the reader's own wish (signing out): an unreadable list goes too.
        if (_legacyBookmarksUnreadable) {
            _settings->remove(key);
            _legacyBookmarksUnreadable = false;
            _changed();
        }
        return _bookmarks->clear();
    }
    _settings->remove(key);
    _changed();
    return true;
}

void PreferencesStore::_renewSettings() {
    // Made before the old one goes, so the two share the parsed file and its unwritten changes.
    std::unique_ptr<QSettings> fresh = std::make_unique<RestingSettings>(_settings->fileName());
    _settings.swap(fresh);
}

bool PreferencesStore::flush() {
    _rest->stop();
    _settings->sync();
    if (_settings->status() == QSettings::NoError)
        return true;
    // QSettings keeps the first error it ever met, whatever happened since. A new object on the
    // same file starts with no error and retries the changes the failed write left pending, so
    // its status speaks of this write alone.
    _renewSettings();
    _settings->sync();
    if (_settings->status() == QSettings::AccessError) {
        dusar::files::reportUnwritable(filePath(), QStringLiteral("the settings file"));
        return false;
    }
    return true;
}

TextListStore &PreferencesStore::bookmarkList() {
    return *_bookmarks;
}

bool PreferencesStore::isBookmarkListWritable() const {
    return !_legacyBookmarksUnreadable;
}
