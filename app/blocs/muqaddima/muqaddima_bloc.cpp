/*
 * Gives the shared introduction loader its starting state and its reader, by default the desktop
 * database helper's asynchronous read.
 */
#include "blocs/muqaddima/muqaddima_bloc.h"

#include "db/db_helper_desktop.h"

#include <utility>

MuqaddimaBloc::MuqaddimaBloc(QObject *parent)
    : MuqaddimaBloc([] { return DbHelperDesktop::getMuqaddimaAsync(); }, parent) {}

MuqaddimaBloc::MuqaddimaBloc(Reader reader, QObject *parent)
    : IntroductionLoaderBloc(MuqaddimaInitial{}, std::move(reader), parent) {}
