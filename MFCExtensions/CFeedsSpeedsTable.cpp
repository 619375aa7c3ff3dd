/*
 * Reads a tab-separated text of feeds and speeds and computes cutting data from it. The
 * constructor passes over the file four times: three passes collect the distinct section names,
 * first cells and second cells, and the fourth builds a record for each combination and fills it
 * from the rows. Records sit in one list per operation type, in the order of the type names, so
 * names and records must be read together. ComputeCuttingData looks up a record, converts its
 * values to millimetres and minutes and derives spindle speed and feed rate.
 */
#include "MFCExtensions/CFeedsSpeedsTable.h"

#include <cmath>
#include <string>

#include "kernel/foundation/string_to_double.h"

namespace {

// The line buffer's characters, without its terminator.
constexpr std::size_t kLineChars = 1023;
// Names a pass keeps when it finds none, and the step its array grows by.
constexpr INT_PTR kPresetNames = 20;

constexpr double kInch = 25.4;        // millimetres
// The product is rounded once here, so dividing by it may differ in the last bit from dividing by
// 25.4 and then by 12.
constexpr double kFoot = 25.4 * 12;   // millimetres: the double 304.79999999999995
constexpr double kCubicInch = 645.16 * 25.4; // cubic millimetres
constexpr double kHorsepowerKw = 0.736;

// Reads the next line, without its line feed and a carriage return before it. A line longer than the buffer is
// cut there and the rest of it skipped. False at the end of the file: an unterminated last line is not read.
bool ReadLine(FILE* file, std::string* line)
{
    line->clear();
    for (;;) {
        // Kept as an int so that a byte of 255 is not taken for EOF.
        const int c = std::fgetc(file);
        if (c == EOF) return false;
        if (c == '\n') break;
        if (line->size() < kLineChars) line->push_back(static_cast<char>(c));
    }
    if (!line->empty() && line->back() == '\r') line->pop_back();
    return true;
}

// Splits at tabs into `cells`; a run of tabs is one separator, so no cell is empty. Bytes are characters.
void SplitCells(const std::string& line, CStringArray* cells)
{
    cells->RemoveAll();
    CString cell;
    for (char c : line) {
        if (c != '\t') {
            // Going through unsigned char keeps bytes above 127 positive: 0xE9 becomes U+00E9
            // rather than 0xFFE9.
            cell += static_cast<WCHAR>(static_cast<unsigned char>(c));
            continue;
        }
        // Because empty cells vanish, a column left blank moves the later cells one place left and
        // the row comes out shorter.
        if (!cell.IsEmpty()) cells->Add(cell);
        cell.Empty();
    }
    if (!cell.IsEmpty()) cells->Add(cell);
}

enum LineKind { LINE_OTHER, LINE_COMMENT, LINE_SECTION, LINE_BLOCK_START, LINE_BLOCK_END, LINE_ROW };

// The kind of a split line; `inside` is whether a block is open before it, and is updated.
LineKind Classify(const CStringArray& cells, bool* inside)
{
    const INT_PTR count = cells.GetSize();
    // Cells are never empty, so the first character can be read once the count is checked.
    // Comments are tested first, which lets a "#" line inside a block pass without becoming a row.
    if (count >= 1 && cells[0][0] == L'#') return LINE_COMMENT;
    // A lone cell counts as a section name even while a block is open.
    if (count == 1 && cells[0] != L"{" && cells[0] != L"}") return LINE_SECTION;
    if (count == 1 && cells[0] == L"{") {
        *inside = true;
        return LINE_BLOCK_START;
    }
    // A closing brace without an open block falls through to LINE_OTHER.
    if (count == 1 && cells[0] == L"}" && *inside) {
        *inside = false;
        return LINE_BLOCK_END;
    }
    // Two cells are the minimum, so that the second-column pass can read cells[1] without a
    // further check.
    if (*inside && count >= 2) return LINE_ROW;
    return LINE_OTHER;
}

// Takes the count separately because the array is larger than the part filled so far. The
// comparison is case-sensitive.
bool Among(const CStringArray& names, INT_PTR count, const CString& name)
{
    for (INT_PTR i = 0; i < count; ++i)
        if (names[i] == name) return true;
    return false;
}

// A NaN fails the comparison and also gives 0.
double Positive(double value) { return value > 0 ? value : 0; }

// v cut toward zero to `decimals` decimals, in doubles: the 32-bit cast's result where that fits, defined beyond.
double Cut(double value, double scale) { return std::trunc(value * scale) / scale; }

} // namespace

