#include "blocs/download/download_bloc.h"

#include "core/logging.h"
#include "data/repositories/main_repository.h"
#include "data/repositories/singleton.h"
#include "utils/network/message_exception.h"

#include <exception>
#include <utility>

DownloadBloc::DownloadBloc(QObject *parent) : DownloadBloc(Singleton::instance(), parent) {}

DownloadBloc::DownloadBloc(std::shared_ptr<VolumeFileService> files, QObject *parent)
    : Bloc<DownloadEvent, DownloadState>(DownloadInitial{}, parent), _files(std::move(files)) {}

DownloadBloc::~DownloadBloc() = default;

QCoro::Task<> DownloadBloc::onEvent(DownloadEvent event) {
    if (const auto *started = std::get_if<DownloadStarted>(&event)) {
        co_await _download(started->id);
    } else if (const auto *status = std::get_if<DownloadStatusChanged>(&event)) {
        _statusChanged(*status);
    } else if (std::holds_alternative<DownloadErrored>(event)) {
        _busy = false;
        emitState(DownloadFailure{});
    } else if (std::holds_alternative<CancelDownload>(event)) {
        _cancel();
    } else if (const auto *deletion = std::get_if<DeleteFile>(&event)) {
        co_await _delete(deletion->id);
    }
}

QCoro::Task<> DownloadBloc::_download(std::int64_t id) {
    // Tested and set in one step, with no suspension between.
    if (_busy) {
        emitState(DownloadFailure{});
        co_return;
    }
    _busy = true;
    const std::uint64_t generation = ++_generation;
    const CancelToken token = _cancelToken;
    emitState(DownloadLoadInProgress{0, id});

    // 100 is not reported from here: the transfer reaching its end does not yet mean the file
    // is in place. Repeated percentages are dropped before they become events.
    QPointer<DownloadBloc> owner(this);
    auto lastPercent = std::make_shared<qint64>(0);
    ProgressCallback progress = [owner, id, generation, lastPercent](qint64 received,
                                                                     qint64 total) {
        if (!owner || owner->_generation != generation || total <= 0)
            return;
        const qint64 percent = received * 100 / total;
        if (percent >= 100 || percent == *lastPercent)
            return;
        *lastPercent = percent;
        owner->add(DownloadStatusChanged{int(percent), id});
    };

    std::unique_ptr<MainRepository> repository;
    bool succeeded = false;
    try {
        repository = std::make_unique<MainRepository>(_files);
        co_await repository->mediaData(id, token, std::move(progress));
        succeeded = true;
    } catch (const MessageException &error) {
        // Every failure ends the download the same way; none carries a message to the screen.
        qCDebug(dusarLog).noquote() << QStringLiteral("Download failed: ") + error.text();
    } catch (const std::exception &error) {
        qCDebug(dusarLog).noquote()
            << QStringLiteral("Download failed: ") + QString::fromUtf8(error.what());
    } catch (...) {
        qCDebug(dusarLog).noquote() << QStringLiteral("Download failed.");
    }
    repository.reset();

    auto self = guard();
    if (!self)
        co_return;
    if (generation != _generation) {
        // Cancelled: Cancel was emitted already and the busy flag may belong to a newer download.
        if (succeeded)
            emitState(DownloadSuccess{id});
        else
            emitState(DownloadFailure{});
        co_return;
    }
    if (succeeded)
        add(DownloadStatusChanged{100, id});
    else
        add(DownloadErrored{});
}

void DownloadBloc::_statusChanged(const DownloadStatusChanged &status) {
    if (status.progress == 100) {
        _busy = false;
        emitState(DownloadSuccess{status.id});
    } else {
        emitState(DownloadLoadInProgress{status.progress, status.id});
    }
}

void DownloadBloc::_cancel() {
    // The running download learns from the new number that it was cancelled before its
    // transfer reports the failure (which arrives after Cancel).
    CancelToken cancelled = std::exchange(_cancelToken, CancelToken());
    ++_generation;
    _busy = false;
    cancelled.cancel();
    emitState(Cancel{});
}

QCoro::Task<> DownloadBloc::_delete(std::int64_t id) {
    std::unique_ptr<MainRepository> repository;
    bool deleted = false;
    try {
        repository = std::make_unique<MainRepository>(_files);
        co_await repository->deleteVolume(id);
        deleted = true;
    } catch (const std::exception &) {
        // The file service has logged the reason; the state stays as it was.
    }
    auto self = guard();
    if (!self || !deleted)
        co_return;
    emitState(Delete{id});
}
