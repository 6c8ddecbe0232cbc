/*
 * Starts the machine in TaqrizInitial and passes the base its reader, by default the database
 * read.
 */
#include "blocs/taqriz/taqriz_bloc.h"

#include "db/db_helper_desktop.h"

#include <utility>

TaqrizBloc::TaqrizBloc(QObject *parent)
    : TaqrizBloc([] { return DbHelperDesktop::getTaqriz(); }, parent) {}

TaqrizBloc::TaqrizBloc(Reader reader, QObject *parent)
    : IntroductionLoaderBloc(TaqrizInitial{}, std::move(reader), parent) {}
