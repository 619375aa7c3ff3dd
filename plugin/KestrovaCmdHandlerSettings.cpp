// The handler's settings in the registry: one list of every stored member
// with its construction value and the values a stored one may take, walked
// to set the construction values, to load and to save.
//
// Each value lives below HKEY_CURRENT_USER at base key + "\" + section. Ints
// and colours are REG_DWORD; reals are REG_SZ texts of the value with six
// decimals (more when six would not give the value back), always with a
// point whatever the user's locale; names are REG_SZ
// as they stand. A stored value is taken when it has its type and lies in its
// range (reals: above 1e-6, names: 1 to 255 characters); otherwise the
// member gets its load default, which is its construction value except
// where the list gives another. The value names are the ones users' existing
// settings carry, misspellings and all. The memory share is handed to the
// kernel whenever the settings are set or loaded.

#include <array>
#include <charconv>
#include <climits>
#include <cmath>
#include <string>
#include <system_error>

#include "MFCExtensions/CRegistry.h"
#include "kernel/foundation/memory_budget.h"
#include "plugin/KestrovaCmdHandler.h"

namespace {

// The smallest real a stored text may give.
constexpr double kRealFloor = 1e-6;
// The longest name a stored text may give.
constexpr int kNameChars = 255;

// Values a stored int may take.
struct Range {
    int low;
    int high;
};

constexpr Range kFlag{0, 1};
constexpr Range kCombineMode{0, 3};
constexpr Range kSweepSection{0, 3};
constexpr Range kPuffShape{0, 2};
constexpr Range kByte{0, 255};
constexpr Range kAmount{0, INT_MAX};
constexpr Range kResolution{1, INT_MAX};
constexpr Range kPercent{1, 100};
constexpr COLORREF kColourMax = 0xFFFFFF;

// What is done with each setting: its section, value name, member and construction value.
class SettingsVisitor {
public:
    virtual ~SettingsVisitor() = default;

