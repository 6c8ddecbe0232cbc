/*
 * Defines the destructor of the state machines' common base out of line.
 */
#include "core/bloc.h"

BlocBase::~BlocBase() = default;
