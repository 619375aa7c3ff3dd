#pragma once
// Everything of the NURBS-library substitute in one include.

#include "platform/nlib/nlib_alloc.h"
#include "platform/nlib/nlib_build.h"
#include "platform/nlib/nlib_dump.h"
#include "platform/nlib/nlib_query.h"
#include "platform/nlib/nlib_tess.h"
#include "platform/nlib/nlib_types.h"
