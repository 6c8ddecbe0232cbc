#pragma once

// Asks the library to load the catalogue again (after a sign-in and after a sign-out), so that
// its items follow the new token.
void refreshCatalogue();