// The order matters: ReadRecords lays out its lists from the three name arrays. The file must
// allow rewinding and is not closed here.
CFeedsSpeedsTable::CFeedsSpeedsTable(FILE* file)
{
    if (file == nullptr) return;
    m_cells.SetSize(kPresetNames, kPresetNames);
    ReadSectionNames(file);
    ReadFirstColumn(file);
    ReadSecondColumn(file);
    ReadRecords(file, m_operationTypes, m_stockMaterials, m_toolMaterials);
}

CFeedsSpeedsTable::~CFeedsSpeedsTable()
{
    delete m_operationTypes;
    delete m_stockMaterials;
    delete m_toolMaterials;
    DeleteRecords();
}

// The lists hold untyped pointers and delete nothing themselves, so the records go first, then
// their list, then the outer list.
void CFeedsSpeedsTable::DeleteRecords()
{
    if (m_records == nullptr) return;
    for (POSITION p = m_records->GetHeadPosition(); p != nullptr;) {
        CPtrList* list = static_cast<CPtrList*>(m_records->GetNext(p));
        for (POSITION q = list->GetHeadPosition(); q != nullptr;)
            delete static_cast<CFeedsSpeedsData*>(list->GetNext(q));
        delete list;
    }
    delete m_records;
    // Cleared so that a ReadRecords call that stops at its size bound leaves no dangling pointer.
    m_records = nullptr;
}

// Returns a new array, owned by the caller, of the distinct names in the order they first appear.
// It uses m_cells as scratch space.
CStringArray* CFeedsSpeedsTable::ReadNames(FILE* file, NamePass pass)
{
    CStringArray* names = new CStringArray;
    names->SetSize(kPresetNames, kPresetNames);
    INT_PTR found = 0;
    std::rewind(file);
    std::string line;
    bool inside = false;
    while (ReadLine(file, &line)) {
        SplitCells(line, &m_cells);
        const LineKind kind = Classify(m_cells, &inside);
        const CString* name = nullptr;
        if (pass == SECTION_NAMES && kind == LINE_SECTION) name = &m_cells[0];
        if (pass == FIRST_COLUMN && kind == LINE_ROW) name = &m_cells[0];
        if (pass == SECOND_COLUMN && kind == LINE_ROW) name = &m_cells[1];
        // The pointer refers into m_cells and is valid only until the next split, so the name is
        // copied now.
        if (name == nullptr || Among(*names, found, *name)) continue;
        names->SetAtGrow(found++, *name);
    }
    // Drops the unused preset slots. With nothing found, the 20 empty names remain and count as
    // names when the records are sized.
    if (found > 0) names->SetSize(found);
    return names;
}

int CFeedsSpeedsTable::ReadSectionNames(FILE* file)
{
    if (file == nullptr) return 0;
    // The new array is complete before the old one is deleted. Existing records are not rebuilt,
    // so ReadRecords has to follow to keep positions in step.
    CStringArray* names = ReadNames(file, SECTION_NAMES);
    delete m_operationTypes;
    m_operationTypes = names;
    return 0;
}

int CFeedsSpeedsTable::ReadFirstColumn(FILE* file)
{
    if (file == nullptr) return 0;
    CStringArray* names = ReadNames(file, FIRST_COLUMN);
    delete m_stockMaterials;
    m_stockMaterials = names;
    return 0;
}

