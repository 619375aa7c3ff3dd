/*
 * Builds model files in memory and reads them back through ON_BinaryArchiveBuffer, checking that
 * values survive, that an earlier layout still loads and that damage is refused. writeModel
 * produces a complete file through the archive's own writing calls, while Chunk, Text and NilId
 * assemble one byte by byte so that the earlier layout does not depend on the present writer.
 * Reading follows the order of writing: start section, properties, settings, then the bitmap,
 * material, layer, group, light and object tables, each opened and closed even when empty. The
 * last test leaves archives aside and checks how ON opens and closes files on disk.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "byte_layout.h"
#include "platform/opennurbs/ON_Material.h"
#include "platform/opennurbs/opennurbs.h"

namespace {

using kestrova_test::Bytes;
using kestrova_test::Concat;
using kestrova_test::Le32;
using kestrova_test::LeDouble;

// The length counts the body alone, not the 8 bytes of typecode and length before it. An empty
// body therefore still gives an 8-byte chunk, and the tests below add 8 to a chunk's start to
// reach its contents.
Bytes Chunk(unsigned int typecode, const Bytes& body)
{
    return Concat({Le32(typecode), Le32(static_cast<uint32_t>(body.size())), body});
}

// The count is in UTF-16 units, not bytes or characters, and no terminator is added. For example,
// u"old" becomes the count 3 followed by 6 bytes, 10 in all.
Bytes Text(const std::u16string& text)
{
    Bytes bytes = Le32(static_cast<uint32_t>(text.size()));
    for (const char16_t unit : text) {
        // Low byte first, to match the little-endian count in front of it.
        bytes.push_back(static_cast<unsigned char>(unit & 0xFF));
        bytes.push_back(static_cast<unsigned char>(unit >> 8));
    }
    return bytes;
}

Bytes NilId() { return Bytes(16, 0); }

ON_Material material(int r, int g, int b, const wchar_t* name)
{
    ON_Material m;
    m.m_material_name = name;
    m.SetDiffuse(ON_Color(r, g, b));
    // Both materials share shine and transparency, so only colour and name tell them apart when
    // they are read back.
    m.m_shine = 20;
    m.m_transparency = 0.25;
    return m;
}

// A renderMaterial of -1 means that the layer has no render material; other values index the
// material table.
ON_Layer layer(const wchar_t* name, ON_Color colour, int renderMaterial)
{
    ON_Layer l;
    l.m_name = name;
    l.m_color = colour;
    l.m_render_material_index = renderMaterial;
    return l;
}

// Writes a model: two materials, two layers, a point, a line and a mesh with the given attributes.
Bytes writeModel(const std::vector<ON_3dmObjectAttributes>& attributes)
{
    ON_BinaryArchiveBuffer archive(ON::write);
    ON_3dmProperties properties;
    properties.m_notes = L"n\u00f6tes";
    properties.m_notes_visible = true;
    properties.m_created_by = L"maker";
    ON_3dmSettings settings;
    settings.m_ModelUnitsAndTolerances.m_unit_system = ON::inches;
    settings.m_ModelUnitsAndTolerances.m_absolute_tolerance = 0.5;
    settings.m_RenderMeshSettings.m_grid_min_count = 12;
    ON_Point point(ON_3dPoint(1, 2, 3));
    ON_LineCurve line(ON_3dPoint(0, 0, 0), ON_3dPoint(1, 1, 1));
    ON_Mesh mesh;
    mesh.m_V = {ON_3fPoint(0, 0, 0), ON_3fPoint(1, 0, 0), ON_3fPoint(0, 1, 0)};
    mesh.m_F.resize(1);
    mesh.m_F[0].vi[1] = 1;
    // Repeating the third index in the fourth place makes the face a triangle, since a face always
    // holds four indices.
    mesh.m_F[0].vi[2] = mesh.m_F[0].vi[3] = 2;
    const ON_Object* objects[3] = {&point, &line, &mesh};
    // The calls are chained so that the first failure stops all later writing. The table counts
    // are announced up front and must match what follows: current layer 1 of 2 layers, then 3
    // objects.
    bool ok =
        archive.Write3dmStartSection(3, L"c\u00f6mment") && archive.Write3dmProperties(properties) &&
        archive.Write3dmSettings(settings) && archive.BeginWrite3dmBitmapTable() && archive.EndWrite3dmBitmapTable() &&
        archive.BeginWrite3dmMaterialTable() && archive.Write3dmMaterial(material(1, 2, 3, L"first")) &&
        archive.Write3dmMaterial(material(4, 5, 6, L"second")) && archive.EndWrite3dmMaterialTable() &&
        archive.BeginWrite3dmLayerTable(1, 2) && archive.Write3dmLayer(layer(L"L0", ON_Color(9, 8, 7), 1)) &&
        archive.Write3dmLayer(layer(L"L\u00fc", ON_Color(0, 0, 0), -1)) && archive.EndWrite3dmLayerTable() &&
        archive.BeginWrite3dmGroupTable() && archive.EndWrite3dmGroupTable() && archive.BeginWrite3dmLightTable() &&
        archive.EndWrite3dmLightTable() && archive.BeginWrite3dmObjectTable(3);
    // Attributes are paired with objects by position, so the caller must pass at least three
    // entries: point, line, mesh.
    for (int i = 0; i < 3; ++i) ok = ok && archive.Write3dmObject(*objects[i], &attributes[static_cast<size_t>(i)]);
    ok = ok && archive.EndWrite3dmObjectTable() && archive.Write3dmEndMark();
    // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns Bytes.
    EXPECT_TRUE(ok);
    return archive.Bytes();
}

// Each entry varies a different group of fields, in the object order of writeModel. Layer index 1
// and material index 1 both exist there, as it writes two of each.
std::vector<ON_3dmObjectAttributes> someAttributes()
{
    std::vector<ON_3dmObjectAttributes> all(3);
    // The last character lies outside the 16-bit range and takes two UTF-16 units, so the stored
    // name has 8 units. BadValuesAndMisuseFail counts on that length to find the colour source;
    // changing this name means changing its offset.
    all[0].m_name = L"p\u00f6int \U0001F600";
    all[0].m_color = ON_Color(10, 20, 30);
    all[0].m_color_source = ON_3dmObjectAttributes::color_from_object;
    all[1].m_layer_index = 1;
    all[1].m_color_source = ON_3dmObjectAttributes::color_from_material;
    all[1].m_material_source = ON_3dmObjectAttributes::material_from_object;
    all[1].m_material_index = 1;
    all[2].m_mode = ON::hidden_object;
    return all;
}

TEST(ModelFile, EverySectionAndTableReadsBackWhatWasWritten)
{
    const std::vector<ON_3dmObjectAttributes> written = someAttributes();
    const Bytes bytes = writeModel(written);
    ON_BinaryArchiveBuffer archive(ON::read, bytes.data(), bytes.size());
    int version = 0;
    ON_wString comments;
    ASSERT_TRUE(archive.Read3dmStartSection(&version, comments));
    EXPECT_EQ(version, 3);
    EXPECT_EQ(archive.Archive3dmVersion(), 3);
    EXPECT_EQ(comments, ON_wString(L"c\u00f6mment"));
    ON_3dmProperties properties;
    ASSERT_TRUE(archive.Read3dmProperties(properties));
    EXPECT_EQ(properties.m_notes, ON_wString(L"n\u00f6tes"));
    EXPECT_TRUE(properties.m_notes_visible);
    EXPECT_EQ(properties.m_created_by, ON_wString(L"maker"));
    ON_3dmSettings settings;
    ASSERT_TRUE(archive.Read3dmSettings(settings));
    EXPECT_EQ(settings.m_ModelUnitsAndTolerances.m_unit_system, ON::inches);
    EXPECT_EQ(settings.m_ModelUnitsAndTolerances.m_absolute_tolerance, 0.5);
    EXPECT_EQ(settings.m_RenderMeshSettings.m_grid_min_count, 12);
    ASSERT_TRUE(archive.BeginRead3dmBitmapTable());
    ASSERT_TRUE(archive.EndRead3dmBitmapTable());

    ASSERT_TRUE(archive.BeginRead3dmMaterialTable());
    std::vector<std::unique_ptr<ON_Material>> materials;
    // A positive result hands over one new material, which the vector takes over at once; 0 ends
    // the table.
    for (ON_Material* m = nullptr; archive.Read3dmMaterial(&m) > 0;) materials.emplace_back(m);
    ASSERT_TRUE(archive.EndRead3dmMaterialTable());
    ASSERT_EQ(materials.size(), 2u);
    EXPECT_EQ(materials[1]->MaterialIndex(), 1);
    EXPECT_EQ(materials[1]->m_material_name, ON_wString(L"second"));
    EXPECT_EQ(static_cast<unsigned int>(materials[1]->Diffuse()), static_cast<unsigned int>(ON_Color(4, 5, 6)));
    EXPECT_EQ(materials[1]->m_transparency, 0.25);

    // Starts at a value that differs from the written 1, so the check below proves that the call
    // filled it in.
    int current = -1;
    ASSERT_TRUE(archive.BeginRead3dmLayerTable(&current));
    EXPECT_EQ(current, 1);
    std::vector<std::unique_ptr<ON_Layer>> layers;
    for (ON_Layer* l = nullptr; archive.Read3dmLayer(&l) > 0;) layers.emplace_back(l);
    ASSERT_TRUE(archive.EndRead3dmLayerTable());
    ASSERT_EQ(layers.size(), 2u);
    EXPECT_EQ(layers[0]->RenderMaterialIndex(), 1);
    EXPECT_EQ(layers[1]->RenderMaterialIndex(), -1);
    EXPECT_EQ(layers[1]->LayerIndex(), 1);
    EXPECT_STREQ(layers[1]->LayerName(), L"L\u00fc");
    EXPECT_EQ(static_cast<unsigned int>(layers[0]->Color()), static_cast<unsigned int>(ON_Color(9, 8, 7)));

    ASSERT_TRUE(archive.BeginRead3dmGroupTable());
    ASSERT_TRUE(archive.EndRead3dmGroupTable());
    ASSERT_TRUE(archive.BeginRead3dmLightTable());
    ASSERT_TRUE(archive.EndRead3dmLightTable());
    ASSERT_TRUE(archive.BeginRead3dmObjectTable());
    // Curves and meshes only: the point is passed over with its attributes.
    const int results[4] = {2, 1, 1, 0};
    // The result is 1 for an object delivered, 2 for one the filter passed over and 0 at the end.
    // A skipped object still uses up a turn, which keeps i in step with the written attributes:
    // turn 1 is the line and turn 2 the mesh.
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        ON_Object* object = nullptr;
        ON_3dmObjectAttributes attributes;
        EXPECT_EQ(archive.Read3dmObject(&object, &attributes, ON::curve_object | ON::mesh_object), results[i]);
        // Takes ownership before the checks, so the object is freed however they turn out; on a
        // skipped turn it holds null.
        std::unique_ptr<ON_Object> owned(object);
        EXPECT_EQ(object != nullptr, results[i] == 1);
        if (object) {
            EXPECT_TRUE(attributes == written[static_cast<size_t>(i)]);
        }
    }
    ASSERT_TRUE(archive.EndRead3dmObjectTable());
    EXPECT_EQ(archive.BytesRemaining(), 8u); // the end mark
}

// A file in the layout written before comments, materials, render materials and material fields were kept:
// it reads with those empty or unset, and its missing tables read as empty.
TEST(ModelFile, AFileInTheEarlierLayoutStillReads)
{
    // The fields end after the colour, the colour source 1 and a final zero, with nothing about
    // materials. The reader has to supply those itself, as the checks at the end of this test
    // show.
    const Bytes attributes = Concat({NilId(), Text(u"old"), Le32(0), Le32(0x00112233), Le32(1), Le32(0)});
    // The geometry body comes from the line's own Write, so only the wrapping around it is laid
    // out by hand.
    const Bytes line = [] {
        ON_BinaryArchiveBuffer body(ON::write);
        ON_LineCurve(ON_3dPoint(0, 0, 0), ON_3dPoint(3, 0, 0)).Write(body);
        return body.Bytes();
    }();
    ON_BinaryArchiveBuffer lineId(ON::write);
    lineId.WriteUuid(ON_LineCurve::m_ON_LineCurve_class_id.Uuid());
    // The class id stands before the geometry chunk and tells the reader which class to create;
    // the cast to ON_LineCurve further down depends on it.
    const Bytes object = Chunk(ON_3dm_object, Concat({NilId(), attributes, lineId.Bytes(), Chunk(ON_3dm_geometry, line),
                                                      Chunk(ON_3dm_object_data, {}), Le32(0)}));
    // There are no bitmap, material, group or light tables here. The unknown chunk sits between
    // the settings and the layer table, so the reader must pass over it while looking for tables
    // that are absent.
    const Bytes file = Concat({
        Chunk(ON_3dm_start, Le32(4)),
        Chunk(ON_3dm_properties, Le32(0)),
        Chunk(ON_3dm_settings, Concat({Le32(2), LeDouble(0.01), LeDouble(0.02), LeDouble(0.01), Le32(8)})),
        Chunk(0x7E000001u, Le32(5)), // a chunk this reader does not know
        Chunk(ON_3dm_layer_table, Concat({Le32(0), Le32(1), Text(u"Default"), NilId(), Le32(0xFF), Le32(1), Le32(0)})),
        Chunk(ON_3dm_object_table, Concat({Le32(1), object})),
        Chunk(ON_3dm_end, {}),
    });
    ON_BinaryArchiveBuffer archive(ON::read, file.data(), file.size());
    int version = 0;
    // Filled beforehand to show that a file without comments clears the string rather than leaving
    // the caller's old text.
    ON_wString comments = L"stale";
    ASSERT_TRUE(archive.Read3dmStartSection(&version, comments));
    EXPECT_EQ(version, 4);
    EXPECT_TRUE(comments.IsEmpty());
    ON_3dmProperties properties;
    ON_3dmSettings settings;
    ASSERT_TRUE(archive.Read3dmProperties(properties));
    ASSERT_TRUE(archive.Read3dmSettings(settings));
    ASSERT_TRUE(archive.BeginRead3dmBitmapTable());
    ASSERT_TRUE(archive.EndRead3dmBitmapTable());
    ASSERT_TRUE(archive.BeginRead3dmMaterialTable());
    ON_Material* material = nullptr;
    EXPECT_EQ(archive.Read3dmMaterial(&material), 0);
    ASSERT_TRUE(archive.EndRead3dmMaterialTable());
    ASSERT_TRUE(archive.BeginRead3dmLayerTable());
    ON_Layer* read = nullptr;
    ASSERT_EQ(archive.Read3dmLayer(&read), 1);
    // Ownership is taken before read is passed in again below, so the layer is freed whatever the
    // second call stores there.
    std::unique_ptr<ON_Layer> owned(read);
    EXPECT_EQ(read->RenderMaterialIndex(), -1);
    EXPECT_STREQ(read->LayerName(), L"Default");
    EXPECT_EQ(archive.Read3dmLayer(&read), 0);
    ASSERT_TRUE(archive.EndRead3dmLayerTable());
    ASSERT_TRUE(archive.BeginRead3dmGroupTable() && archive.EndRead3dmGroupTable());
    ASSERT_TRUE(archive.BeginRead3dmLightTable() && archive.EndRead3dmLightTable());
    ASSERT_TRUE(archive.BeginRead3dmObjectTable());
    ON_Object* object2 = nullptr;
    ON_3dmObjectAttributes got;
    ASSERT_EQ(archive.Read3dmObject(&object2, &got, ON::any_object), 1);
    std::unique_ptr<ON_Object> geometry(object2);
    EXPECT_NE(ON_LineCurve::Cast(object2), nullptr);
    EXPECT_EQ(got.m_name, ON_wString(L"old"));
    EXPECT_EQ(got.m_color, 0x00112233u);
    EXPECT_EQ(got.ColorSource(), ON_3dmObjectAttributes::color_from_object);
    // Without material fields in the file, the object falls back to its layer's material and has
    // no index of its own.
    EXPECT_EQ(got.MaterialSource(), ON_3dmObjectAttributes::material_from_layer);
    EXPECT_EQ(got.m_material_index, -1);
    EXPECT_TRUE(archive.EndRead3dmObjectTable());
}

// Bad values and misuse: a reader refuses, a writer writes nothing wrong.
TEST(ModelFile, BadValuesAndMisuseFail)
{
    const Bytes good = writeModel(someAttributes());
    // Returns the first offset, at any alignment, where the four bytes read little-endian equal
    // the typecode, so ON_3dm_object finds the first record, the point. A typecode that is not
    // found gives 0, and the check of the old value below is what exposes a wrong position.
    const auto find = [&](unsigned int typecode) {
        for (size_t i = 0; i + 4 <= good.size(); ++i)
            if ((good[i] | good[i + 1] << 8 | good[i + 2] << 16 | unsigned(good[i + 3]) << 24) == typecode) return i;
        return size_t(0);
    };
    // Offsets count from the chunk's typecode, so 8 is the first byte of the body. The colour
    // source lies behind the header, two 16-byte ids, the name (4 + 2 * 8 bytes) and two 32-bit
    // fields, at 68. Its 0x100 bit is kept, so only the low byte changes, from 1 to 3.
    struct Damage {
        const char* what;
        unsigned int typecode;
        size_t offset;
        uint32_t value;
        uint32_t before; // the value written there
    } damages[] = {
        {"start version", ON_3dm_start, 8, 5, 3},
        {"layer tail count", ON_3dm_layer_table, 0, 0, 2}, // placed below
        {"colour source", ON_3dm_object, 8 + 16 + 16 + (4 + 2 * 8) + 4 + 4, 3 | 0x100, 1 | 0x100},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.what);
        Bytes bad = good;
        size_t at = find(damage.typecode) + damage.offset;
        uint32_t value = damage.value;
        if (damage.typecode == ON_3dm_layer_table) {
            // The tail count sits 12 bytes before the table's end (count, then two indices).
            const size_t start = find(ON_3dm_layer_table);
            // Uses only the low 16 bits of the length, so the layer table must stay shorter than
            // 65536 bytes.
            const size_t length = good[start + 4] | good[start + 5] << 8;
            at = start + 8 + length - 12;
            value = 3;
        }
        // Confirms that the offset still points at the intended field. After a layout change the
        // damage could otherwise land elsewhere and the test would pass for the wrong reason.
        ASSERT_EQ(bad[at] | bad[at + 1] << 8 | bad[at + 2] << 16 | unsigned(bad[at + 3]) << 24, damage.before);
        for (int k = 0; k < 4; ++k) bad[at + static_cast<size_t>(k)] = static_cast<unsigned char>(value >> (8 * k));
        ON_BinaryArchiveBuffer archive(ON::read, bad.data(), bad.size());
        int version = 0;
        ON_wString comments;
        ON_3dmProperties properties;
        ON_3dmSettings settings;
        bool ok = archive.Read3dmStartSection(&version, comments) && archive.Read3dmProperties(properties) &&
                  archive.Read3dmSettings(settings) && archive.BeginRead3dmBitmapTable() &&
                  archive.EndRead3dmBitmapTable() && archive.BeginRead3dmMaterialTable();
        for (ON_Material* m = nullptr; ok && archive.Read3dmMaterial(&m) > 0;) delete m;
        ok = ok && archive.EndRead3dmMaterialTable() && archive.BeginRead3dmLayerTable();
        for (ON_Layer* l = nullptr; ok && archive.Read3dmLayer(&l) > 0;) delete l;
        ok = ok && archive.EndRead3dmLayerTable() && archive.BeginRead3dmGroupTable() &&
             archive.EndRead3dmGroupTable() && archive.BeginRead3dmLightTable() && archive.EndRead3dmLightTable() &&
             archive.BeginRead3dmObjectTable();
        // A failed read ends this loop just as the end of the table does and leaves ok true. The
        // failure must then show in EndRead3dmObjectTable, which is why the final check joins the
        // two.
        for (int result = 1; ok && result > 0;) {
            ON_Object* object = nullptr;
            result = archive.Read3dmObject(&object, nullptr, ON::any_object);
            delete object;
        }
        EXPECT_FALSE(ok && archive.EndRead3dmObjectTable());
    }

    ON_BinaryArchiveBuffer writer(ON::write);
    EXPECT_FALSE(writer.Write3dmStartSection(5, nullptr));
    EXPECT_FALSE(writer.Write3dmMaterial(ON_Material())) << "outside its table";
    // The refusals above leave the writer usable, and so do those below: the failed close keeps
    // the layer table open for the missing layer, and the surplus layer does not prevent the
    // proper close.
    ASSERT_TRUE(writer.BeginWrite3dmLayerTable(0, 1));
    EXPECT_FALSE(writer.BeginWrite3dmObjectTable(0)) << "one table at a time";
    EXPECT_FALSE(writer.EndWrite3dmLayerTable()) << "one layer announced, none written";
    ASSERT_TRUE(writer.Write3dmLayer(layer(L"a", 0, -1)));
    EXPECT_FALSE(writer.Write3dmLayer(layer(L"b", 0, -1))) << "more than announced";
    EXPECT_TRUE(writer.EndWrite3dmLayerTable());
    ASSERT_TRUE(writer.BeginWrite3dmObjectTable(2));
    EXPECT_TRUE(writer.Write3dmObject(ON_Point(), nullptr));
    EXPECT_FALSE(writer.EndWrite3dmObjectTable()) << "two announced, one written";
}

TEST(ModelFile, FilesOpenByWideNamesAndAreNotInherited)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "kestrova_on_open";
    std::filesystem::create_directories(folder);
    const std::wstring name = folder.wstring() + L"/m\u00f6del \u6a21\u578b.bin";
    std::FILE* out = ON::OpenFile(name.c_str(), L"wb");
    ASSERT_NE(out, nullptr);
    // FD_CLOEXEC closes the descriptor when the process runs another program, so a child does not
    // inherit the open file.
    EXPECT_NE(fcntl(fileno(out), F_GETFD) & FD_CLOEXEC, 0);
    EXPECT_EQ(std::fputs("abc", out), 1);
    EXPECT_EQ(ON::CloseFile(out), 0);
    // A trailing space in the mode is tolerated, whereas a mode of only a space is refused below.
    std::FILE* in = ON::OpenFile(name.c_str(), L"rb ");
    ASSERT_NE(in, nullptr);
    // Zero-filled and one longer than the three bytes read, so the text stays terminated for the
    // string comparison.
    char text[4] = {};
    EXPECT_EQ(std::fread(text, 1, 3, in), 3u);
    EXPECT_STREQ(text, "abc");
    EXPECT_EQ(ON::CloseFile(in), 0);
    // The file exists at this point, so the null result comes from the mode and not from the name.
    EXPECT_EQ(ON::OpenFile(name.c_str(), L"rt"), nullptr);
    EXPECT_EQ(ON::OpenFile(name.c_str(), L" "), nullptr);
    EXPECT_EQ(ON::OpenFile(L"", L"rb"), nullptr);
    EXPECT_EQ(ON::OpenFile(nullptr, L"rb"), nullptr);
    EXPECT_EQ(ON::OpenFile((folder.wstring() + L"/none").c_str(), L"rb"), nullptr);
    EXPECT_EQ(ON::CloseFile(nullptr), EOF);
    std::filesystem::remove_all(folder);
}

} // namespace
