#pragma once
// Everything of the geometry-library substitute in one include.

#include "platform/opennurbs/ON.h"
#include "platform/opennurbs/ON_3dPoint.h"
#include "platform/opennurbs/ON_3fPoint.h"
#include "platform/opennurbs/ON_ArcCurve.h"
#include "platform/opennurbs/ON_BinaryArchive.h"
#include "platform/opennurbs/ON_Brep.h"
#include "platform/opennurbs/ON_Curve.h"
#include "platform/opennurbs/ON_LineCurve.h"
#include "platform/opennurbs/ON_Mesh.h"
#include "platform/opennurbs/ON_NurbsCurve.h"
#include "platform/opennurbs/ON_NurbsSurface.h"
#include "platform/opennurbs/ON_Object.h"
#include "platform/opennurbs/ON_Point.h"
#include "platform/opennurbs/ON_PolyCurve.h"
#include "platform/opennurbs/ON_PolylineCurve.h"
#include "platform/opennurbs/ON_Surface.h"
