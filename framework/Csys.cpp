/*
 * Keeps named coordinate systems, each with a colour, flags and a frame, in an ordered list that
 * owns them, and moves them to and from a binary stream. A system holds its frame in a separately
 * allocated record that may be absent. The list is addressed by position from the head: added
 * systems go in at the head and shift the others by one, while merged ones go to the tail. Adding,
 * renaming and merging all ask CountNameMatches first, and the count decides on a suffix or a
 * refusal. Loading takes two steps: ReadList builds a separate list, and Merge moves its systems
 * into this one.
 */
#include "framework/Csys.h"

#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "framework/KdrDoc.h"
#include "framework/WorkPlane.h"
#include "kernel/foundation/array.h"
#include "kernel/foundation/status.h"
#include "kernel/foundation/utf16_field.h"
#include "platform/mfc/afx_message_box.h"

namespace {

// The on-stream layout of one system, little-endian and unpadded.
#pragma pack(push, 1)
struct CsysRecord {
    uint16_t name[CSYS_NAME_UNITS];
    int32_t displayOn;
    int16_t red, green, blue;
    int32_t deletable;
    double frame[12]; // origin, then the x, y and z axes
};
#pragma pack(pop)
// The fields before the frame take 2 * CSYS_NAME_UNITS + 4 + 6 + 4 bytes and the frame 96, so 368
// holds only with a name field of 129 units (258 bytes). Changing a field breaks the build here
// before it can break stored data.
static_assert(sizeof(CsysRecord) == CSYS_RECORD_BYTES, "the coordinate-system record is 368 bytes");

CString cutName(const CString& name)
{
    wchar_t buffer[CSYS_NAME_UNITS];
    U16CopyCut(buffer, CSYS_NAME_UNITS - 1, name.GetString());
    return CString(buffer);
}

// The axes lie in the matrix as rows: r = 0, 1, 2 are x, y, z, so the y axis is m[3] to m[5].
Point3 row(const Csys& frame, int r)
{
    return {frame.axes.m[3 * r], frame.axes.m[3 * r + 1], frame.axes.m[3 * r + 2]};
}

void setRow(Csys& frame, int r, const Point3& v)
{
    frame.axes.m[3 * r] = v.x;
    frame.axes.m[3 * r + 1] = v.y;
    frame.axes.m[3 * r + 2] = v.z;
}

// Red sits in the low byte: 0x0000FF00 gives red 0, green 255, blue 0.
ColorRGB16 colourOfWord(DWORD bgr)
{
    return ColorRGB16{static_cast<uint16_t>(bgr & 0xFF), static_cast<uint16_t>((bgr >> 8) & 0xFF),
                      static_cast<uint16_t>((bgr >> 16) & 0xFF)};
}

// The string of the id, or the fallback when the resources have none or an empty one.
CString stringOr(UINT id, const wchar_t* fallback)
{
    CString text;
    if (!text.LoadString(id) || text.IsEmpty()) text = fallback;
    return text;
}

void showMessage(UINT id)
{
    AfxMessageBox(id, MB_OK, 0);
}

bool beginsWith(const CString& text, const wchar_t* prefix)
{
    const int length = static_cast<int>(std::wcslen(prefix));
    return text.GetLength() >= length && std::wmemcmp(text.GetString(), prefix, length) == 0;
}

} // namespace

// ---- CCsys ----

CCsys::CCsys() : m_frame(nullptr), m_displayOn(false), m_colour{0, 0, 0}, m_deletable(false), m_stamp(0)
{
    SetTypeFlags(CSYS_TYPE_FLAGS);
}

// If Init finds no memory, the system is left as the default constructor made it: no name and no
// frame record. Code that must know calls Init itself, as AddCsys does.
CCsys::CCsys(const CString& name, bool displayOn, const ColorRGB16& colour, bool deletable, const Csys& frame)
    : CCsys()
{
    Init(name, displayOn, colour, deletable, frame);
}

CCsys::~CCsys()
{
    std::free(m_frame);
}

bool CCsys::Init(const CString& name, bool displayOn, const ColorRGB16& colour, bool deletable, const Csys& frame)
{
    // The new record is obtained before the old one is freed, so a failed Init leaves the system
    // as it was.
    Csys* record = static_cast<Csys*>(std::calloc(1, sizeof(Csys)));
    if (!record) return false;
    std::free(m_frame);
    m_frame = record;
    Set(name, displayOn, colour, deletable, frame);
    return true;
}

