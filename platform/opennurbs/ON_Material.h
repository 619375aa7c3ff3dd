#pragma once
// A render material: a name and the colours and finish a surface is shaded
// with. Its index is its position in the document's material table.

#include "platform/opennurbs/ON_Color.h"
#include "platform/opennurbs/ON_Object.h"
#include "platform/opennurbs/ON_wString.h"

class ON_Material : public ON_Object {
    ON_OBJECT_DECLARE(ON_Material);

public:
    ON_Object* DuplicateObject() const override;
    // The body in an archive: int version 1, text name, int ambient, diffuse, emission and specular colours,
    // double shine (0..255) and transparency (0..1).
    bool Write(ON_BinaryArchive& archive) const override;
    // Reads what Write wrote; false, the material unchanged, for a version other than 1 or a value out of range.
    bool Read(ON_BinaryArchive& archive) override;

    // Every field to its default (the index included).
    void Default();
    int MaterialIndex() const { return m_material_index; }
    void SetMaterialIndex(int index) { m_material_index = index; }
    ON_Color Diffuse() const { return m_diffuse; }
    void SetDiffuse(ON_Color colour) { m_diffuse = colour; }

    int m_material_index = -1;
    ON_wString m_material_name;
    ON_Color m_ambient = ON_Color(0, 0, 0);
    ON_Color m_diffuse = ON_Color(128, 128, 128);
    ON_Color m_emission = ON_Color(0, 0, 0);
    ON_Color m_specular = ON_Color(255, 255, 255);
    double m_shine = 0.0;        // 0 dull .. 255 glossy
    double m_transparency = 0.0; // 0 opaque .. 1 clear
};
