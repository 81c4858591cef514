// A source of its own for the fixture in pagefixture.h, so that its meta-object
// code compiles with the tests' precompiled headers.
#include "pagefixture.h"

#include "moc_pagefixture.cpp"
