// The handler's switch between inch and millimetre documents, in a file of its
// own: the host watcher calls it, and a library that takes the watcher must
// not take the handler's dialogs with it.

#include "framework/AppServices.h"
#include "kernel/foundation/ring.h"
#include "kernel/foundation/tolerance.h"
#include "plugin/KestrovaCmdHandler.h"
#include "project/ROpman.h"

void CKestrovaCmdHandler::SetUnits(int units)
{
    modelUnits = units;
    // The operations were made in the old units: they go, and with them the current set.
    if (opman != nullptr) opman->ClearOperations();
    if (currentOps != nullptr) LSTClear(currentOps);
    if (CAppServices* services = CAppServices::GetInstance()) {
        services->UpdateUnitDisplay();
        services->SetUnitSystem(units);
    }
    TOLLoadPreset(units);
}

void CKestrovaCmdHandler::SetUnitsInches() { SetUnits(0); }

void CKestrovaCmdHandler::SetUnitsMillimetres() { SetUnits(1); }
