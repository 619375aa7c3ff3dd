// Fuzz target: model files. The bytes are read section by section and table
// by table through the archive; a model read whole is written again, and
// reading and writing that gives the same bytes (nothing read is lost or
// changed by a save). The same bytes as a file go through the kernel's
// loader, which answers 0 or the model file status and closes the file.
// Seeds: files written by the model writer (tests/kernel/mesh/model_file_test.cpp
// with KESTROVA_WRITE_FUZZ_SEEDS set).

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "kernel/foundation/host_units.h"
#include "kernel/foundation/status.h"
#include "kernel/mesh/model_file.h"
#include "platform/opennurbs/ON_Material.h"
#include "platform/opennurbs/opennurbs.h"

namespace {

// Check turns a broken rule into an abort, which the fuzzer reports as a crash. Each input takes
// two separate routes: Load hands it to the kernel's loader as a file, then Read fills a Model
// that Write turns back into bytes. Read and Write make their section and table calls in the same
// order, so a table added to one needs its counterpart in the other. The second round trip runs
// only on models that Read accepted as complete.
void Check(bool holds)
{
    if (!holds) std::abort();
}

// Owns the materials, layers and objects, so a Read that gives up halfway still frees what it had
// taken when the Model goes out of scope.
struct Model {
    int version = 0;
    ON_wString comments;
    ON_3dmProperties properties;
    ON_3dmSettings settings;
    std::vector<std::unique_ptr<ON_Material>> materials;
    std::vector<std::unique_ptr<ON_Layer>> layers;
    int currentLayer = 0;
    std::vector<std::unique_ptr<ON_Object>> objects;
    // Runs parallel to objects: entry i describes object i, and Write pairs them by index.
    std::vector<ON_3dmObjectAttributes> attributes;
};

// Reads the whole model; false at the first section or table that cannot be read.
bool Read(const std::uint8_t* data, std::size_t size, Model& model)
{
    ON_BinaryArchiveBuffer archive(ON::read, data, size);
    if (!archive.Read3dmStartSection(&model.version, model.comments)) return false;
    Check(model.version == 3 || model.version == 4);
    if (!archive.Read3dmProperties(model.properties) || !archive.Read3dmSettings(model.settings) ||
        !archive.BeginRead3dmBitmapTable() || !archive.EndRead3dmBitmapTable() || !archive.BeginRead3dmMaterialTable())
        return false;
    // Cleared when an item is skipped; reading goes on to exercise the rest of the file, but the
    // model then no longer qualifies for the round trip.
    bool whole = true;
    // Only 0 ends the table. A negative result marks one unreadable material and the loop carries
    // on with the next.
    for (int result = 1; result != 0;) {
        ON_Material* material = nullptr;
        result = archive.Read3dmMaterial(&material);
        Check((result > 0) == (material != nullptr));
        if (material) model.materials.emplace_back(material);
        if (result < 0) whole = false;
    }
    if (!archive.EndRead3dmMaterialTable() || !archive.BeginRead3dmLayerTable(&model.currentLayer)) return false;
    for (ON_Layer* layer = nullptr; archive.Read3dmLayer(&layer) > 0;) {
        // A layer's index must equal its position in the table: the third layer read has index 2.
        Check(layer->LayerIndex() == static_cast<int>(model.layers.size()));
        model.layers.emplace_back(layer);
    }
    if (!archive.EndRead3dmLayerTable() || !archive.BeginRead3dmGroupTable() || !archive.EndRead3dmGroupTable() ||
        !archive.BeginRead3dmLightTable() || !archive.EndRead3dmLightTable() || !archive.BeginRead3dmObjectTable())
        return false;
    for (;;) {
        ON_Object* object = nullptr;
        ON_3dmObjectAttributes attributes;
        const int result = archive.Read3dmObject(&object, &attributes, ON::any_object);
        // A result above 1 therefore comes with no object and reaches the skip below, while 0 or
        // less ends the loop.
        Check((result == 1) == (object != nullptr));
        if (result <= 0) break;
        if (!object) {
            whole = false; // a class this run does not know is not written back
            continue;
        }
        model.objects.emplace_back(object);
        model.attributes.push_back(attributes);
    }
    // The table is closed even when an object was skipped, because the call stands before the test
    // of whole.
    return archive.EndRead3dmObjectTable() && whole;
}

std::vector<unsigned char> Write(const Model& model)
{
    // Each step is guarded by ok, so after a failure no further archive call is made and the final
    // Check aborts: whatever Read accepts must be writable.
    ON_BinaryArchiveBuffer archive(ON::write);
    bool ok = archive.Write3dmStartSection(model.version, model.comments) &&
              archive.Write3dmProperties(model.properties) && archive.Write3dmSettings(model.settings) &&
              archive.BeginWrite3dmBitmapTable() && archive.EndWrite3dmBitmapTable() &&
              archive.BeginWrite3dmMaterialTable();
    for (const auto& material : model.materials) ok = ok && archive.Write3dmMaterial(*material);
    ok = ok && archive.EndWrite3dmMaterialTable() &&
         archive.BeginWrite3dmLayerTable(model.currentLayer, static_cast<int>(model.layers.size()));
    for (const auto& layer : model.layers) ok = ok && archive.Write3dmLayer(*layer);
    ok = ok && archive.EndWrite3dmLayerTable() && archive.BeginWrite3dmGroupTable() &&
         archive.EndWrite3dmGroupTable() && archive.BeginWrite3dmLightTable() && archive.EndWrite3dmLightTable() &&
         archive.BeginWrite3dmObjectTable(static_cast<int>(model.objects.size()));
    for (std::size_t i = 0; i < model.objects.size(); ++i)
        ok = ok && archive.Write3dmObject(*model.objects[i], &model.attributes[i]);
    ok = ok && archive.EndWrite3dmObjectTable() && archive.Write3dmEndMark();
    Check(ok);
    return archive.Bytes();
}

void Load(const std::uint8_t* data, std::size_t size)
{
    // The process id keeps parallel fuzzing processes off each other's file; within a process each
    // input overwrites the last.
    static const std::string path = "/tmp/fuzz_model_file." + std::to_string(getpid());
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return;
    const bool written = std::fwrite(data, 1, size, file) == size;
    // fclose comes first in the test so that the file is closed even after a short write.
    if (std::fclose(file) != 0 || !written) return;
    PtrArray *objects = nullptr, *attributes = nullptr, *layers = nullptr;
    ARRPtrCreate(4, 4, &objects);
    ARRPtrCreate(4, 4, &attributes);
    ARRPtrCreate(4, 4, &layers);
    const std::wstring wide(path.begin(), path.end());
    // Starts at a value other than the expected -1, so the check below proves that the loader set
    // it.
    int out = 0;
    const int status = ONCONVLoadModelFile(0, wide.c_str(), objects, attributes, layers, &out);
    Check(status == KRT_OK || status == KRT_ERR_MODEL_FILE);
    // Holds for failed loads too: the two arrays must stay equally long whatever the status.
    Check(out == -1 && objects->count == attributes->count);
    ONCONVFreeObjectsArray(&objects);
    ONCONVFreeAttributesArray(&attributes);
    for (int i = 0; i < layers->count; ++i) std::free(layers->slots[i]);
    ARRPtrFree(layers);
    ONCONVClearModelTables();
    std::remove(path.c_str());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Load(data, size);
    Model model;
    if (!Read(data, size, model)) return 0;
    const std::vector<unsigned char> once = Write(model);
    Model again;
    Check(Read(once.data(), once.size(), again));
    // Compared with the first written bytes, not with the input, which may hold content that Read
    // passes over, such as the items of the bitmap, group and light tables.
    Check(Write(again) == once);
    return 0;
}
