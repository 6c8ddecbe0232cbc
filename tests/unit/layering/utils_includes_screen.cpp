// Compiled as part of a utils-layer library: a screen's header must not be found.
#include "ui/screens/home/home_screen.h"
