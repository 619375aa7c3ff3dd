#pragma once
// The request a parameter sheet edits: the kind of operation, its name, the
// parameter block of that kind and the edit record naming the operation being
// edited (null for a new one). The openers make it, the sheet keeps it for its
// whole life and hands it to the command handler on "Generate"; the sheet's
// owner releases it once, after Generate or Cancel.
//
// A request owns its edit record and its block with the block's picture and
// reference records, until a commit takes them (the commit nulls the block
// pointers): a new operation's block, or for an edit a copy of the
// operation's block, which the operation takes only when the edit is
// committed.

#include <cstdint>

#include "project/Rop.h"

// The record naming the operation a request edits; every other member stays zero.
struct OperationEditRecord {
    int32_t reserved[4]; // never used (0)
    Rop* operation;      // the operation being edited; null for a new operation; not owned
};

// One sheet's request, in the order the sheets and the commit read it.
struct OperationRequest {
    int32_t kind;                     // RopType: 1 setup, 2 relief, 3 raster to vector, 4 sweep, 5 puff
    wchar_t name[ROP_NAME_CHARS];     // caption of a new operation, or the edited operation's name
    RopReliefParams* relief;          // set for kind 2, else null
    RopRasVecParams* rasVec;          // set for kind 3, else null
    RopSweepParams* sweep;            // set for kind 4, else null
    RopPuffParams* puff;              // set for kind 5, else null
    RopWorkspaceParams* workspace;    // set for kind 1, else null
    OperationEditRecord* editTarget;  // always set once made; owned
};

// *out := a new zero-filled request of `kind` named `name` (cut to 255 characters; none: empty) with its
// zero-filled edit record naming `edited`; 0, KRT_ERR_ARG for no `out`, KRT_ERR_NOMEM (*out null).
int OperationRequestCreate(int kind, const wchar_t* name, Rop* edited, OperationRequest** out);
// The operation the request edits; null for a new operation or no request.
Rop* OperationRequestEdited(const OperationRequest* request);
// Frees the request, its edit record and the blocks still in it, with their pictures and reference records, and
// nulls *request. Nothing for a null address or request.
void OperationRequestRelease(OperationRequest** request);