void CCsys::Set(const CString& name, bool displayOn, const ColorRGB16& colour, bool deletable, const Csys& frame)
{
    SetName(name);
    m_displayOn = displayOn;
    m_colour = colour;
    m_deletable = deletable;
    // Without a frame record the other values are still set and the frame is dropped; Init creates
    // the record first for this reason.
    if (m_frame) *m_frame = frame;
}

void CCsys::Get(CString& name, bool& displayOn, ColorRGB16& colour, bool& deletable, Csys* frame) const
{
    name = m_name;
    displayOn = m_displayOn;
    colour = m_colour;
    deletable = m_deletable;
    if (frame && m_frame) *frame = *m_frame;
}

void CCsys::SetName(const CString& name)
{
    m_name = cutName(name);
}

void CCsys::SetOrigin(const Point3& p)
{
    if (m_frame) m_frame->origin = p;
}

void CCsys::SetXAxis(const Point3& v)
{
    if (m_frame) setRow(*m_frame, 0, v);
}

void CCsys::SetYAxis(const Point3& v)
{
    if (m_frame) setRow(*m_frame, 1, v);
}

void CCsys::SetZAxis(const Point3& v)
{
    if (m_frame) setRow(*m_frame, 2, v);
}

void CCsys::SetFrame(const Point3& origin, const Point3& xAxis, const Point3& yAxis, const Point3& zAxis)
{
    SetOrigin(origin);
    SetXAxis(xAxis);
    SetYAxis(yAxis);
    SetZAxis(zAxis);
}

void CCsys::GetOrigin(Point3& p) const
{
    if (m_frame) p = m_frame->origin;
}

void CCsys::GetXAxis(Point3& v) const
{
    if (m_frame) v = row(*m_frame, 0);
}

void CCsys::GetYAxis(Point3& v) const
{
    if (m_frame) v = row(*m_frame, 1);
}

void CCsys::GetZAxis(Point3& v) const
{
    if (m_frame) v = row(*m_frame, 2);
}

// Takes ownership of the record, which must come from malloc or calloc because the class releases
// it with free. Null leaves the system without a frame.
void CCsys::SetFrameRecord(Csys* frame)
{
    // Handing back the record already held must not free it, or m_frame would point at released
    // memory.
    if (frame != m_frame) std::free(m_frame);
    m_frame = frame;
}

void CCsys::SwapFrameRecords(CCsys& other)
{
    Csys* mine = m_frame;
    m_frame = other.m_frame;
    other.m_frame = mine;
}

// Writes field by field in the order of CsysRecord, so the bytes match what Read takes in one
// piece. An error part of the way leaves an incomplete record in the stream.
int CCsys::Write(FioHandle stream) const
{
    uint16_t name[CSYS_NAME_UNITS];
    U16EncodeField(m_name.GetString(), m_name.GetLength(), name, CSYS_NAME_UNITS);
    const int32_t displayOn = m_displayOn ? 1 : 0;
    const int16_t colour[3] = {static_cast<int16_t>(m_colour.red), static_cast<int16_t>(m_colour.green),
                               static_cast<int16_t>(m_colour.blue)};
    const int32_t deletable = m_deletable ? 1 : 0;
    // A system without a frame record writes twelve zeros, which keeps every record the same
    // length.
    const Csys frame = m_frame ? *m_frame : Csys{};
    if (FIOWrite(name, sizeof name, 1, stream) != 1) return KRT_ERR_WRITE;
    if (FIOWrite(&displayOn, sizeof displayOn, 1, stream) != 1) return KRT_ERR_WRITE;
    if (FIOWrite(colour, sizeof(int16_t), 3, stream) != 3) return KRT_ERR_WRITE;
    if (FIOWrite(&deletable, sizeof deletable, 1, stream) != 1) return KRT_ERR_WRITE;
    if (FIOWrite(&frame.origin, sizeof(double), 3, stream) != 3) return KRT_ERR_WRITE;
    if (FIOWrite(frame.axes.m, sizeof(double), 9, stream) != 9) return KRT_ERR_WRITE;
    return KRT_OK;
}

