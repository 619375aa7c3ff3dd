#pragma once
// The feeds-and-speeds table: machining data read from a tab-separated text.
// For each operation type, and each pair of stock material and tool material,
// a surface speed, a feed per tooth and a machinability, each with its unit
// text; conversions of those units to millimetres (per minute) and back; and
// the spindle speed and feed rates of a cutter worked out from a record.
//
// The text, read byte by byte (8-bit text), one line up to each line feed
// (a carriage return before it is dropped; an unterminated last line is not
// read; a line over 1023 characters is cut there and its rest skipped):
//
//   # a comment (its first cell begins with '#')
//   Roughing                         a section line: one cell naming an operation type
//   {                                a block of rows
//   Steel<TAB>HSS<TAB>30<TAB>m/min<TAB>0.05<TAB>mm<TAB>1.2<TAB>ci/min/hp
//   }
//
// Cells are split at tabs, a run of tabs being one separator. A row of
// exactly eight cells inside a block is a record of the most recent
// operation type (the empty name before the first); any row of two cells or
// more inside a block names its stock and tool material. The table holds one
// record for every operation type x stock material x tool material, all
// values 0 until a row sets them (a later row for the same three wins); a cell
// without a number reads as 0. Names compare exactly, letter case included;
// a pass that finds no name at all keeps 20 empty names, so that a text of
// only comments gives 8000 records with empty names.

#include <cstdint>
#include <cstdio>

#include "platform/mfc/CPtrList.h"
#include "platform/mfc/CString.h"
#include "platform/mfc/CStringArray.h"

// One record of the table: a stock and tool material and their machining values.
class CFeedsSpeedsData {
public:
    CFeedsSpeedsData() = default;
    virtual ~CFeedsSpeedsData() = default;

    void SetStockMaterial(CString material) { m_StockMaterial = material; }
    void SetToolMaterial(CString material) { m_ToolMaterial = material; }
    CString GetStockMaterial() const { return m_StockMaterial; }
    CString GetToolMaterial() const { return m_ToolMaterial; }

    void SetSurfaceSpeed(double value) { m_surfaceSpeed = value; }
    void SetSSUnits(CString units) { m_SSUnits = units; }
    void SetFeedPerTooth(double value) { m_feedPerTooth = value; }
    void SetFPTUnits(CString units) { m_FPTUnits = units; }
    void SetMachinability(double value) { m_machinability = value; }
    void SetMachinabilityUnits(CString units) { m_MachinabilityUnits = units; }
    double GetSurfaceSpeed() const { return m_surfaceSpeed; }
    CString GetSSUnits() const { return m_SSUnits; }
    double GetFeedPerTooth() const { return m_feedPerTooth; }
    CString GetFPTUnits() const { return m_FPTUnits; }
    // The machinability is kept for whoever converts it (MachinabilityToMetric); read back here.
    double GetMachinability() const { return m_machinability; }
    CString GetMachinabilityUnits() const { return m_MachinabilityUnits; }

private:
    CString m_StockMaterial;
    CString m_ToolMaterial;
    double m_surfaceSpeed = 0;
    CString m_SSUnits;
    double m_feedPerTooth = 0;
    CString m_FPTUnits;
    double m_machinability = 0;
    CString m_MachinabilityUnits;
};

// Spindle speed and feed rates of a cutter, filled by CFeedsSpeedsTable::ComputeCuttingData. All zero (flag 0)
// when there was nothing to compute from.
struct CuttingData {
    double surfaceSpeed = 0;          // millimetres per second, or feet per minute
    double feedPerTooth = 0;          // millimetres, or feet
    double spindleSpeed = 0;          // revolutions per minute
    double doubledFeedRate = 0;       // twice the feed rate, not cut to three decimals
    double feedRateCopy = 0;          // the feed rate again
    double secondReducedFeedRate = 0; // second reduction factor x feed rate
    double feedRate = 0;              // millimetres per second, or feet per minute
    double firstReducedFeedRate = 0;  // first reduction factor x feed rate
    double increasedFeedRate = 0;     // increase factor x feed rate
    int32_t computed = 0;             // 1 once filled
    double firstReductionFactor = 0;  // 0.75
    double secondReductionFactor = 0; // 0.75
    double increaseFactor = 0;        // 2.0
    double trailing[3] = {0, 0, 0};   // always 0
    int32_t trailingFlag = 0;         // always 0
};

