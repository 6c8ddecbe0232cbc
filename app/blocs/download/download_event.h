#pragma once

#include <cstdint>
#include <variant>

// A library tile asks for volume id.
struct DownloadStarted {
    std::int64_t id = 0;
    bool operator==(const DownloadStarted &) const = default;
};
// The running download reached progress percent; 100 means the volume file is in place.
struct DownloadStatusChanged {
    int progress = 0;
    std::int64_t id = 0;
    bool operator==(const DownloadStatusChanged &) const = default;
};
// The running download failed (a cancellation included).
struct DownloadErrored {
    bool operator==(const DownloadErrored &) const = default;
};
struct CancelDownload {
    bool operator==(const CancelDownload &) const = default;
};
// Removes volume id's file.
struct DeleteFile {
    std::int64_t id = 0;
    bool operator==(const DeleteFile &) const = default;
};

using DownloadEvent = std::variant<DownloadStarted, DownloadStatusChanged, DownloadErrored,
                                   CancelDownload, DeleteFile>;
