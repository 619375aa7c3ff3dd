#pragma once
// Everything of the host SDK substitute in one include.

#include "platform/opennurbs/opennurbs.h"
#include "platform/rhino/CRhinoApp.h"
#include "platform/rhino/CRhinoCommand.h"
#include "platform/rhino/CRhinoCommandTable.h"
#include "platform/rhino/CRhinoDoc.h"
#include "platform/rhino/CRhinoDocFile.h"
#include "platform/rhino/CRhinoEventWatcher.h"
#include "platform/rhino/CRhinoLayerTable.h"
#include "platform/rhino/CRhinoMainFrame.h"
#include "platform/rhino/CRhinoObject.h"
#include "platform/rhino/CRhinoObjectAttributes.h"
#include "platform/rhino/CRhinoPlugIn.h"
#include "platform/rhino/CRhinoDrawCallback.h"
#include "platform/rhino/CRhinoView.h"
#include "platform/rhino/CRhinoViewport.h"
#include "platform/win32/menu.h"
