#pragma once
// What the document keeps of an object besides its geometry: its id, name,
// layer, colour and whether it shows.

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
    };

    ON_Object* DuplicateObject() const override;

    // The mode: normal, hidden or locked.
    ON::object_mode Mode() const { return m_mode; }
    void SetMode(ON::object_mode mode) { m_mode = mode; }
    // True unless the object is hidden.
    bool IsVisible() const { return m_mode != ON::hidden_object; }
    // Equal in every field, user data aside.
    bool operator==(const ON_3dmObjectAttributes& other) const;
    bool operator!=(const ON_3dmObjectAttributes& other) const { return !(*this == other); }

    ON_UUID m_uuid;           // the object's id
    ON_wString m_name;        // its name, may be empty
    int m_layer_index = 0;    // its layer, by position in the layer table
    unsigned int m_color = 0; // 0x00BBGGRR, used with color_from_object
    color_source m_color_source = color_from_layer;
    ON::object_mode m_mode = ON::normal_object;
};
