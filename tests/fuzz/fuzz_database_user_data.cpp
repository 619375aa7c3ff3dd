// Fuzz target: the plug-in's user data in host documents. The host's document
// reader runs with the plug-in's user data classes registered, so that a
// record naming one of them is read by the plug-in's own Read (a number and a
// text) rather than kept as bytes. Any input is refused with an error naming
// where, or read whole; what was read goes into a document, is written, read
// again and written again, and the two writings must be the same bytes: the
// plug-in's data keeps its values through a save, and the link data it never
// saves stays out of the file.
// Seed: a saved document whose point carries the plug-in's data (written by
// tests/database/host_user_data_test.cpp with KESTROVA_WRITE_FUZZ_SEEDS set).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "database/CMObjId.h"
#include "database/CTarnwickUserData.h"
#include "platform/rhino/rhinoSdk.h"

namespace {

void Check(bool holds)
{
    if (!holds) std::abort();
}

// Puts what was read into the document, as an open does (without events or plug-ins).
void Fill(CRhinoDoc& doc, CRhinoDocFileContents& contents)
{
    doc.Properties().SetUnitsAndTolerances(contents.units);
    Check(doc.LayerTable().SetLayers(contents.layers, contents.current_layer));
    doc.KeptChunks() = contents.kept_chunks;
    doc.KeptObjects() = contents.kept_objects;
    for (CRhinoObject*& object : contents.objects)
        if (doc.AddObject(object)) object = nullptr;
}

std::vector<unsigned char> Write(CRhinoDoc& doc)
{
    std::vector<unsigned char> bytes;
    std::wstring error;
    Check(RhinoWriteDocumentBytes(doc, CRhinoFileWriteOptions(), bytes, error));
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The classes are registered by the plug-in's library; naming them keeps them linked.
    Check(ON_ClassId::ClassId(CTarnwickUserDataUuid) != nullptr && ON_ClassId::ClassId(CMObjIdUuid) != nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::wstring error;
    CRhinoDocFileContents contents;
    if (!RhinoReadDocumentBytes(data, size, contents, error)) {
        Check(!error.empty());
        return 0;
    }
    CRhinoDoc first;
    Fill(first, contents);
    const std::vector<unsigned char> once = Write(first);

    CRhinoDocFileContents again;
    Check(RhinoReadDocumentBytes(once.data(), once.size(), again, error));
    for (const CRhinoObject* object : again.objects)
        for (const ON_UserData* data = object->FirstUserData(); data; data = data->Next())
            Check(CMObjId::Cast(data) == nullptr);
    CRhinoDoc second;
    Fill(second, again);
    Check(Write(second) == once);
    return 0;
}
