#include "utils/network/reply_limits.h"

#include <array>
#include <optional>

using namespace std::chrono_literals;

namespace {
constexpr qint64 kKiB = 1024;
constexpr qint64 kMiB = 1024 * kKiB;
constexpr std::size_t kKinds = std::size_t(ReplyKind::VolumeFile) + 1;

std::array<std::optional<ReplyLimit>, kKinds> &replaced() {
    static std::array<std::optional<ReplyLimit>, kKinds> limits;
    return limits;
}
} // namespace

ReplyLimit ReplyLimits::standard(ReplyKind kind) {
    switch (kind) {
    case ReplyKind::Catalogue:
        // Eight times the largest catalogue in sight; a slow link still gets two minutes.
        return {8 * kMiB, 120s, 0ms};
    case ReplyKind::Account:
    case ReplyKind::DownloadAddresses:
    case ReplyKind::VersionDocument:
        // A few hundred bytes of JSON each.
        return {256 * kKiB, 60s, 0ms};
    case ReplyKind::Cover:
        return {8 * kMiB, 0ms, 0ms};
    case ReplyKind::Refused:
        // An error page: a few KB of JSON or HTML.
        return {64 * kKiB, 0ms, 0ms};
    case ReplyKind::VolumeFile:
        // Tens of megabytes arrive over minutes on a slow link: only a minute without a byte
        // counts as lost.
        return {0, 0ms, 60s};
    case ReplyKind::Other:
        break;
    }
    return {8 * kMiB, 0ms, 0ms};
}

ReplyLimit ReplyLimits::of(ReplyKind kind) {
    const auto &own = replaced()[std::size_t(kind)];
    return own ? *own : standard(kind);
}

void ReplyLimits::set(ReplyKind kind, ReplyLimit limit) {
    replaced()[std::size_t(kind)] = limit;
}

void ReplyLimits::reset() {
    replaced().fill(std::nullopt);
}

const char *ReplyLimits::name(ReplyKind kind) {
    switch (kind) {
    case ReplyKind::Catalogue:
        return "catalogue";
    case ReplyKind::Account:
        return "account";
    case ReplyKind::DownloadAddresses:
        return "download addresses";
    case ReplyKind::VersionDocument:
        return "version document";
    case ReplyKind::Cover:
        return "cover";
    case ReplyKind::Refused:
        return "refused reply";
    case ReplyKind::VolumeFile:
        return "volume file";
    case ReplyKind::Other:
        break;
    }
    return "reply";
}
