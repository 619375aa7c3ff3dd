// Fuzz target: the plug-in's document read hook on arbitrary bytes, as the
// host hands it the plug-in's chunk of an opened document (read mode 1). Bit 0
// of the first byte picks the document's units (0 millimetres, 1 inches), bit
// 1 the plug-in's units before the read (0 inches, 1 millimetres); the rest is
// the chunk: a version pair, then the project data. The hook must never crash
// or leak; it answers false for a pair other than (1, 0) and (1, 5), and
// whenever it answers false it leaves no operation; for a known pair the
// plug-in works in the document's units afterwards; in every case the kernel
// stream mode is the caller's again, the older-file flag is clear and every
// operation listed is whole.
// Seeds: chunks of both versions written by the write hook.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "kernel/foundation/fio.h"
#include "kernel/foundation/ring.h"
#include "picture_checks.h"
#include "platform/opennurbs/ON_BinaryArchive.h"
#include "platform/rhino/CRhinoApp.h"
#include "platform/rhino/CRhinoDoc.h"
#include "plugin/KestrovaCmdHandler.h"
#include "plugin/KestrovaPlugIn.h"
#include "project/ROpman.h"
#include "project/Rop.h"
#include "project_checks.h"

using picture_fuzz::Check;
using project_fuzz::CheckOperation;

namespace {

int32_t IntAt(const uint8_t* data)
{
    uint32_t value = 0;
    for (int k = 3; k >= 0; --k) value = value << 8 | data[k];
    return static_cast<int32_t>(value);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    picture_fuzz::LowerPixelLimit();
    RhinoApp().FileNew();
    CKestrovaPlugIn::GetInstance().m_barCreated = true;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    const bool documentInches = (data[0] & 1) != 0;
    const bool plugInMillimetres = (data[0] & 2) != 0;
    CRhinoDoc* doc = RhinoApp().ActiveDoc();
    CKestrovaCmdHandler* handler = CKestrovaCmdHandler::GetInstance();
    Check(doc != nullptr && handler != nullptr);
    ON_3dmUnitsAndTolerances units = doc->Properties().UnitsAndTolerances();
    units.m_unit_system = documentInches ? ON::inches : ON::millimeters;
    doc->Properties().SetUnitsAndTolerances(units);
    if (plugInMillimetres)
        handler->SetUnitsMillimetres();
    else
        handler->SetUnitsInches();

    const uint8_t* chunk = data + 1;
    const size_t chunkSize = size - 1;
    const bool known = chunkSize >= 8 && IntAt(chunk) == 1 && (IntAt(chunk + 4) == 0 || IntAt(chunk + 4) == 5);

    ON_BinaryArchiveBuffer archive(ON::read, chunk, chunkSize);
    CRhinoFileReadOptions options;
    options.SetMode(1, true);
    CKestrovaPlugIn& plugIn = CKestrovaPlugIn::GetInstance();
    const bool read = plugIn.ReadDocument(*doc, archive, options);

    Check(FIOGetMode() == FIO_STDIO);
    Check(plugIn.m_olderFile == 0);
    Check(known || !read);
    Ring* list = handler->GetOperationList();
    Check(list != nullptr);
    if (!read) Check(LSTCount(list) == 0);
    if (known) Check(handler->modelUnits == (documentInches ? 0 : 1));
    LSTForEachNode(list->head, [chunkSize](RNode* node) { CheckOperation(RopFromNode(node), true, chunkSize); });
    handler->opman->ClearOperations();
    return 0;
}
