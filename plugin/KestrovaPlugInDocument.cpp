// The plug-in object's document hooks: the projects are saved inside the
// host's document as the plug-in's chunk and read back when a document is
// opened. The chunk starts with its version as two integers, (1, 5), or
// (1, 0) when the host writes a version-3 file, whose texts are 8-bit; the
// operations follow in the project data format (project/KestrovaStream.h).
//
// Both directions select the kernel stream layer's archive mode for the
// hook's duration only (a scope puts the previous mode back on every path),
// so a plain kernel file written later never lands in a document archive.
// The stored host object ids of the operations read are rebound, and the
// operations recomputed, when the host has finished opening the document
// (the event watcher): the hooks only read. A chunk is taken whole or not at
// all: one the plug-in refuses (another version, damaged data) leaves it
// holding no project, which the host notes so that a save keeps the refused
// chunk until the user gives the plug-in something new.

#include "plugin/KestrovaPlugIn.h"

#include <string>
#include <vector>

#include "database/MDataBase.h"
#include "framework/KdrDoc.h"
#include "kernel/foundation/fio.h"
#include "kernel/foundation/ring.h"
#include "kernel/foundation/run_state.h"
#include "kernel/foundation/status.h"
#include "platform/mfc/afx_module_state.h"
#include "platform/opennurbs/ON_BinaryArchive.h"
#include "platform/rhino/CRhinoApp.h"
#include "platform/rhino/CRhinoDoc.h"
#include "plugin/KestrovaCmdHandler.h"
#include "project/KestrovaStream.h"
#include "project/ROpman.h"
#include "project/Rop.h"

namespace {

// Write-option modes, by the host's numbers.
constexpr int writeSelectedOnly = 0;
constexpr int writeGeometryOnly = 6;
constexpr int writeVersion3File = 7;
// Read-option modes.
constexpr int readOpen = 1;
constexpr int readTemplate = 2;

// The chunk version of the older form, written into version-3 files.
constexpr int olderMajor = 1;
constexpr int olderMinor = 0;

// The document's file as the messages name it.
std::wstring DocumentName(const CRhinoDoc& doc)
{
    return doc.PathName().empty() ? std::wstring(L"the document") : doc.PathName();
}

// The chunk version the kernel writes now: (1, 5).
void CurrentVersion(int* major, int* minor)
{
    if (KRTKernelVersionParts(major, minor) != KRT_OK) {
        *major = 1;
        *minor = 5;
    }
}

} // namespace

bool CKestrovaPlugIn::CallWriteDocument(const CRhinoFileWriteOptions& options)
{
    if (!m_barCreated) return false;
    if (options.Mode(writeGeometryOnly)) return false;
    // A document without projects holds nothing of the plug-in: no empty chunk is written (in front of data the host
    // keeps for a plug-in it does not know, say, which may be this plug-in's own with its id damaged).
    CKestrovaCmdHandler* handler = CKestrovaCmdHandler::GetInstance();
    Ring* list = handler != nullptr ? handler->GetOperationList() : nullptr;
    if (list == nullptr || LSTCount(list) == 0) return false;
    if (options.Mode(writeVersion3File)) {
        m_olderFile = 1;
        return true;
    }
    return !options.Mode(writeSelectedOnly);
}

bool CKestrovaPlugIn::NoteWriteOptions(const CRhinoFileWriteOptions& options)
{
    m_olderFile = options.Mode(writeVersion3File) ? 1 : 0;
    CKdrDoc::GetInstance();
    return true;
}

bool CKestrovaPlugIn::WriteDocument(CRhinoDoc&, ON_BinaryArchive& archive, const CRhinoFileWriteOptions&)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    if (!m_barCreated) return true;
    CKestrovaStream stream;
    FioModeScope archiveMode(FIO_ARCHIVE);
    int major = 0, minor = 0;
    CurrentVersion(&major, &minor);
    if (archive.Archive3dmVersion() == 3) {
        major = olderMajor;
        minor = olderMinor;
        m_olderFile = 1;
    }
    // A failed write ends the hook with false at once: the host then drops the whole file it was writing and
    // the document's old file stays as it was.
    bool written = archive.Write3dmChunkVersion(major, minor);
    if (written) {
        const int status = major == olderMajor && minor == olderMinor ? stream.WriteOperationsV10(&archive)
                                                                       : stream.WriteOperations(&archive);
        written = status == KRT_OK;
    }
    m_olderFile = 0;
    return written;
}