// Reads the whole record and checks it before changing any member, so on a short read, a bad frame
// or lack of memory the system keeps its earlier values.
int CCsys::Read(FioHandle stream)
{
    unsigned char bytes[CSYS_RECORD_BYTES];
    if (FIORead(bytes, sizeof bytes, 1, stream) != 1) return KRT_ERR_READ;
    CsysRecord record;
    std::memcpy(&record, bytes, sizeof record);
    double frame[12];
    // The packed layout may leave the doubles unaligned, so they are copied into an aligned array
    // before use.
    std::memcpy(frame, bytes + offsetof(CsysRecord, frame), sizeof frame);
    // One NaN or infinity among the twelve numbers rejects the whole record.
    for (double value : frame)
        if (!std::isfinite(value)) return KRT_ERR_READ;
    if (!m_frame) {
        m_frame = static_cast<Csys*>(std::calloc(1, sizeof(Csys)));
        if (!m_frame) return KRT_ERR_NOMEM;
    }
    uint16_t units[CSYS_NAME_UNITS];
    std::memcpy(units, bytes + offsetof(CsysRecord, name), sizeof units);
    wchar_t name[CSYS_NAME_UNITS];
    U16DecodeField(units, CSYS_NAME_UNITS, name, CSYS_NAME_UNITS);
    m_name = name;
    m_displayOn = record.displayOn != 0;
    m_colour = ColorRGB16{static_cast<uint16_t>(record.red), static_cast<uint16_t>(record.green),
                          static_cast<uint16_t>(record.blue)};
    m_deletable = record.deletable != 0;
    std::memcpy(&m_frame->origin, frame, 3 * sizeof(double));
    std::memcpy(m_frame->axes.m, frame + 3, 9 * sizeof(double));
    return KRT_OK;
}

// ---- CCsysList ----

CCsysList::CCsysList() : m_systems(10), m_standard{nullptr, nullptr} {}

CCsysList::CCsysList(CKdrDoc* document) : CCsysList()
{
    CreateStandardSystems(document);
}

CCsysList::~CCsysList()
{
    while (!m_systems.IsEmpty()) delete static_cast<CCsys*>(m_systems.RemoveHead());
}

void CCsysList::CreateStandardSystems(CKdrDoc* document)
{
    const Csys world = WorldFrame();
    const DWORD csysWord = document ? document->m_csysColor : 0;
    // The names are kept as members because Remove and Merge recognise the standard systems by
    // them, in whatever language the resources supply.
    m_worldName = stringOr(62591, L"WCS");
    if (AddCsys(m_worldName, true, colourOfWord(csysWord), false, world))
        m_standard[0] = GetAt(0);
    else
        showMessage(62335);
    m_secondName = stringOr(62592, L"MCS");
    if (AddCsys(m_secondName, true, ColorRGB16{0, 255, 0}, false, world))
        m_standard[1] = GetAt(0);
    else
        showMessage(62335);
}

// Counts the stored names that equal the candidate or are the candidate followed by a bracketed
// suffix, ignoring case. For "box" against "Box", "BOX(1)" and "Boxes" the result is 2: "Boxes" is
// longer by only two characters and fails the shape test.
int CCsysList::CountNameMatches(CString candidate) const
{
    int length = candidate.GetLength();
    bool prepared = false;
    int matches = 0;
    for (POSITION at = m_systems.GetHeadPosition(); at != nullptr;) {
        CString stored = static_cast<const CCsys*>(m_systems.GetNext(at))->Name();
        const int storedLength = stored.GetLength();
        // A suffix needs at least three characters: two brackets and something between them, which
        // need not be a number.
        const bool shaped = storedLength == length || (storedLength - length >= 3 && stored.GetAt(length) == L'(' &&
                                                       stored.GetAt(storedLength - 1) == L')');
        if (!shaped) continue;
        if (!prepared) {
            // Trimmed once, at the first entry whose shape fits; the trimmed length then serves for the
            // entries after it.
            candidate.Trim();
            candidate.MakeUpper();
            length = candidate.GetLength();
            prepared = true;
        }
        // At equal lengths the prefix test compares the whole name. The upper-casing works on a
        // copy, so the stored name keeps its case.
        if (beginsWith(stored.MakeUpper(), candidate.GetString())) ++matches;
    }
    return matches;
}

// The name is both input and output: it comes back trimmed, and with a suffix when it is taken. A
// false result with a changed name therefore offers the caller another name, while nothing was
// added.
bool CCsysList::AddCsys(CString& name, bool displayOn, const ColorRGB16& colour, bool deletable, const Csys& frame)
{
    name.Trim();
    CString upper(name);
    upper.MakeUpper();
    const int matches = CountNameMatches(upper);
    if (matches > 0) {
        if (!beginsWith(upper, L"NEW CSYS")) {
            // With "Box" and "Box(1)" stored, a request for "Box" is refused and the name becomes
            // "Box(2)".
            name.AppendFormat(L"(%d)", matches);
            return false;
        }
        // Names that begin with "NEW CSYS" in any case are not refused: one match turns "New Csys"
        // into "New Csys1", and the system is added under that name.
        name.AppendFormat(L"%d", matches);
    }
    CCsys* system = new CCsys();
    if (!system->Init(name, displayOn, colour, deletable, frame)) {
        delete system;
        return false;
    }
    m_systems.AddHead(system);
    return true;
}

