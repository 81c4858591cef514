// A source of its own for the fixture in testwizard.h, so that its meta-object
// code compiles with the tests' precompiled headers.
#include "testwizard.h"

#include "moc_testwizard.cpp"
