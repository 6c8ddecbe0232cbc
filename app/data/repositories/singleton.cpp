#include "data/repositories/singleton.h"

#include "db/db_helper_desktop.h"
#include "engine/platform_folders.h"
#include "core/logging.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <stdexcept>

std::shared_ptr<Singleton> Singleton::instance() {
    static const std::shared_ptr<Singleton> shared(new Singleton());
    return shared;
}

namespace {
// Passes every write on to the file and keeps the first bytes, so that the body can be checked
// before the file takes the volume's name.
class HeadRecorder : public QIODevice {
public:
    explicit HeadRecorder(QIODevice *target) : _target(target) {
        open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }
    const QByteArray &head() const { return _head; }
    QString targetError() const { return _target->errorString(); }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 length) override {
        if (_head.size() < kSqliteHeader.size())
            _head.append(data, qMin<qint64>(length, kSqliteHeader.size() - _head.size()));
        return _target->write(data, length);
    }

public:
    static inline const QByteArray kSqliteHeader = QByteArray("SQLite format 3\0", 16);

private:
    QIODevice *_target;
    QByteArray _head;
};
} // namespace

QCoro::Task<> Singleton::download(HttpClient &client, QString url, QString path,
                                  CancelToken cancelToken, ProgressCallback onReceiveProgress) {
    // The body goes to a temporary file beside path (same folder, so the final rename never
    // crosses file systems) and replaces path only when it is whole and is a volume: it begins
    // with the SQLite file header and, when a length was announced, exactly that many bytes
    // arrived. Otherwise path (an earlier good volume included) stays as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write " + path.toStdString() + ": " +
                                 file.errorString().toStdString());
    // The reader's alone, as every file of the program's (the volume takes the mode at commit).
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    HeadRecorder sink(&file);
    auto announced = std::make_shared<qint64>(-1);
    ProgressCallback progress = [announced, inner = std::move(onReceiveProgress)](qint64 received,
                                                                                 qint64 total) {
        *announced = total;
        if (inner)
            inner(received, total);
    };
    const qint64 written = co_await client.download(std::move(url), &sink, std::move(cancelToken),
                                                    std::move(progress));
    if (*announced >= 0 && written != *announced)
        throw std::runtime_error("the volume arrived incomplete: " + std::to_string(written) +
                                 " of " + std::to_string(*announced) + " bytes");
    if (sink.head() != HeadRecorder::kSqliteHeader)
        throw std::runtime_error("the download is not a volume database");
    if (!file.commit())
        throw std::runtime_error("cannot write " + path.toStdString() + ": " +
                                 file.errorString().toStdString());
}

QCoro::Task<> Singleton::deleteFile(QString path) {
    // The open volume may be this very file; its connection must not outlive the file.
    co_await DbHelperDesktop::closeDatabase();
    const QFileInfo info(path);
    QFile file(path);
    QString reason;
    if (!info.exists())
        reason = QStringLiteral("No such file or directory: ") + path;
    else if (!info.isFile())
        reason = QStringLiteral("Not a file: ") + path;
    else if (!file.remove())
        reason = file.errorString();
    if (!reason.isEmpty()) {
        qCDebug(dusarLog).noquote() << "Error deleting file: " + reason;
        throw std::runtime_error("Error deleting file: " + reason.toStdString());
    }
    qCDebug(dusarLog).noquote() << "File deleted successfully.";
}

bool Singleton::volumeFileExists(std::int64_t id) {
    const QString path = dusar::engine::PlatformFolders::documents() + QLatin1Char('/') +
                         QString::number(id) + QStringLiteral(".db");
    return QFileInfo(path).isFile();
}

QCoro::Task<bool> Singleton::isDownloaded(std::int64_t id) {
    co_return volumeFileExists(id);
}