// The most records a table makes (types x stock materials x tool materials); real tables hold a few thousand.
constexpr double kMaxFeedsRecords = 100000;

class CFeedsSpeedsTable {
public:
    // Reads the table from an open file (any position; every pass starts at its beginning; the caller closes
    // it). A null file leaves the table empty: no names, no records.
    explicit CFeedsSpeedsTable(FILE* file);
    virtual ~CFeedsSpeedsTable();
    CFeedsSpeedsTable(const CFeedsSpeedsTable&) = delete;
    CFeedsSpeedsTable& operator=(const CFeedsSpeedsTable&) = delete;

    // ---- Reading, one pass each ----
    // The operation types (section lines), the stock materials (first cells of rows), the tool materials
    // (second cells of rows): each replaces its array; 0. A null file does nothing.
    int ReadSectionNames(FILE* file);
    int ReadFirstColumn(FILE* file);
    int ReadSecondColumn(FILE* file);
    // Builds the grid of records for the three arrays and fills it from the record rows; 0, or -1 doing nothing
    // when the file or an array is missing.
    int ReadRecords(FILE* file, CStringArray* operationTypes, CStringArray* stockMaterials,
                    CStringArray* toolMaterials);

    // ---- Look-up ----
    // The record of the first operation type of that name and, in its list, the first record of the two
    // materials; null when there is none.
    CFeedsSpeedsData* FindRecord(CString operationType, CString stockMaterial, CString toolMaterial);
    // The arrays read (null for a table without a file).
    const CStringArray* OperationTypes() const { return m_operationTypes; }
    const CStringArray* StockMaterials() const { return m_stockMaterials; }
    const CStringArray* ToolMaterials() const { return m_toolMaterials; }
    // The number of records held.
    INT_PTR RecordCount() const;

    // ---- Units (exact, case-sensitive unit texts; an unknown text leaves the value) ----
    // "mm", "in", "m", "ft" to millimetres, and back.
    double LengthToMillimetres(CString units, double value);
    double LengthFromMillimetres(CString units, double value);
    // Speeds ("mm/min", "mm/sec", "m/sec", "m/min", "in/sec", "in/min", "ft/sec", "ft/min" and their short forms)
    // to millimetres per minute, and back.
    double SpeedToMmPerMin(CString units, double value);
    double SpeedFromMmPerMin(CString units, double value);
    // "ci/min/hp" and "hp. min/in.cu." to the metric machinability.
    double MachinabilityToMetric(CString units, double value);

    // ---- Cutting data ----
    // Spindle speed and feed rates for a cutter of `diameter` with `teeth` teeth from the record of the first
    // operation type, stock and tool material: unit system 1 in millimetres and per second, any other in feet
    // per minute. The record is cleared first and stays so without a record or with a diameter or tooth
    // count not above 0.
    void ComputeCuttingData(int unitSystem, double diameter, int teeth, CuttingData* data);

    // ---- Stored settings (kept for callers; nothing in the table reads them; values not above 0 store 0) ----
    void SetCutSettings(double first, double second, double third, double fourth, CString units, double fifth,
                        CString fifthUnits);
    void SetSixthSetting(double value, CString units);
    void SetSeventhSetting(double value, CString units);
    void SetEighthSetting(double value, CString units);
    // Setting 0..7 and the units 0..4 (in the order the setters take them).
    double Setting(int index) const { return index >= 0 && index < 8 ? m_settings[index] : 0; }
    CString SettingUnits(int index) const { return index >= 0 && index < 5 ? m_settingUnits[index] : CString(); }

private:
    // Reads one pass of names into a new array (20 empty names when none is found); which cell of which lines
    // names them is the pass's.
    enum NamePass { SECTION_NAMES, FIRST_COLUMN, SECOND_COLUMN };
    CStringArray* ReadNames(FILE* file, NamePass pass);
    void DeleteRecords();

    CStringArray* m_operationTypes = nullptr; // owned
    CStringArray* m_stockMaterials = nullptr; // owned
    CStringArray* m_toolMaterials = nullptr;  // owned
    CPtrList* m_records = nullptr;            // owned: one owned CPtrList of owned records per operation type
    CStringArray m_cells;                     // the cells of the line being read
    double m_settings[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    CString m_settingUnits[5];
};
