#pragma once

#include "core/bloc.h"
#include "updater/updater_entity.h"

#include <memory>
#include <variant>

class UpdaterDatasource;

namespace UpdaterEvent {
// Runs the check once.
struct started {
    bool operator==(const started &) const = default;
};
} // namespace UpdaterEvent
using UpdaterEventVariant = std::variant<UpdaterEvent::started>;

enum class UpdaterStatus { initial, inProgress, success, failure };

struct UpdaterState {
    UpdaterStatus status = UpdaterStatus::initial;
    UpdaterEntity updater;
    bool hasUpdate = false;

    UpdaterState copyWith(UpdaterStatus nextStatus, std::optional<UpdaterEntity> nextUpdater = {},
                          std::optional<bool> nextHasUpdate = {}) const;
    bool operator==(const UpdaterState &) const = default;
};

// The update check of one UpdatingWidget: started gives inProgress, then success with the
// document and whether it names a newer version, or failure when the document cannot be had. A
// version text that cannot be compared ends the check in inProgress, without an update.
class UpdaterBloc : public Bloc<UpdaterEventVariant, UpdaterState> {
    Q_OBJECT
public:
    explicit UpdaterBloc(std::shared_ptr<UpdaterDatasource> datasource, QObject *parent = nullptr);
    ~UpdaterBloc() override;

protected:
    QCoro::Task<> onEvent(UpdaterEventVariant event) override;

private:
    std::shared_ptr<UpdaterDatasource> _datasource;
};
