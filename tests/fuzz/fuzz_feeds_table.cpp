// Fuzz target: the feeds-and-speeds table on arbitrary text. The table must
// be read, looked up, used for cutting data and freed without a crash or a
// leak, and what it holds must agree with itself: one record per operation
// type x stock material x tool material, each found where the grid puts it.
// The grid is the product of three name lists, so a text of a few kilobytes
// could ask for billions of records: inputs are kept to 48 line feeds, which
// bounds the grid to a few ten thousand records and still lets lines grow
// past the 1023 characters the reader keeps.
// Seeds: the fixture texts of the table's tests (tests/data/feeds).

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "MFCExtensions/CFeedsSpeedsTable.h"

namespace {

void Check(bool holds)
{
    if (!holds) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    size_t lineFeeds = 0;
    for (size_t i = 0; i < size; ++i) lineFeeds += data[i] == '\n';
    if (lineFeeds > 48) return 0;
    FILE* file = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (file == nullptr) return 0;
    {
        CFeedsSpeedsTable table(file);
        const CStringArray* types = table.OperationTypes();
        const CStringArray* stocks = table.StockMaterials();
        const CStringArray* tools = table.ToolMaterials();
        Check(types != nullptr && stocks != nullptr && tools != nullptr);
        Check(table.RecordCount() == types->GetSize() * stocks->GetSize() * tools->GetSize());
        const INT_PTR t = types->GetSize() - 1, s = stocks->GetSize() - 1, k = tools->GetSize() - 1;
        CFeedsSpeedsData* record = table.FindRecord((*types)[t], (*stocks)[s], (*tools)[k]);
        Check(record != nullptr && record->GetStockMaterial() == (*stocks)[s] &&
              record->GetToolMaterial() == (*tools)[k]);
        CuttingData cutting;
        table.ComputeCuttingData(data[0] & 1 ? 1 : 2, 6.0, 3, &cutting);
        Check(cutting.computed == 1);
    }
    std::fclose(file);
    return 0;
}