int CFeedsSpeedsTable::ReadSecondColumn(FILE* file)
{
    if (file == nullptr) return 0;
    CStringArray* names = ReadNames(file, SECOND_COLUMN);
    delete m_toolMaterials;
    m_toolMaterials = names;
    return 0;
}

// FindRecord searches m_operationTypes, not the argument, so operationTypes must hold the same
// names in the same order. Returns 0 when the file was read, -1 when an argument is null or the
// bound is passed.
int CFeedsSpeedsTable::ReadRecords(FILE* file, CStringArray* operationTypes, CStringArray* stockMaterials,
                                   CStringArray* toolMaterials)
{
    if (file == nullptr || operationTypes == nullptr || stockMaterials == nullptr || toolMaterials == nullptr)
        return -1;
    // Old records go before the size check, so a refused text leaves the table without any.
    DeleteRecords();
    // One record stands for every type, stock and tool together, so a few hundred names ask for millions of
    // records: a text past the bound reads as a table without records rather than exhausting memory.
    const double asked = static_cast<double>(operationTypes->GetSize()) *
                         static_cast<double>(stockMaterials->GetSize()) * static_cast<double>(toolMaterials->GetSize());
    // The product is formed in doubles, where it cannot wrap as an integer could.
    if (asked > kMaxFeedsRecords) return -1;
    m_records = new CPtrList;
    for (INT_PTR t = 0; t < operationTypes->GetSize(); ++t) {
        CPtrList* list = new CPtrList(10);
        for (INT_PTR s = 0; s < stockMaterials->GetSize(); ++s)
            for (INT_PTR k = 0; k < toolMaterials->GetSize(); ++k) {
                // Records exist for combinations no row mentions; those keep their initial values.
                // Ten types, 30 stocks and 5 tools make ten lists of 150.
                CFeedsSpeedsData* record = new CFeedsSpeedsData;
                record->SetStockMaterial((*stockMaterials)[s]);
                record->SetToolMaterial((*toolMaterials)[k]);
                list->AddTail(record);
            }
        m_records->AddTail(static_cast<void*>(list)); // as an element: the list overload would append its records
    }

    std::rewind(file);
    std::string line;
    bool inside = false;
    CString operationType;
    while (ReadLine(file, &line)) {
        SplitCells(line, &m_cells);
        const LineKind kind = Classify(m_cells, &inside);
        // The name stays in force for the rows that follow until another section line replaces it.
        if (kind == LINE_SECTION) operationType = m_cells[0];
        // The name passes accept rows of two cells or more, but values are read only from rows of
        // exactly eight: stock, tool, then three pairs of number and unit.
        if (kind != LINE_ROW || m_cells.GetSize() != 8) continue;
        // A repeated combination finds the same record again, so the last such row wins.
        CFeedsSpeedsData* record = FindRecord(operationType, m_cells[0], m_cells[1]);
        if (record == nullptr) continue;
        record->SetSurfaceSpeed(StringToDouble(m_cells[2]));
        record->SetSSUnits(m_cells[3]);
        record->SetFeedPerTooth(StringToDouble(m_cells[4]));
        record->SetFPTUnits(m_cells[5]);
        record->SetMachinability(StringToDouble(m_cells[6]));
        record->SetMachinabilityUnits(m_cells[7]);
    }
    return 0;
}

// The position of the type name selects the list, and a linear search over stock and tool finds
// the record. The result still belongs to the table and becomes invalid when the records are read
// again. Null when nothing matches exactly.
CFeedsSpeedsData* CFeedsSpeedsTable::FindRecord(CString operationType, CString stockMaterial, CString toolMaterial)
{
    if (m_operationTypes == nullptr || m_records == nullptr) return nullptr;
    INT_PTR index = 0;
    while (index < m_operationTypes->GetSize() && (*m_operationTypes)[index] != operationType) ++index;
    if (index == m_operationTypes->GetSize()) return nullptr;
    POSITION at = m_records->FindIndex(index);
    // Covers a name array that has become longer than the list of records.
    if (at == nullptr) return nullptr;
    const CPtrList* list = static_cast<const CPtrList*>(m_records->GetAt(at));
    for (POSITION p = list->GetHeadPosition(); p != nullptr;) {
        CFeedsSpeedsData* record = static_cast<CFeedsSpeedsData*>(list->GetNext(p));
        if (record->GetStockMaterial() == stockMaterial && record->GetToolMaterial() == toolMaterial) return record;
    }
    return nullptr;
}

