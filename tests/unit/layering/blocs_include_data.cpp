// Compiled as part of a blocs-layer library: the layers below are visible.
#include "blocs/chapters/chapters_bloc.h"
#include "core/logging.h"
#include "data/models/hadith_model.h"
#include "db/db_helper_desktop.h"

int layeringProbe() {
    return 0;
}
