#include "ui/screens/auth/catalogue_refresh.h"

#include "utils/logging.h"

void refreshCatalogue() {
    // MERGE: the library's machine is not part of this build yet. Once it is, this becomes
    //     BlocRegistry::current()->get<BooksBloc>()->add(RefreshMedia{});
    // (with a null check on the registry). Every sign-in and sign-out comes through here.
    qCDebug(dusarLog).noquote() << "catalogue refresh requested";
}
