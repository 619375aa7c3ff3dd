#pragma once
// Named coordinate systems. A CCsys is a model object with a name, a colour,
// a display switch and a frame record of its own. CCsysList owns them; made
// with the document it starts with the two standard systems, the world
// system and a second one (at the two last indexes, since new systems join
// at the head), gives new and renamed systems names that no other system
// holds, keeps the standard systems from being removed, and streams the
// systems as fixed-size binary records.
//
// A name matches a stored name when, upper-cased and trimmed, it begins the
// upper-cased stored name and the stored name is as long as it, or at least
// three characters longer and of the form NAME(...). Names are cut to 128
// UTF-16 units at a character boundary.

#include <cstdint>

#include "database/MObject.h"
#include "kernel/foundation/fio.h"
#include "kernel/foundation/types.h"
#include "platform/mfc/CObList.h"
#include "platform/mfc/CString.h"

class CKdrDoc;
struct ElemArray;

// UTF-16 units of a stored system name, the terminating zero included.
constexpr int CSYS_NAME_UNITS = 129;
// Bytes of one coordinate-system record.
constexpr int CSYS_RECORD_BYTES = 368;

// Model type flags of a coordinate system.
constexpr int CSYS_TYPE_FLAGS = 0x800;

class CCsys : public MObject {
public:
    // Unnamed, without a frame record.
    CCsys();
    // The same, then Init with the values (without a frame record when that fails).
    CCsys(const CString& name, bool displayOn, const ColorRGB16& colour, bool deletable, const Csys& frame);
    // Frees the frame record.
    ~CCsys() override;

    // A zero-filled frame record (the previous one freed) and every field set; false, nothing set, when the
    // record cannot be allocated.
    bool Init(const CString& name, bool displayOn, const ColorRGB16& colour, bool deletable, const Csys& frame);
    // Every field; the frame only when the system has its record.
    void Set(const CString& name, bool displayOn, const ColorRGB16& colour, bool deletable, const Csys& frame);
    // Every field out; the frame only when `frame` is given and the system has its record.
    void Get(CString& name, bool& displayOn, ColorRGB16& colour, bool& deletable, Csys* frame = nullptr) const;

    // Stores the name cut to 128 UTF-16 units at a character boundary.
    void SetName(const CString& name);
    void GetName(CString& name) const { name = m_name; }
    const CString& Name() const { return m_name; }
    void SetColor(const ColorRGB16& colour) { m_colour = colour; }
    void GetColor(ColorRGB16& colour) const { colour = m_colour; }
    void SetDisplayOn(bool on) { m_displayOn = on; }
    bool IsDisplayOn() const { return m_displayOn; }
    bool IsDeletable() const { return m_deletable; }

    // Copy into or out of the frame record; nothing without one (an out value then stays as it was).
    void SetOrigin(const Point3& p);
    void SetXAxis(const Point3& v);
    void SetYAxis(const Point3& v);
    void SetZAxis(const Point3& v);
    void SetFrame(const Point3& origin, const Point3& xAxis, const Point3& yAxis, const Point3& zAxis);
    void GetOrigin(Point3& p) const;
    void GetXAxis(Point3& v) const;
    void GetYAxis(Point3& v) const;
    void GetZAxis(Point3& v) const;
    // The frame record itself; the system owns what it holds and frees a replaced one.
    Csys* GetFrameRecord() const { return m_frame; }
    void SetFrameRecord(Csys* frame);
    // Exchanges the frame records of the two systems.
    void SwapFrameRecords(CCsys& other);

    // The system's own change stamp in place of the model object's.
    void SetStamp(int stamp) override { m_stamp = stamp; }
    int GetStamp() const override { return m_stamp; }

    // One record: 0, or KRT_ERR_WRITE at the first short write.
    int Write(FioHandle stream) const;
    // One record into this system (a frame record allocated when it has none): 0; KRT_ERR_READ for a short
    // read or a number that is not finite; KRT_ERR_NOMEM when the frame record cannot be allocated.
    int Read(FioHandle stream);

private:
    Csys* m_frame;       // owned; null until Init or Read
    bool m_displayOn;
    ColorRGB16 m_colour; // red, green, blue 0..255
    CString m_name;
    bool m_deletable;    // stored and read back; nothing consults it
    int m_stamp;
};

