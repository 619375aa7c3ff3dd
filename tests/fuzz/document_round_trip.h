#pragma once
// The host document targets' round trip: bytes the reader takes are put into a
// document as an open puts them (without events or plug-ins), written, read
// again and written again, and the two writings must be the same bytes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/rhino/rhinoSdk.h"

namespace document_fuzz {

inline void Check(bool holds)
{
    if (!holds) std::abort();
}

inline void Fill(CRhinoDoc& doc, CRhinoDocFileContents& contents)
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

inline std::vector<unsigned char> Write(CRhinoDoc& doc)
{
    std::vector<unsigned char> bytes;
    std::wstring error;
    Check(RhinoWriteDocumentBytes(doc, CRhinoFileWriteOptions(), bytes, error));
    return bytes;
}

// Refused input must name its error; read input must survive the round trip. `checkWritten` sees what the first
// writing reads back as, before it is written again.
template <typename CheckWritten>
void RoundTrip(const std::uint8_t* data, std::size_t size, CheckWritten checkWritten)
{
    std::wstring error;
    CRhinoDocFileContents contents;
    if (!RhinoReadDocumentBytes(data, size, contents, error)) {
        Check(!error.empty());
        return;
    }
    CRhinoDoc first;
    Fill(first, contents);
    const std::vector<unsigned char> once = Write(first);

    CRhinoDocFileContents again;
    Check(RhinoReadDocumentBytes(once.data(), once.size(), again, error));
    checkWritten(again);
    CRhinoDoc second;
    Fill(second, again);
    Check(Write(second) == once);
}

} // namespace document_fuzz