INT_PTR CFeedsSpeedsTable::RecordCount() const
{
    INT_PTR count = 0;
    if (m_records == nullptr) return 0;
    for (POSITION p = m_records->GetHeadPosition(); p != nullptr;)
        count += static_cast<const CPtrList*>(m_records->GetNext(p))->GetCount();
    return count;
}

// ---- Units ----

double CFeedsSpeedsTable::LengthToMillimetres(CString units, double value)
{
    // 2 in gives 50.8. Unit texts must match exactly, including case; others leave the value
    // unchanged.
    if (units == L"in") return value * kInch;
    if (units == L"m") return value * 1000;
    if (units == L"ft") return value * 25.4 * 12;
    return value; // "mm" and anything else
}

double CFeedsSpeedsTable::LengthFromMillimetres(CString units, double value)
{
    if (units == L"in") return value / kInch;
    if (units == L"m") return value / 1000;
    if (units == L"ft") return value / kFoot;
    return value;
}

// Everything is brought to millimetres per minute: 100 ft/min becomes 100 * 25.4 * 12 = 30480.
double CFeedsSpeedsTable::SpeedToMmPerMin(CString units, double value)
{
    if (units == L"mm/sec" || units == L"mmps" || units == L"mmpsec") return value * 60;
    if (units == L"m/sec" || units == L"mps" || units == L"mpsec") return value * 1000 * 60;
    if (units == L"m/min" || units == L"mpm") return value * 1000;
    if (units == L"in/sec" || units == L"ips") return value * 25.4 * 60;
    if (units == L"in/min" || units == L"ipm") return value * 25.4;
    if (units == L"ft/sec" || units == L"fps") return value * 25.4 * 12 * 60;
    if (units == L"ft/min" || units == L"fpm") return value * 25.4 * 12;
    return value; // "mm/min", "mmpm" and anything else
}

// The inverse of SpeedToMmPerMin and must accept the same unit spellings, or a value would be
// converted one way only.
double CFeedsSpeedsTable::SpeedFromMmPerMin(CString units, double value)
{
    if (units == L"mm/sec" || units == L"mmps" || units == L"mmpsec") return value / 60;
    if (units == L"m/sec" || units == L"mps" || units == L"mpsec") return value / 60000;
    if (units == L"m/min" || units == L"mpm") return value / 1000;
    if (units == L"in/sec" || units == L"ips") return value / (kInch * 60);
    if (units == L"in/min" || units == L"ipm") return value / kInch;
    if (units == L"ft/sec" || units == L"fps") return value / (kFoot * 60);
    if (units == L"ft/min" || units == L"fpm") return value / kFoot;
    return value;
}

double CFeedsSpeedsTable::MachinabilityToMetric(CString units, double value)
{
    if (units == L"ci/min/hp") return value * 60 * kHorsepowerKw / kCubicInch;
    if (units == L"hp. min/in.cu.") return value * kHorsepowerKw / kCubicInch;
    return value;
}

// ---- Cutting data ----

