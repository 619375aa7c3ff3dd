#pragma once
// The host's document file: the model (start section, properties, settings,
// layers, objects with their saved user data) followed by one chunk per
// plug-in that has data, all as typed chunks of the geometry library's
// archive. Chunks the reader does not know, and those of plug-ins that are
// not loaded, are kept as their bytes and written back unchanged.
//
// Layout (chunk typecodes; every chunk is typecode, length, body):
//   START 0x4B440001       int version (4, or 3 for a version-3 file)
//   PROPERTIES 0x4B440002  int version (0: nothing follows; 1: text notes, int notes shown, text created by,
//                          text last edited by; a later version may append, and what follows is passed over)
//   SETTINGS 0x4B440003    int unit system, double absolute, angle and relative tolerances, int render mesh quads
//   LAYERS 0x4B440004      int current layer, int count, per layer: text name, id, int colour, visible, locked
//   OBJECTS 0x4B440005     int count, then per object an OBJECT chunk 0x4B440006:
//                            id of the object's class, attributes (id, text name, int layer, colour, colour
//                            source, mode), id of the geometry's class, a GEOMETRY chunk 0x4B440008 with its body,
//                            an OBJECT DATA chunk 0x4B440009 (the object's own Write), int user data count, per
//                            user data a USER DATA chunk 0x4B440007: class id, user data id, int copy count, a
//                            USER DATA BODY chunk 0x4B44000A
//   PLUG-IN 0x4B44000B     the plug-in's id, then what its WriteDocument wrote
//   END 0x4B44FFFF         empty
// Ids are 16 bytes: uint32, two uint16, 8 bytes, little-endian.

#include <string>
#include <vector>

#include "platform/opennurbs/ON_3dmUnitsAndTolerances.h"
#include "platform/opennurbs/ON_UUID.h"
#include "platform/rhino/CRhinoDoc.h"

class CRhinoFileReadOptions;
class CRhinoFileWriteOptions;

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

// Reads and checks a whole document file from memory. False with the error naming the chunk and its byte
// position; the contents are then incomplete and must not be used.
bool RhinoReadDocumentBytes(const unsigned char* bytes, std::size_t size, CRhinoDocFileContents& contents,
                            std::wstring& error);
// Writes the document (its live objects, layers, settings, kept chunks) and the plug-ins' chunks into bytes.
// False with the error when a plug-in's WriteDocument answers false or the archive fails.
bool RhinoWriteDocumentBytes(CRhinoDoc& doc, const CRhinoFileWriteOptions& options, std::vector<unsigned char>& bytes,
                             std::wstring& error);
// Writes bytes to the file through a temporary file beside it, synced and renamed over it: the old file stays
// byte for byte on any failure, and the temporary file is removed.
bool RhinoWriteFileAtomically(const std::string& path, const std::vector<unsigned char>& bytes, std::wstring& error);