    void Int(LPCWSTR section, LPCWSTR name, int& member, int initial, Range range)
    {
        OnInt(section, name, member, initial, range, initial);
    }
    void Int(LPCWSTR section, LPCWSTR name, int& member, int initial, Range range, int loadDefault)
    {
        OnInt(section, name, member, initial, range, loadDefault);
    }
    virtual void Colour(LPCWSTR section, LPCWSTR name, COLORREF& member, COLORREF initial) = 0;
    virtual void Real(LPCWSTR section, LPCWSTR name, double& member, double initial) = 0;
    virtual void Real(LPCWSTR section, LPCWSTR name, float& member, float initial) = 0;
    virtual void Name(LPCWSTR section, LPCWSTR name, CString& member, LPCWSTR initial) = 0;

protected:
    virtual void OnInt(LPCWSTR section, LPCWSTR name, int& member, int initial, Range range, int loadDefault) = 0;
};

// Every stored setting, in the order they are written.
void visitSettings(CKestrovaCmdHandler& h, SettingsVisitor& v)
{
    const LPCWSTR settings = L"Settings";
    v.Int(settings, L"ModelUnits", h.modelUnits, 1, kFlag);
    v.Int(settings, L"GettingStartedKES", h.gettingStarted, 1, kFlag);
    v.Real(settings, L"ProjectLengthEnglish", h.projectLength[0], 1.0);
    v.Real(settings, L"ProjectLengthMetric", h.projectLength[1], 50.0);
    v.Real(settings, L"ProjectWidthEnglish", h.projectWidth[0], 1.0);
    v.Real(settings, L"ProjectWidthMetric", h.projectWidth[1], 50.0);
    v.Int(settings, L"ProjectXSizeEngish", h.projectXSize[0], 50, kResolution);
    v.Int(settings, L"ProjectXSizeMetric", h.projectXSize[1], 4, kResolution);
    v.Int(settings, L"MemorySharePercent", h.memoryShare, KRT_MEMORY_SHARE_DEFAULT, kPercent);

    // A user without stored values always got a combine mode of 1 for new reliefs and sweeps and a
    // filled sweep: they keep that.
    const LPCWSTR relief = L"SettingsRelief";
    v.Name(relief, L"ReliefOpName", h.reliefOpName, L"Relief Operation");
    v.Int(relief, L"ReliefOpType", h.reliefOpType, 0, kCombineMode, 1);
    v.Int(relief, L"ReliefEditRed", h.reliefEditRed, 255, kByte);
    v.Int(relief, L"ReliefEditGreen", h.reliefEditGreen, 255, kByte);
    v.Int(relief, L"ReliefEditBlue", h.reliefEditBlue, 255, kByte);
    v.Int(relief, L"ReliefInvertColor", h.reliefInvertColor, 0, kFlag);
    v.Int(relief, L"ReliefEditSmoothing", h.reliefEditSmoothing, 3, kAmount);
    v.Real(relief, L"ReliefReliefHeightEng", h.reliefHeight[0], 0.25);
    v.Real(relief, L"ReliefReliefHeightMet", h.reliefHeight[1], 5.0);

    const LPCWSTR rasvec = L"SettingsRasVec";
    v.Name(rasvec, L"RasvecOpName", h.rasvecOpName, L"Raster To Vector Operation");
    v.Int(rasvec, L"RasvecbooleanOpType", h.rasvecBooleanOpType, 0, kCombineMode);
    v.Int(rasvec, L"RasvecMaintainAspect", h.rasvecMaintainAspect, 1, kFlag);
    v.Int(rasvec, L"RasvecFitArc", h.rasvecFitArc, 1, kFlag);
    v.Real(rasvec, L"RasvecSizeXEng", h.rasvecSizeX[0], 1.0);
    v.Real(rasvec, L"RasvecSizeXMet", h.rasvecSizeX[1], 10.0);
    v.Real(rasvec, L"RasvecSizeYEng", h.rasvecSizeY[0], 1.0);
    v.Real(rasvec, L"RasvecSizeYMet", h.rasvecSizeY[1], 10.0);
    v.Real(rasvec, L"RasvecToleranceEng", h.rasvecTolerance[0], 0.001);
    v.Real(rasvec, L"RasvecToleranceMet", h.rasvecTolerance[1], 0.1);
    v.Int(rasvec, L"RasvecEditThreshold", h.rasvecEditThreshold, 128, kByte);
    v.Int(rasvec, L"RasvecCheckArcFitting", h.rasvecCheckArcFitting, 0, kFlag);
    v.Real(rasvec, L"RasvecArcFitTolEng", h.rasvecArcFitTol[0], 0.001);
    v.Real(rasvec, L"RasvecArcFitTolMet", h.rasvecArcFitTol[1], 0.01);
    v.Int(rasvec, L"RasvecResolutionEng", h.rasvecResolution[0], 50, kResolution);
    v.Int(rasvec, L"RasvecResolutionMet", h.rasvecResolution[1], 5, kResolution);

    const LPCWSTR sweep = L"SectionSweep";
    v.Name(sweep, L"RasvecResolutionMet", h.sweepOpName, L"Sweep Operation");
    v.Int(sweep, L"SweepbooleanOpType", h.sweepBooleanOpType, 0, kCombineMode, 1);
    v.Int(sweep, L"SweepCrossSectionType", h.sweepCrossSectionType, 1, kSweepSection);
    v.Real(sweep, L"SweepcsScale", h.sweepCsScale, 0.1);
    v.Real(sweep, L"szSweepEditScaleEng", h.sweepEditScale[0], 0.1);
    v.Real(sweep, L"szSweepEditScaleMet", h.sweepEditScale[1], 10.0);
    v.Int(sweep, L"SweepCheckFill", h.sweepCheckFill, 0, kFlag, 1);

    const LPCWSTR puff = L"SectionPuff";
    v.Name(puff, L"puffOpName", h.puffOpName, L"Puff Operation");
    v.Real(puff, L"puffH", h.puffH, 50.0);
    v.Real(puff, L"puffR", h.puffR, 25.0);
    v.Int(puff, L"puffEditSmooth", h.puffEditSmooth, 3, kAmount);
    v.Int(puff, L"puffCheckSmooth", h.puffCheckSmooth, 1, kFlag);
    v.Real(puff, L"puffMaxHtEng", h.puffMaxHt[0], 0.25);
    v.Real(puff, L"puffMaxHtMet", h.puffMaxHt[1], 5.0);
    v.Int(puff, L"szpuffSelectionType", h.puffSelectionType, 1, kPuffShape);
    v.Int(puff, L"szpuffBoolOpType", h.puffBoolOpType, 0, kCombineMode);
    v.Colour(puff, L"szColorBase", h.colorBase, 0xC0C0C0);
    v.Colour(puff, L"szColorRelief", h.colorRelief, 0xC0C000);
    v.Int(puff, L"szReliefDisplayType", h.reliefDisplayType, 0, kFlag);
    v.Int(puff, L"szMeshSingle", h.meshSingle, 0, kFlag);
    v.Int(puff, L"szRegenOnLoad", h.regenOnLoad, 0, kFlag);
    v.Int(puff, L"szDecimateCheck", h.decimateCheck, 0, kFlag);
    v.Real(puff, L"szDecimateAspectRatio", h.decimateAspectRatio, 0.25f);
    v.Real(puff, L"szDecimateLimitingLength", h.decimateLimitingLength, 0.5f);
    v.Real(puff, L"szDecimateChordalDeviation", h.decimateChordalDeviation, 0.001f);
}

// Sets every member to its construction value.
class DefaultSetter : public SettingsVisitor {
public:
    void Colour(LPCWSTR, LPCWSTR, COLORREF& member, COLORREF initial) override { member = initial; }
    void Real(LPCWSTR, LPCWSTR, double& member, double initial) override { member = initial; }
    void Real(LPCWSTR, LPCWSTR, float& member, float initial) override { member = initial; }
    void Name(LPCWSTR, LPCWSTR, CString& member, LPCWSTR initial) override { member = initial; }

protected:
    void OnInt(LPCWSTR, LPCWSTR, int& member, int initial, Range, int) override { member = initial; }
};

// The leading number of the text as "%lf" reads it in the C locale, whatever the user's locale: blanks
// skipped, then a sign, digits, a point and an exponent. False when there is none or it is out of range.
bool leadingNumber(const CString& text, double& number)
{
    const wchar_t* p = text.GetString();
    while (*p == L' ' || (*p >= L'\t' && *p <= L'\r')) ++p;
    std::string ascii;
    for (; *p > 0 && *p < 0x80; ++p) ascii.push_back(static_cast<char>(*p));
    const char* first = ascii.data();
    const char* last = first + ascii.size();
    if (first != last && *first == '+') ++first; // from_chars takes a minus sign only
    const std::from_chars_result result = std::from_chars(first, last, number, std::chars_format::general);
    return result.ec == std::errc() && result.ptr != first;
}

// Reads each member from the registry.
class SettingsLoader : public SettingsVisitor {
public:
    explicit SettingsLoader(CRegistry& registry) : m_registry(registry) {}

