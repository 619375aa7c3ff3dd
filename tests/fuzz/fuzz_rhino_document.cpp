// Fuzz target: the host's document reader. Any input is either refused with
// an error naming where, or read whole; what was read is put into a document,
// written, read again and written again, and the two writings must be the
// same bytes (nothing read is lost or changed by a save).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/rhino/rhinoSdk.h"

namespace {

void Check(bool holds)
{
    if (!holds) std::abort();
}

// Puts what was read into the document, as an open does (without events or plug-ins).
void Fill(CRhinoDoc& doc, CRhinoDocFileContents& contents)
{
    doc.Properties().SetNotes(contents.properties.Notes(), contents.properties.NotesVisible());
    doc.Properties().SetRevisionHistory(contents.properties.CreatedBy(), contents.properties.LastEditedBy());
    doc.Properties().SetUnitsAndTolerances(contents.units);
    doc.Properties().SetRenderMeshParameters(contents.render_mesh);
    Check(doc.LayerTable().SetLayers(contents.layers, contents.current_layer));
    doc.KeptChunks() = contents.kept_chunks;
    doc.KeptObjects() = contents.kept_objects;
    for (const CRhinoDocFileContents::PlugInChunk& chunk : contents.plugin_chunks)
        doc.KeptChunks().push_back(chunk.whole);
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
    CRhinoDoc second;
    Fill(second, again);
    Check(Write(second) == once);
    return 0;
}
