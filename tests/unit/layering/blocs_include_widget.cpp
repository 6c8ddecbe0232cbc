// Compiled as part of a blocs-layer library: a widget's header must not be found.
#include "ui/widgets/app_button.h"
