#pragma once
// The model database's clipboard: the copies its copy operations make, one
// list per object group. The clipboard owns the copies until it is emptied;
// destroying it does not delete copies still listed.

#include "platform/mfc/CObList.h"

class MDataBaseClipBoard : public CObject {
    DECLARE_SERIAL(MDataBaseClipBoard)
public:
    // Three empty lists.
    MDataBaseClipBoard();
    ~MDataBaseClipBoard() override;
    MDataBaseClipBoard(const MDataBaseClipBoard&) = delete;
    MDataBaseClipBoard& operator=(const MDataBaseClipBoard&) = delete;

    // Nothing: the clipboard is never written through an archive.
    void Serialize(CArchive& archive) override;

    // For each list in turn (curves, surfaces, other objects): deletes every copy in it, then empties it.
    void Empty();

    CObList m_curves;   // copies of curve objects, owned; block size 10
    CObList m_surfaces; // copies of surface objects, owned
    CObList m_others;   // copies of objects of the third group, owned
};