class CCsysList {
public:
    // Two empty names and no system.
    CCsysList();
    // The same, then the two standard systems.
    explicit CCsysList(CKdrDoc* document);
    // Frees every system.
    ~CCsysList();
    CCsysList(const CCsysList&) = delete;
    CCsysList& operator=(const CCsysList&) = delete;

    // The world system (string 62591, else "WCS", in the document's coordinate-system colour) and the
    // second one (string 62592, else "MCS", green), both shown, not deletable, on the world frame; message
    // 62335 for each that cannot be added.
    void CreateStandardSystems(CKdrDoc* document);
    // Adds a system at the head. The name is trimmed in place; when it matches stored names and begins with
    // "NEW CSYS" (upper-cased) the count is appended and the add goes on; when it matches otherwise,
    // "(count)" is appended to the caller's name and false returned without adding.
    bool AddCsys(CString& name, bool displayOn, const ColorRGB16& colour, bool deletable, const Csys& frame);
    // AddCsys shown and not deletable, in the document's coordinate-system colour for a null colour; message
    // 62330 when it fails.
    bool AddNewCsys(CString& name, const ColorRGB16* colour, const Csys& frame);
    // Renames the system at the index; a name already held becomes "NAME n " when it begins with
    // "NEW Csys", else "NAME(n)" with message 62334.
    void Rename(int index, CString& name);
    // Removes and frees the system at the index, except a standard one (message 62333); redraws the views
    // when it was shown.
    void Remove(int index);
    // Takes the incoming systems over at the tail, each renamed NAME(n) when its name is held; with
    // `replace` every system here is freed first, without it incoming systems named as a standard system are
    // freed. The incoming list ends empty and stays the caller's. 0 always.
    int Merge(bool replace, CObList* incoming);
    // How many stored names the candidate matches. The candidate is trimmed and upper-cased at the first
    // entry whose length fits its given length; entries after it are measured against the trimmed length.
    int CountNameMatches(CString candidate) const;

    // ---- By index; nothing, 0 or false for an index without a system ----
    bool GetAll(int index, CString& name, bool& displayOn, ColorRGB16& colour, bool& deletable, Csys* frame) const;
    bool GetName(int index, CString& name) const;
    bool GetColor(int index, ColorRGB16& colour) const;
    bool IsDisplayOn(int index) const;
    void SetDisplayOn(int index, bool on);
    Csys* GetFrame(int index) const;
    void SetFrame(int index, const Csys& frame);
    // Exchanges the frame records of two systems when both exist.
    void SwapFrames(int first, int second);
    CCsys* GetAt(int index) const;

    int GetSize() const { return static_cast<int>(m_systems.GetCount()); }
    // The last index: the world system while nothing has been merged in.
    int GetLastIndex() const { return GetSize() - 1; }
    // The second standard system's index.
    int GetMcsIndex() const { return GetSize() - 2; }
    // Puts the second standard system back on the world frame.
    void ResetMcsFrame();

    // The count, then every record head first: 0; KRT_ERR_WRITE when the count cannot be written; a record's
    // status when it cannot.
    int Write(FioHandle stream) const;
    // Reads a list stream: a count of 0 hands out no list. A new list of the systems read goes to *list
    // (owned by the caller with its systems). KRT_ERR_READ for a short read, a negative count or one the
    // remaining bytes cannot hold; a record's status; nothing handed out then.
    static int ReadList(FioHandle stream, CObList** list);

    // An open rectangle outline in the XZ plane (bottom, right, top) as three segments of point pairs, with
    // the outward normal of each point: true with both arrays handed out, false with nothing.
    static bool BuildRectangleOutline(double width, double height, ElemArray** points, ElemArray** normals);

    CString m_worldName;  // name of the world system
    CString m_secondName; // name of the second standard system
    CObList m_systems;    // CCsys pointers, owned; head first

private:
    CCsys* m_standard[2]; // the systems CreateStandardSystems made, protected by identity
};

// Frees every system of a list the reader handed out, and the list.
void CsysFreeList(CObList* list);
