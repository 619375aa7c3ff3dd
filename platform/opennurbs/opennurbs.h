#pragma once
// Everything of the geometry-library substitute in one include.

#include "platform/opennurbs/ON.h"
#include "platform/opennurbs/ON_BinaryArchive.h"
#include "platform/opennurbs/ON_Object.h"