    void Colour(LPCWSTR section, LPCWSTR name, COLORREF& member, COLORREF initial) override
    {
        DWORD value = 0;
        member = ReadDWord(section, name, value) && value <= kColourMax ? value : initial;
    }
    void Real(LPCWSTR section, LPCWSTR name, double& member, double initial) override
    {
        double value = 0.0;
        member = ReadReal(section, name, value) ? value : initial;
    }
    void Real(LPCWSTR section, LPCWSTR name, float& member, float initial) override
    {
        double value = 0.0;
        member = ReadReal(section, name, value) && std::isfinite(static_cast<float>(value)) ? static_cast<float>(value)
                                                                                            : initial;
    }
    void Name(LPCWSTR section, LPCWSTR name, CString& member, LPCWSTR initial) override
    {
        CString text;
        member = ReadText(section, name, text) && !text.IsEmpty() && text.GetLength() <= kNameChars ? text
                                                                                                    : CString(initial);
    }

protected:
    void OnInt(LPCWSTR section, LPCWSTR name, int& member, int, Range range, int loadDefault) override
    {
        DWORD stored = 0;
        const bool read = ReadDWord(section, name, stored);
        const int number = static_cast<int>(stored); // a DWORD past INT_MAX reads as negative: out of range
        member = read && number >= range.low && number <= range.high ? number : loadDefault;
    }

private:
    // The value of a section, when it exists.
    bool Query(LPCWSTR section, LPCWSTR name, CRegValue& value)
    {
        return m_registry.QueryValue(m_registry.GetBaseKey() + L"\\" + section, name, value);
    }
    bool ReadDWord(LPCWSTR section, LPCWSTR name, DWORD& number)
    {
        CRegValue value;
        return Query(section, name, value) && value.GetType() == REG_DWORD && value.GetDWord(number);
    }
    bool ReadText(LPCWSTR section, LPCWSTR name, CString& text)
    {
        CRegValue value;
        return Query(section, name, value) && value.GetType() == REG_SZ && value.GetString(text);
    }
    // The stored text's leading number when it is finite and above the floor.
    bool ReadReal(LPCWSTR section, LPCWSTR name, double& number)
    {
        CString text;
        double value = 0.0;
        if (!ReadText(section, name, text) || !leadingNumber(text, value)) return false;
        if (!std::isfinite(value) || !(value > kRealFloor)) return false;
        number = value;
        return true;
    }

