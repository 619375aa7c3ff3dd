#pragma once
// The host's document file: the model (start section, properties, settings,
// layers, objects with their saved user data) followed by one chunk per
// plug-in that has data, all as typed chunks of the geometry library's
// archive. Chunks the reader does not know, and those of plug-ins that are
// not loaded, are kept as their bytes and written back unchanged.
//
// Layout: the model file of the geometry library's archive (ON_BinaryArchive.h): start section, properties,
// settings, layers and objects through its Write3dm*/Read3dm* calls; each object's chunk carries the document
// object's class id, its Write's bytes and its saved user data (USER DATA chunks: class id, user data id, int copy
// count, a USER DATA BODY chunk). After the objects, one PLUG-IN chunk 0x4B44000B per plug-in with data: its id,
// then what its WriteDocument wrote; then the END chunk. Tables the host does not keep (bitmaps, materials,
// groups, lights) are kept as unknown chunks.
// Ids are 16 bytes: uint32, two uint16, 8 bytes, little-endian.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/opennurbs/ON_3dmUnitsAndTolerances.h"
#include "platform/opennurbs/ON_UUID.h"
#include "platform/rhino/CRhinoDoc.h"

class CRhinoFileReadOptions;
class CRhinoFileWriteOptions;
class CRhinoPlugIn;

// What a document file holds, checked whole before the document changes.
class CRhinoDocFileContents {
public:
    CRhinoDocFileContents() = default;
    // Deletes the objects not handed over.
    ~CRhinoDocFileContents();
    CRhinoDocFileContents(const CRhinoDocFileContents&) = delete;
    CRhinoDocFileContents& operator=(const CRhinoDocFileContents&) = delete;

    int version = 0;
    CRhinoDocProperties properties; // notes and revision history; units and render mesh below
    ON_3dmUnitsAndTolerances units;
    ON_MeshParameters render_mesh;
    std::vector<CRhinoLayer> layers;
    int current_layer = 0;
    std::vector<CRhinoObject*> objects; // owned until handed to a document
    struct PlugInChunk {
        ON_UUID id;
        std::vector<unsigned char> body;  // what WriteDocument wrote
        std::vector<unsigned char> whole; // the chunk as stored
    };
    std::vector<PlugInChunk> plugin_chunks;
    std::vector<std::vector<unsigned char>> kept_chunks;  // whole top-level chunks of unknown typecodes
    std::vector<std::vector<unsigned char>> kept_objects; // whole object chunks of classes not registered
};

// The largest document file Open reads. The host's largest documents hold relief meshes of a few million
// triangles, a few hundred megabytes; a file past this is refused before any of it is read.
constexpr std::uint64_t RHINO_DOCUMENT_MAX_BYTES = std::uint64_t(1) << 30;

// Reads a document file for Open: only a regular file (a FIFO, a device or a folder is refused without waiting on
// it), of at most RHINO_DOCUMENT_MAX_BYTES, whose start section is read and checked before the rest is; no more
// is read than the size the file had when opened. False with the reason ("not a regular file", the limit, the
// start section's error as RhinoReadDocumentBytes gives it).
bool RhinoReadDocumentFile(const std::string& path, std::vector<unsigned char>& bytes, std::wstring& error);
// Reads and checks a whole document file from memory. False with the error naming the chunk and its byte
// position; the contents are then incomplete and must not be used.
bool RhinoReadDocumentBytes(const unsigned char* bytes, std::size_t size, CRhinoDocFileContents& contents,
                            std::wstring& error);
// Writes the document (its live objects, layers, settings, kept chunks) and the plug-ins' chunks into bytes; a
// refused chunk not marked for replacing stands in for its plug-in's (neither with the selected-only or
// geometry-only options). False with the error when a plug-in's WriteDocument answers false or the archive fails.
bool RhinoWriteDocumentBytes(CRhinoDoc& doc, const CRhinoFileWriteOptions& options, std::vector<unsigned char>& bytes,
                             std::wstring& error);
// What the plug-in writes into its chunk of a document saved with the options (the bytes after its id), as
// RhinoWriteDocumentBytes would write them; false when the plug-in writes no chunk with them or fails to write.
bool RhinoWritePlugInData(CRhinoDoc& doc, CRhinoPlugIn& plugin, const CRhinoFileWriteOptions& options,
                          std::vector<unsigned char>& body);
// Writes bytes to the file through a temporary file beside it, synced and renamed over it: the old file stays
// byte for byte on any failure, and the temporary file is removed. A name that is a symbolic link is followed:
// the file it names is replaced, and the link stays.
bool RhinoWriteFileAtomically(const std::string& path, const std::vector<unsigned char>& bytes, std::wstring& error);
