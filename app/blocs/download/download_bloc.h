#pragma once

#include "blocs/download/download_event.h"
#include "blocs/download/download_state.h"
#include "core/bloc.h"
#include "utils/network/cancel_token.h"

#include <cstdint>
#include <memory>

class VolumeFileService;

// Long-lived; shared by every library tile. Fetches one volume at a time into the documents
// folder through a fresh MainRepository per download and per deletion.
//
// DownloadStarted(id) gives DownloadLoadInProgress(0, id), one DownloadLoadInProgress per new
// whole percentage, and DownloadSuccess(id) once "<id>.db" is complete and in place (also when
// the server announces no length), or DownloadFailure. A DownloadStarted while a download runs
// gives DownloadFailure and leaves the running one alone. CancelDownload gives Cancel at once and
// DownloadFailure when the aborted transfer ends; the next download gets a fresh token.
// DeleteFile(id) gives Delete(id) once the file is gone; a failed deletion emits nothing.
class DownloadBloc : public Bloc<DownloadEvent, DownloadState> {
    Q_OBJECT
public:
    // With the process-wide file service.
    explicit DownloadBloc(QObject *parent = nullptr);
    explicit DownloadBloc(std::shared_ptr<VolumeFileService> files, QObject *parent = nullptr);
    ~DownloadBloc() override;

    // Whether a download is running (the only guard against a second one).
    bool busy() const { return _busy; }
    // The token the next or running download is given; replaced after every cancellation.
    CancelToken cancelToken() const { return _cancelToken; }

protected:
    QCoro::Task<> onEvent(DownloadEvent event) override;

private:
    QCoro::Task<> _download(std::int64_t id);
    QCoro::Task<> _delete(std::int64_t id);
    void _statusChanged(const DownloadStatusChanged &status);
    void _cancel();

    std::shared_ptr<VolumeFileService> _files;
    bool _busy = false;
    CancelToken _cancelToken;
    // Counts started downloads and cancellations: a download whose number is no longer current
    // was cancelled, and must not touch the busy flag of a download started after it.
    std::uint64_t _generation = 0;
};