bool CCsysList::AddNewCsys(CString& name, const ColorRGB16* colour, const Csys& frame)
{
    // Without a colour the document's is used, so a document must exist in that case.
    const ColorRGB16 used = colour ? *colour : colourOfWord(CKdrDoc::GetInstance()->m_csysColor);
    if (AddCsys(name, true, used, false, frame)) return true;
    showMessage(62330);
    return false;
}

// A taken name is not refused as in AddCsys: the suffix is added, the caller's string changes too,
// and the result is applied. An index with no system changes at most the string.
void CCsysList::Rename(int index, CString& name)
{
    const int matches = CountNameMatches(name);
    if (matches > 0) {
        if (beginsWith(name, L"NEW Csys")) {
            name.AppendFormat(L" %d ", matches);
        } else {
            name.AppendFormat(L"(%d)", matches);
            showMessage(62334);
        }
    }
    if (CCsys* system = GetAt(index)) system->SetName(name);
}

void CCsysList::Remove(int index)
{
    const POSITION at = m_systems.FindIndex(index);
    if (at == nullptr) return;
    CCsys* system = static_cast<CCsys*>(m_systems.GetAt(at));
    // The standard systems stay, whether they are known by identity or by their whole name.
    if (system == m_standard[0] || system == m_standard[1] || system->Name() == m_worldName ||
        system->Name() == m_secondName) {
        showMessage(62333);
        return;
    }
    m_systems.RemoveAt(at);
    // The flag is read before the delete, and the views are redrawn only if the system was
    // visible.
    const bool shown = system->IsDisplayOn();
    delete system;
    if (shown) CKdrDoc::GetInstance()->UpdateAllViews(nullptr, HINT_REDRAW, nullptr);
}

// Moves the systems out of the incoming list, which ends empty but still belongs to the caller.
// Null returns before anything is removed, so the null list that ReadList gives for a count of 0
// leaves the present systems in place even with replace.
int CCsysList::Merge(bool replace, CObList* incoming)
{
    if (!incoming) return 0;
    if (replace) {
        while (!m_systems.IsEmpty()) delete static_cast<CCsys*>(m_systems.RemoveHead());
        // The old standard systems are gone, so their pointers must not linger; from here Remove
        // knows the standard systems by name alone.
        m_standard[0] = m_standard[1] = nullptr;
    }
    // Each system leaves the incoming list as this list takes it, so one list owns it at every moment.
    while (!incoming->IsEmpty()) {
        CCsys* system = static_cast<CCsys*>(incoming->RemoveHead());
        // When adding to existing systems, the incoming standard ones are dropped, since this list
        // has its own under those names.
        if (!replace && (system->Name() == m_worldName || system->Name() == m_secondName)) {
            delete system;
            continue;
        }
        CString name = system->Name();
        name.Trim();
        CString upper(name);
        const int matches = CountNameMatches(upper.MakeUpper());
        // A clash never rejects an incoming system: "Box" beside one stored "Box" enters as
        // "Box(1)".
        if (matches > 0) name.AppendFormat(L"(%d)", matches);
        system->SetName(name);
        m_systems.AddTail(system);
    }
    return 0;
}

// Null for a negative index or one past the end, which the index-based methods below rely on. The
// system stays owned by the list.
CCsys* CCsysList::GetAt(int index) const
{
    const POSITION at = index < 0 ? nullptr : m_systems.FindIndex(index);
    return at ? static_cast<CCsys*>(const_cast<CObList&>(m_systems).GetAt(at)) : nullptr;
}

bool CCsysList::GetAll(int index, CString& name, bool& displayOn, ColorRGB16& colour, bool& deletable,
                       Csys* frame) const
{
    const CCsys* system = GetAt(index);
    if (!system) return false;
    system->Get(name, displayOn, colour, deletable, frame);
    return true;
}

bool CCsysList::GetName(int index, CString& name) const
{
    const CCsys* system = GetAt(index);
    if (!system) return false;
    name = system->Name();
    return true;
}

bool CCsysList::GetColor(int index, ColorRGB16& colour) const
{
    const CCsys* system = GetAt(index);
    if (!system) return false;
    system->GetColor(colour);
    return true;
}

bool CCsysList::IsDisplayOn(int index) const
{
    const CCsys* system = GetAt(index);
    return system && system->IsDisplayOn();
}

void CCsysList::SetDisplayOn(int index, bool on)
{
    if (CCsys* system = GetAt(index)) system->SetDisplayOn(on);
}

