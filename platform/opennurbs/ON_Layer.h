#pragma once
// A layer of the document: a name, a colour, whether its objects show and
// whether they can be changed, and the render material its objects take.

#include "platform/opennurbs/ON_Color.h"
#include "platform/opennurbs/ON_Object.h"
#include "platform/opennurbs/ON_UUID.h"
#include "platform/opennurbs/ON_wString.h"

class ON_Layer : public ON_Object {
    ON_OBJECT_DECLARE(ON_Layer);

public:
    ON_Object* DuplicateObject() const override;

    ON_wString m_name;                // unique in its table, compared without regard to case
    ON_UUID m_layer_id;               // the layer's id
    int m_layer_index = -1;           // position in the table
    unsigned int m_color = 0;         // 0x00BBGGRR
    bool m_bVisible = true;           // its objects are shown
    bool m_bLocked = false;           // its objects cannot be selected or changed
    int m_render_material_index = -1; // position in the material table; -1 for none

    const wchar_t* LayerName() const { return m_name; }
    bool IsVisible() const { return m_bVisible; }
    bool IsLocked() const { return m_bLocked; }
    ON_Color Color() const { return ON_Color(m_color); }
    int LayerIndex() const { return m_layer_index; }
    void SetLayerIndex(int index) { m_layer_index = index; }
    int RenderMaterialIndex() const { return m_render_material_index; }
};
