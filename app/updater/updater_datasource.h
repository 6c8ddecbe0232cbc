#pragma once

#include "data/models/either.h"
#include "updater/updater_entity.h"
#include "utils/network/server_failure.h"

#include <QCoro/QCoroTask>

#include <memory>

class MainRepository;

// Where the update check gets the version document from.
class UpdaterDatasource {
public:
    virtual ~UpdaterDatasource();
    // The document read as UpdaterEntity, or a failure. Never throws.
    virtual QCoro::Task<Either<ServerFailure, UpdaterEntity>> getVersion() = 0;
};

// The version document of the publisher's site, through MainRepository::get: a reply that is
// not a document of the right shape logs its error and gives ServerFailure::fromException; a
// failed request gives the empty ServerFailure.
class UpdaterDatasourceImpl : public UpdaterDatasource {
public:
    explicit UpdaterDatasourceImpl(std::shared_ptr<MainRepository> repository);
    QCoro::Task<Either<ServerFailure, UpdaterEntity>> getVersion() override;

private:
    std::shared_ptr<MainRepository> _repository;
};