// Hands out the live record, not a copy: writing through it changes the system, and it dies with
// the system.
Csys* CCsysList::GetFrame(int index) const
{
    const CCsys* system = GetAt(index);
    return system ? system->GetFrameRecord() : nullptr;
}

void CCsysList::SetFrame(int index, const Csys& frame)
{
    CCsys* system = GetAt(index);
    // Copies into the existing record, so a pointer obtained from GetFrame stays valid.
    if (system && system->GetFrameRecord()) *system->GetFrameRecord() = frame;
}

void CCsysList::SwapFrames(int first, int second)
{
    CCsys* a = GetAt(first);
    CCsys* b = GetAt(second);
    if (!a || !b || a == b) return;
    // The records change owners rather than contents, so a pointer from an earlier GetFrame now
    // belongs to the other system. Names, colours and flags stay where they were.
    a->SwapFrameRecords(*b);
}

void CCsysList::ResetMcsFrame()
{
    SetFrame(GetMcsIndex(), WorldFrame());
}

// Stores the count, then the records from head to tail, so two systems take 4 + 2 * 368 = 740
// bytes. ReadList appends at the tail and thereby restores the same order.
int CCsysList::Write(FioHandle stream) const
{
    const int32_t count = GetSize();
    if (FIOWrite(&count, sizeof count, 1, stream) != 1) return KRT_ERR_WRITE;
    for (POSITION at = m_systems.GetHeadPosition(); at != nullptr;) {
        const int status = static_cast<const CCsys*>(m_systems.GetNext(at))->Write(stream);
        if (status != KRT_OK) return status;
    }
    return KRT_OK;
}

// On success the caller owns the list and its systems; on failure, or for a count of 0, *list is
// null. A null list pointer reads past the records and discards them.
int CCsysList::ReadList(FioHandle stream, CObList** list)
{
    if (list) *list = nullptr;
    int32_t count = 0;
    if (FIORead(&count, sizeof count, 1, stream) != 1 || count < 0) return KRT_ERR_READ;
    if (count == 0) return KRT_OK;
    int64_t remaining = 0;
    // Refuses a count the stream cannot hold before allocating: 1000 bytes left hold two records,
    // so 3 fails. Dividing avoids an overflow with a huge count. If the remaining length is
    // unknown, the reads themselves find the end.
    if (FIORemaining(stream, &remaining) == KRT_OK && remaining / CSYS_RECORD_BYTES < count) return KRT_ERR_READ;
    CObList* read = new CObList(10);
    for (int32_t i = 0; i < count; ++i) {
        CCsys* system = new CCsys();
        const int status = system->Read(stream);
        if (status != KRT_OK) {
            delete system;
            CsysFreeList(read);
            return status;
        }
        read->AddTail(system);
    }
    if (list)
        *list = read;
    else
        CsysFreeList(read);
    return KRT_OK;
}

// Gives three edges of a rectangle in the plane y = 0 as point pairs with outward normals: bottom,
// right and top; the edge at x = 0 is left out. A shared corner appears twice because each edge
// has its own normal. The caller owns both arrays, and on failure the outputs are untouched.
bool CCsysList::BuildRectangleOutline(double width, double height, ElemArray** points, ElemArray** normals)
{
    const Point3 pairs[6][2] = {
        {{0, 0, 0}, {0, 0, -1}},          {{width, 0, 0}, {0, 0, -1}}, {{width, 0, 0}, {1, 0, 0}},
        {{width, 0, height}, {1, 0, 0}}, {{width, 0, height}, {0, 0, 1}}, {{0, 0, height}, {0, 0, 1}},
    };
    ElemArray* p = nullptr;
    ElemArray* n = nullptr;
    // The chain stops at the first failure, so either pointer may still be null when the cleanup
    // runs.
    bool built = ARRCreate(sizeof(Point3), 7, 7, &p) == KRT_OK && ARRCreate(sizeof(Point3), 7, 7, &n) == KRT_OK &&
                 ARRClear(p) == KRT_OK && ARRClear(n) == KRT_OK;
    for (int i = 0; built && i < 6; ++i)
        built = ARRAppend(&pairs[i][0], p) == KRT_OK && ARRAppend(&pairs[i][1], n) == KRT_OK;
    if (!built) {
        if (p) ARRFree(p);
        if (n) ARRFree(n);
        return false;
    }
    *points = p;
    *normals = n;
    return true;
}

// Deletes the systems as well as the list, so it suits only a list that still owns them; after
// Merge has emptied it, just the list object goes.
void CsysFreeList(CObList* list)
{
    if (!list) return;
    while (!list->IsEmpty()) delete static_cast<CCsys*>(list->RemoveHead());
    delete list;
}
