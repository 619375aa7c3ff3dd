// Fuzz target: the host's document reader. Any input is either refused with
// an error naming where, or read whole; what was read is put into a document,
// written, read again and written again, and the two writings must be the
// same bytes (nothing read is lost or changed by a save).

#include <cstddef>
#include <cstdint>

#include "document_round_trip.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    document_fuzz::RoundTrip(data, size, [](const CRhinoDocFileContents&) {});
    return 0;
}