    CRegistry& m_registry;
};

// Writes each member to the registry, noting whether every write succeeded.
class SettingsSaver : public SettingsVisitor {
public:
    explicit SettingsSaver(CRegistry& registry) : m_registry(registry) {}

    void Colour(LPCWSTR section, LPCWSTR name, COLORREF& member, COLORREF) override
    {
        Note(m_registry.WriteInt(section, name, static_cast<int>(member)));
    }
    void Real(LPCWSTR section, LPCWSTR name, double& member, double) override
    {
        Note(m_registry.WriteString(section, name, FormatReal(member)));
    }
    void Real(LPCWSTR section, LPCWSTR name, float& member, float) override
    {
        Note(m_registry.WriteString(section, name, FormatReal(member)));
    }
    void Name(LPCWSTR section, LPCWSTR name, CString& member, LPCWSTR) override
    {
        Note(m_registry.WriteString(section, name, member));
    }

    bool AllWritten() const { return m_allWritten; }

protected:
    void OnInt(LPCWSTR section, LPCWSTR name, int& member, int, Range, int) override
    {
        Note(m_registry.WriteInt(section, name, member));
    }

private:
    void Note(BOOL written) { m_allWritten = m_allWritten && written; }

    // The value with six decimals and a point, as "%f" gives it in the C locale, when that text reads back as
    // the value; otherwise the shortest text that does (a small or finely typed value would come back as
    // another). Either is a number "%lf" reads.
    template <typename Real>
    static CString FormatReal(Real value)
    {
        std::array<char, 400> text{}; // room for the largest double written out in full
        char* const last = text.data() + text.size() - 1;
        auto result = std::to_chars(text.data(), last, static_cast<double>(value), std::chars_format::fixed, 6);
        double back = 0.0;
        if (std::from_chars(text.data(), result.ptr, back).ec != std::errc() || static_cast<Real>(back) != value)
            result = std::to_chars(text.data(), last, value);
        return CString(std::string(text.data(), result.ptr).c_str());
    }

    CRegistry& m_registry;
    bool m_allWritten = true;
};

} // namespace

void CKestrovaCmdHandler::SetSettingDefaults()
{
    DefaultSetter defaults;
    visitSettings(*this, defaults);
    KRTSetMemoryShare(memoryShare);
}

void CKestrovaCmdHandler::LoadSettings(LPCWSTR key)
{
    settingsKey = key;
    CRegistry registry(HKEY_CURRENT_USER);
    registry.SetBaseKey(settingsKey);
    SettingsLoader loader(registry);
    visitSettings(*this, loader);
    KRTSetMemoryShare(memoryShare);
}

bool CKestrovaCmdHandler::SaveSettings()
{
    if (settingsKey.IsEmpty()) return false;
    CRegistry registry(HKEY_CURRENT_USER);
    registry.SetBaseKey(settingsKey);
    SettingsSaver saver(registry);
    visitSettings(*this, saver);
    return saver.AllWritten();
}
