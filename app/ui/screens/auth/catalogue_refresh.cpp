#include "ui/screens/auth/catalogue_refresh.h"

#include "blocs/books/books_bloc.h"
#include "core/bloc_registry.h"

void refreshCatalogue() {
    // Every sign-in and sign-out comes through here. Without an interface root (the headless
    // tools) there is no library to refresh.
    if (BlocRegistry *registry = BlocRegistry::current())
        registry->get<BooksBloc>()->add(RefreshMedia{});
}
