#pragma once
// What a model file keeps about the model besides its tables: its notes and
// revision history (properties), its units, tolerances and render mesh
// fineness (settings).

#include "platform/opennurbs/ON_3dmUnitsAndTolerances.h"
#include "platform/opennurbs/ON_MeshParameters.h"
#include "platform/opennurbs/ON_wString.h"


class ON_3dmProperties {
public:
    ON_wString m_notes;           // notes kept with the model
    bool m_notes_visible = false; // shown when the model opens
    ON_wString m_created_by;      // the user who first saved it
    ON_wString m_last_edited_by;  // the user who saved it last
};

class ON_3dmSettings {
public:
    ON_3dmUnitsAndTolerances m_ModelUnitsAndTolerances;
    ON_MeshParameters m_RenderMeshSettings;
};