void CFeedsSpeedsTable::ComputeCuttingData(int unitSystem, double diameter, int teeth, CuttingData* data)
{
    if (data == nullptr) return;
    *data = CuttingData();
    // The first name of each array is read next, so none may be empty. Leaving here keeps the
    // result reset, with computed unset.
    if (m_operationTypes == nullptr || m_stockMaterials == nullptr || m_toolMaterials == nullptr ||
        m_operationTypes->IsEmpty() || m_stockMaterials->IsEmpty() || m_toolMaterials->IsEmpty())
        return;
    const CFeedsSpeedsData* record =
        FindRecord((*m_operationTypes)[0], (*m_stockMaterials)[0], (*m_toolMaterials)[0]);
    // Without a record, or for a cutter that cannot turn (no diameter, no teeth), there is nothing to compute.
    if (record == nullptr || !(diameter > 0) || teeth <= 0) return;

    const double fpt = LengthToMillimetres(record->GetFPTUnits(), record->GetFeedPerTooth());
    const double ss = SpeedToMmPerMin(record->GetSSUnits(), record->GetSurfaceSpeed());
    const double pi = 3.14159265358979323846;
    double s = 0, f = 0, n = 0, v = 0;
    if (unitSystem == 1) {
        s = Cut(SpeedFromMmPerMin(L"mm/sec", ss), 1e4);
        f = Cut(LengthFromMillimetres(L"mm", fpt), 1e4);
        // Speed is in mm/sec and diameter in millimetres; 60 turns seconds into minutes. A speed
        // of 1000 with diameter 10 gives 60000 / 31.416 = 1909.859 turns per minute.
        n = s * 60 / (pi * diameter);
        // Two teeth at 0.1 mm and that speed give 6.366 mm/sec.
        v = teeth * f * n / 60;
    } else {
        s = Cut(SpeedFromMmPerMin(L"ft/min", ss), 1e4);
        f = Cut(LengthFromMillimetres(L"ft", fpt), 1e4);
        // Speed is in ft/min and diameter in inches, hence the 12: 300 ft/min with a diameter of
        // 0.5 gives 2291.831 turns per minute.
        n = s * 12 / (pi * diameter);
        v = teeth * f * n;
    }
    // Cut only after the feed rate has been computed, so that v comes from the full spindle speed.
    n = Cut(n, 1e3);
    v = Cut(v, 1e3);
    data->surfaceSpeed = s;
    data->feedPerTooth = f;
    data->spindleSpeed = n;
    data->feedRate = v;
    data->firstReductionFactor = 0.75;
    // Both reductions start from v and are not chained: 6.366 gives 4.774 in either field.
    data->firstReducedFeedRate = Cut(0.75 * v, 1e3);
    data->secondReductionFactor = 0.75;
    data->secondReducedFeedRate = Cut(0.75 * v, 1e3);
    data->increaseFactor = 2.0;
    data->increasedFeedRate = Cut(2.0 * v, 1e3);
    data->computed = 1;
    data->feedRateCopy = v;
    data->doubledFeedRate = 2 * v;
}

// ---- Stored settings ----

void CFeedsSpeedsTable::SetCutSettings(double first, double second, double third, double fourth, CString units,
                                       double fifth, CString fifthUnits)
{
    // Negative values are stored as 0. The first three settings carry no unit.
    m_settings[0] = Positive(first);
    m_settings[1] = Positive(second);
    m_settings[2] = Positive(third);
    m_settings[3] = Positive(fourth);
    // Units start with the fourth setting, so the unit of m_settings[i] is in m_settingUnits[i -
    // 3]; the later setters keep to this.
    m_settingUnits[0] = units;
    m_settings[4] = Positive(fifth);
    m_settingUnits[1] = fifthUnits;
}

void CFeedsSpeedsTable::SetSixthSetting(double value, CString units)
{
    m_settings[5] = Positive(value);
    m_settingUnits[2] = units;
}

void CFeedsSpeedsTable::SetSeventhSetting(double value, CString units)
{
    m_settings[6] = Positive(value);
    m_settingUnits[3] = units;
}

void CFeedsSpeedsTable::SetEighthSetting(double value, CString units)
{
    // The last pair under that rule: value 7 with unit 4.
    m_settings[7] = Positive(value);
    m_settingUnits[4] = units;
}
