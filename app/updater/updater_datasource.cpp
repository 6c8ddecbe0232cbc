/*
 * Turns the repository's JSON reply into an UpdaterEntity, with both a failed request and an
 * unreadable document returned as the Left side, so the caller has one check to make.
 */
#include "updater/updater_datasource.h"

#include "core/logging.h"
#include "data/repositories/main_repository.h"

#include <exception>

UpdaterDatasource::~UpdaterDatasource() = default;

UpdaterDatasourceImpl::UpdaterDatasourceImpl(std::shared_ptr<MainRepository> repository)
    : _repository(std::move(repository)) {}

QCoro::Task<Either<ServerFailure, UpdaterEntity>> UpdaterDatasourceImpl::getVersion() {
    using Result = Either<ServerFailure, UpdaterEntity>;
    const std::shared_ptr<MainRepository> repository = _repository;
    const Either<ServerFailure, QJsonValue> reply = co_await repository->get();
    if (reply.isLeft())
        co_return Result(Left<ServerFailure, UpdaterEntity>(ServerFailure()));
    // fromJson throws on a wrong shape, such as an array at the top or a number where a platform
    // object belongs; caught here, it becomes an ordinary failure.
    try {
        co_return Result(
            Right<ServerFailure, UpdaterEntity>(UpdaterModel::fromJson(reply.right())));
    } catch (const std::exception &error) {
        qCDebug(dusarLog).noquote() << QString::fromUtf8(error.what());
        co_return Result(Left<ServerFailure, UpdaterEntity>(ServerFailure::fromException(error)));
    }
}
