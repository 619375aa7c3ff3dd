/*
 * Resets, stores and loads a material. Write and Read must keep the same field order: version,
 * name, four colours, shine, transparency. Both stop at the first archive call that fails.
 */
#include "platform/opennurbs/ON_Material.h"

#include <cmath>
#include <string>

#include "platform/opennurbs/ON_BinaryArchive.h"

ON_OBJECT_IMPLEMENT(ON_Material, "ON_Object", "3C5D7F31-9A0E-4B6C-8E21-5D40B7A2C913")

ON_Object* ON_Material::DuplicateObject() const { return new ON_Material(*this); }

// Assigning a fresh object restores the initial values, so a member added later needs no line
// here.
void ON_Material::Default() { *this = ON_Material(); }

bool ON_Material::Write(ON_BinaryArchive& archive) const
{
    // Colours travel as signed ints with the same bits: the unset colour 0xFFFFFFFF is written as
    // -1, and Read casts it back with its top byte intact.
    return archive.WriteInt(1) && archive.WriteString(m_material_name.Text()) &&
           archive.WriteInt(static_cast<int>(static_cast<unsigned int>(m_ambient))) &&
           archive.WriteInt(static_cast<int>(static_cast<unsigned int>(m_diffuse))) &&
           archive.WriteInt(static_cast<int>(static_cast<unsigned int>(m_emission))) &&
           archive.WriteInt(static_cast<int>(static_cast<unsigned int>(m_specular))) && archive.WriteDouble(m_shine) &&
           archive.WriteDouble(m_transparency);
}

bool ON_Material::Read(ON_BinaryArchive& archive)
{
    // Fields are read into locals and the members set only after the range checks, so a failed
    // Read leaves the material as it was, though the archive may have advanced.
    int version = 0, ambient = 0, diffuse = 0, emission = 0, specular = 0;
    double shine = 0.0, transparency = 0.0;
    std::wstring name;
    if (!archive.ReadInt(&version) || version != 1 || !archive.ReadString(name) || !archive.ReadInt(&ambient) ||
        !archive.ReadInt(&diffuse) || !archive.ReadInt(&emission) || !archive.ReadInt(&specular) ||
        !archive.ReadDouble(&shine) || !archive.ReadDouble(&transparency))
        return false;
    // Written as negated tests so that a NaN is refused as well.
    if (!(shine >= 0.0 && shine <= 255.0) || !(transparency >= 0.0 && transparency <= 1.0)) return false;
    m_material_name = name;
    m_ambient = ON_Color(static_cast<unsigned int>(ambient));
    m_diffuse = ON_Color(static_cast<unsigned int>(diffuse));
    m_emission = ON_Color(static_cast<unsigned int>(emission));
    m_specular = ON_Color(static_cast<unsigned int>(specular));
    m_shine = shine;
    m_transparency = transparency;
    return true;
}
