#pragma once
// What the document keeps of an object besides its geometry: its id, name,
// layer, colour, render material and whether it shows.

#include "platform/opennurbs/ON.h"
#include "platform/opennurbs/ON_Object.h"
#include "platform/opennurbs/ON_UUID.h"
#include "platform/opennurbs/ON_wString.h"

class ON_3dmObjectAttributes : public ON_Object {
    ON_OBJECT_DECLARE(ON_3dmObjectAttributes);

public:
    // Where an object's colour comes from.
    enum color_source : int {
        color_from_layer = 0,
        color_from_object = 1,
        color_from_material = 2, // the diffuse colour of its render material
    };
    // Where an object's render material comes from.
    enum material_source : int {
        material_from_layer = 0,
        material_from_object = 1,
    };

    ON_Object* DuplicateObject() const override;

    // The mode: normal, hidden or locked.
    ON::object_mode Mode() const { return m_mode; }
    void SetMode(ON::object_mode mode) { m_mode = mode; }
    // True unless the object is hidden.
    bool IsVisible() const { return m_mode != ON::hidden_object; }
    color_source ColorSource() const { return m_color_source; }
    material_source MaterialSource() const { return m_material_source; }
    // Equal in every field, user data aside.
    bool operator==(const ON_3dmObjectAttributes& other) const;
    bool operator!=(const ON_3dmObjectAttributes& other) const { return !(*this == other); }

    ON_UUID m_uuid;           // the object's id
    ON_wString m_name;        // its name, may be empty
    int m_layer_index = 0;    // its layer, by position in the layer table
    unsigned int m_color = 0; // 0x00BBGGRR, used with color_from_object
    color_source m_color_source = color_from_layer;
    ON::object_mode m_mode = ON::normal_object;
    material_source m_material_source = material_from_layer;
    int m_material_index = -1; // position in the material table, used with material_from_object
};
