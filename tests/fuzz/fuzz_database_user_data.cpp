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

#include "database/CMObjId.h"
#include "database/CTarnwickUserData.h"
#include "document_round_trip.h"

using document_fuzz::Check;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The classes are registered by the plug-in's library; naming them keeps them linked.
    Check(ON_ClassId::ClassId(CTarnwickUserDataUuid) != nullptr && ON_ClassId::ClassId(CMObjIdUuid) != nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The link data is never saved, so nothing written carries it back.
    document_fuzz::RoundTrip(data, size, [](const CRhinoDocFileContents& written) {
        for (const CRhinoObject* object : written.objects)
            for (const ON_UserData* userData = object->FirstUserData(); userData; userData = userData->Next())
                Check(CMObjId::Cast(userData) == nullptr);
    });
    return 0;
}