bool CKestrovaPlugIn::ReadDocument(CRhinoDoc& doc, ON_BinaryArchive& archive, const CRhinoFileReadOptions& options)
{
    if (!m_barCreated) return false;
    FioModeScope archiveMode(FIO_ARCHIVE);
    CKestrovaCmdHandler* handler = CKestrovaCmdHandler::GetInstance();
    int major = 0, minor = 0;
    const bool versionRead = archive.Read3dmChunkVersion(&major, &minor);

    if (options.Mode(readTemplate)) {
        if (handler != nullptr && handler->GetModelDataBase() != nullptr) {
            handler->GetModelDataBase()->ResetContents(true);
            handler->ResetOperations();
        }
        m_olderFile = 0;
        return versionRead;
    }
    if (!options.Mode(readOpen)) {
        m_olderFile = 0;
        return versionRead;
    }

    int current = 0, currentMinor = 0;
    CurrentVersion(&current, &currentMinor);
    const bool older = versionRead && major == olderMajor && minor == olderMinor;
    const bool now = versionRead && major == current && minor == currentMinor;
    if (!older && !now) {
        // A chunk of a version no reader here knows could be read as anything; nothing of it is read, and the
        // projects of the document that was open before do not stay as though they were this document's.
        if (versionRead)
            RhinoApp().Print(L"Kestrova: project data of version %d.%d in %ls is not read (only 1.0 and 1.5 are)\n",
                             major, minor, DocumentName(doc).c_str());
        else
            RhinoApp().Print(L"Kestrova: the version of the project data in %ls could not be read\n",
                             DocumentName(doc).c_str());
        if (handler != nullptr && handler->opman != nullptr) handler->opman->ClearOperations();
        CKdrDoc::GetInstance()->UpdateAllViews(nullptr, HINT_REBUILD_TREES, this);
        m_olderFile = 0;
        return false;
    }
    m_olderFile = older ? 1 : 0;
    const int status = ReadProjectData(archive);
    m_olderFile = 0;
    // The reader took nothing of a chunk it could not read whole: no project of it is shown, none is saved
    // over it.
    if (status != KRT_OK)
        RhinoApp().Print(L"Kestrova: the project data in %ls %ls; none of its projects is opened\n",
                         DocumentName(doc).c_str(),
                         status == KRT_ERR_NOMEM ? L"needs more memory than there is" : L"is damaged");
    return status == KRT_OK;
}

int CKestrovaPlugIn::ReadProjectData(ON_BinaryArchive& archive)
{
    CKestrovaStream stream;
    CKdrDoc* document = CKdrDoc::GetInstance();
    document->UpdateAllViews(nullptr, HINT_REBUILD_TREES, this);
    CKestrovaCmdHandler* handler = CKestrovaCmdHandler::GetInstance();
    MDataBase* dataBase = handler != nullptr ? handler->GetModelDataBase() : nullptr;
    CObList* curveList = dataBase != nullptr ? dataBase->GetCurveList() : nullptr;
    // Through the manager, so that the current set keeps no operation freed here.
    if (handler != nullptr && handler->opman != nullptr && handler->GetOperationList() != nullptr)
        handler->opman->ClearOperations();
    FioModeScope archiveMode(FIO_ARCHIVE);

    // The operations are stored in the document's units: the plug-in follows them before it reads.
    if (handler != nullptr) {
        if (CRhinoDoc* active = RhinoApp().ActiveDoc()) {
            const ON::unit_system units = active->Properties().UnitsAndTolerances().m_unit_system;
            if (units == ON::inches && handler->modelUnits != 0)
                handler->SetUnitsInches();
            else if (units == ON::millimeters && handler->modelUnits != 1)
                handler->SetUnitsMillimetres();
        }
    }

    // The reader appends the chunk's operations only once it has read them all: a damaged chunk leaves the list
    // empty, and nothing half read reaches the trees or a later save.
    Ring* list = handler != nullptr ? handler->GetOperationList() : nullptr;
    const int status = m_olderFile != 0 ? stream.ReadOperationsV10(list, &archive, &curveList)
                                        : stream.ReadOperations(list, &archive, &curveList);
    m_olderFile = 0;
    // Announced from a copy of the list: a receiver may change the list while it takes one in.
    std::vector<Rop*> read;
    if (list != nullptr)
        LSTForEachNode(list->head, [&read](RNode* node) {
            if (Rop* op = RopFromNode(node)) read.push_back(op);
        });
    for (Rop* op : read) document->UpdateAllViews(nullptr, HINT_OPERATION_READ, op);
    return status;
}
