#pragma once

#include "blocs/roviy/roviy_event.h"
#include "blocs/roviy/roviy_state.h"
#include "core/bloc.h"
#include "db/database_service.h"

// Long-lived; the list of narrators from the narrator database. Every GetAllRoviysEvent gives
// RoviyLoading, then RoviyLoaded with the list, or RoviyError when anything failed.
class RoviyBloc : public Bloc<RoviyEvent, RoviyState> {
    Q_OBJECT
public:
    explicit RoviyBloc(QObject *parent = nullptr);

protected:
    QCoro::Task<> onEvent(RoviyEvent event) override;

private:
    DatabaseService _databaseService;
};
