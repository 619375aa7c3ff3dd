/*
 * Makes heap copies of the attributes, which the caller must delete, and compares two sets field
 * by field.
 */
#include "platform/opennurbs/ON_3dmObjectAttributes.h"

ON_OBJECT_IMPLEMENT(ON_3dmObjectAttributes, "ON_Object", "21162E20-B535-44E3-A25F-10CD3D5500EE")

ON_Object* ON_3dmObjectAttributes::DuplicateObject() const { return new ON_3dmObjectAttributes(*this); }

bool ON_3dmObjectAttributes::operator==(const ON_3dmObjectAttributes& other) const
{
    // Fields not in use still count: two objects coloured by layer differ if their m_color
    // differs.
    return m_uuid == other.m_uuid && m_name == other.m_name && m_layer_index == other.m_layer_index &&
           m_color == other.m_color && m_color_source == other.m_color_source && m_mode == other.m_mode &&
           m_material_source == other.m_material_source && m_material_index == other.m_material_index;
}
