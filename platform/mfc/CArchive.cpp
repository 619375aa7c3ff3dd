/*
 * Moves values, strings and graphs of objects between memory and a CFile, in one direction fixed
 * when the archive is made. Every stored byte passes through Write and every loaded one through
 * Read, which refuse the wrong direction or a closed archive, so the operators need no checks of
 * their own. Objects go through WriteObject and ReadObject, which call the object's Serialize, and
 * that may come back here for the objects it holds. Both sides number classes and objects in one
 * shared sequence, so loading must register them in exactly the order storing did.
 */
#include "platform/mfc/CArchive.h"

#include <cstring>
#include <string>

#include "platform/win32/wide_text.h"

namespace {

constexpr WORD nullTag = 0;
constexpr WORD bigTag = 0x7FFF;
constexpr WORD classTag = 0x8000;
constexpr WORD newClassTag = 0xFFFF;
constexpr DWORD bigClassFlag = 0x80000000;

// The byte count comes from T alone, so the casts at the calls decide the layout: a WORD puts out
// two bytes, a UINT four. The bytes go out in the machine's own order, so the little-endian layout
// rests on a little-endian machine.
template <typename T>
void Store(CArchive& archive, T value)
{
    BYTE bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    archive.Write(bytes, sizeof(T));
}

} // namespace

// Only the load bit decides the direction. The buffer arguments are ignored: each Write goes
// straight to the file, which leaves the destructor nothing to flush, and the file stays open for
// its owner.
CArchive::CArchive(CFile* file, UINT mode, int, void*) : m_file(file), m_loading((mode & load) != 0) {}

CArchive::~CArchive() = default;

UINT CArchive::Read(void* buffer, UINT count)
{
    if (!m_loading) AfxThrowArchiveException(CArchiveException::writeOnly);
    if (m_file == nullptr) AfxThrowArchiveException(CArchiveException::genericException);
    return m_file->Read(buffer, count);
}

void CArchive::Write(const void* buffer, UINT count)
{
    if (m_loading) AfxThrowArchiveException(CArchiveException::readOnly);
    if (m_file == nullptr) AfxThrowArchiveException(CArchiveException::genericException);
    m_file->Write(buffer, count);
}

// Turns a short read into an exception, after which the buffer may be partly filled. Read has
// already thrown if the file is null, so the path can be asked for here.
void CArchive::Need(void* buffer, UINT count)
{
    if (Read(buffer, count) != count) AfxThrowArchiveException(CArchiveException::endOfFile, m_file->GetFilePath());
}

CArchive& CArchive::operator<<(BYTE value) { return Store(*this, value), *this; }
CArchive& CArchive::operator<<(WORD value) { return Store(*this, value), *this; }
CArchive& CArchive::operator<<(short value) { return Store(*this, value), *this; }
CArchive& CArchive::operator<<(int value) { return Store(*this, static_cast<int32_t>(value)), *this; }
CArchive& CArchive::operator<<(UINT value) { return Store(*this, static_cast<uint32_t>(value)), *this; }
CArchive& CArchive::operator<<(LONGLONG value) { return Store(*this, value), *this; }
CArchive& CArchive::operator<<(ULONGLONG value) { return Store(*this, value), *this; }
CArchive& CArchive::operator<<(float value) { return Store(*this, value), *this; }
CArchive& CArchive::operator<<(double value) { return Store(*this, value), *this; }

CArchive& CArchive::operator>>(BYTE& value) { return Need(&value, sizeof value), *this; }
CArchive& CArchive::operator>>(WORD& value) { return Need(&value, sizeof value), *this; }
CArchive& CArchive::operator>>(short& value) { return Need(&value, sizeof value), *this; }
CArchive& CArchive::operator>>(int& value) { return Need(&value, sizeof value), *this; }
CArchive& CArchive::operator>>(UINT& value) { return Need(&value, sizeof value), *this; }
CArchive& CArchive::operator>>(LONGLONG& value) { return Need(&value, sizeof value), *this; }
CArchive& CArchive::operator>>(ULONGLONG& value) { return Need(&value, sizeof value), *this; }
CArchive& CArchive::operator>>(float& value) { return Need(&value, sizeof value), *this; }
CArchive& CArchive::operator>>(double& value) { return Need(&value, sizeof value), *this; }

CArchive& CArchive::operator<<(const CString& value)
{
    std::vector<BYTE> units;
    AppendUtf16(std::wstring_view(value.GetString(), static_cast<std::size_t>(value.GetLength())), units);
    // Counted after conversion, because a character beyond the 16-bit range takes two UTF-16 units
    // and the text's own length may then differ.
    const DWORD length = static_cast<DWORD>(units.size() / 2);
    *this << BYTE{0xFF} << WORD{0xFFFE};
    // 255 itself needs the longer form, since that byte announces a WORD. A length of 300 is
    // stored as FF 2C 01.
    if (length < 0xFF) {
        *this << static_cast<BYTE>(length);
    } else if (length < 0xFFFF) {
        *this << BYTE{0xFF} << static_cast<WORD>(length);
    } else {
        *this << BYTE{0xFF} << WORD{0xFFFF} << static_cast<UINT>(length);
    }
    if (!units.empty()) Write(units.data(), static_cast<UINT>(units.size()));
    return *this;
}

CArchive& CArchive::operator>>(CString& value)
{
    BYTE marker = 0;
    WORD unicode = 0;
    *this >> marker >> unicode;
    if (marker != 0xFF || unicode != 0xFFFE) AfxThrowArchiveException(CArchiveException::badIndex);
    BYTE shortLength = 0;
    *this >> shortLength;
    DWORD length = shortLength;
    if (shortLength == 0xFF) {
        WORD wordLength = 0;
        *this >> wordLength;
        length = wordLength;
        if (wordLength == 0xFFFF) {
            UINT longLength = 0;
            *this >> longLength;
            length = longLength;
        }
    }
    // The length is checked against what the file still holds before anything is allocated.
    const ULONGLONG remaining = m_file->GetLength() - m_file->GetPosition();
    // Widened before doubling: a length of 0x80000000 would wrap to 0 in 32 bits and pass the
    // check.
    if (static_cast<ULONGLONG>(length) * 2 > remaining)
        AfxThrowArchiveException(CArchiveException::endOfFile, m_file->GetFilePath());
    std::vector<BYTE> units(static_cast<std::size_t>(length) * 2);
    if (!units.empty()) Need(units.data(), static_cast<UINT>(units.size()));
    const std::wstring text = WideFromUtf16(units.data(), units.size());
    value = CString(text.c_str(), static_cast<int>(text.size()));
    return *this;
}

CArchive& CArchive::operator<<(const CObject* object)
{
    WriteObject(object);
    return *this;
}

// Asks for no particular class, so the caller has to check what kind of object came back.
CArchive& CArchive::operator>>(CObject*& object)
{
    object = ReadObject(nullptr);
    return *this;
}

void CArchive::WriteCount(DWORD_PTR count)
{
    // 65535 takes the long form too, because as a WORD it is the escape that ReadCount looks for.
    if (count < 0xFFFF) {
        *this << static_cast<WORD>(count);
    } else {
        *this << WORD{0xFFFF} << static_cast<UINT>(count);
    }
}

DWORD_PTR CArchive::ReadCount()
{
    WORD count = 0;
    *this >> count;
    if (count != 0xFFFF) return count;
    UINT longCount = 0;
    *this >> longCount;
    return longCount;
}

void CArchive::WriteReference(DWORD reference, bool isClass)
{
    // Below 0x7FFF the short forms cannot collide with the special tags: an object gives at most
    // 0x7FFE and a class at most 0xFFFE. Class reference 5 is written as 0x8005.
    if (reference < bigTag) {
        *this << static_cast<WORD>(isClass ? (classTag | reference) : reference);
    } else {
        *this << bigTag << static_cast<UINT>(isClass ? (bigClassFlag | reference) : reference);
    }
}

DWORD CArchive::ReadReference(WORD tag, bool* isClass)
{
    if (tag == bigTag) {
        UINT big = 0;
        *this >> big;
        *isClass = (big & bigClassFlag) != 0;
        return big & ~bigClassFlag;
    }
    *isClass = (tag & classTag) != 0;
    return tag & ~classTag;
}

void CArchive::WriteObject(const CObject* object)
{
    if (m_loading) AfxThrowArchiveException(CArchiveException::readOnly);
    if (object == nullptr) {
        *this << nullTag;
        return;
    }
    // Keyed by address, so objects must stay alive while the archive is storing; a new object at a
    // freed address would be written as a reference to the old one.
    auto written = m_written.find(object);
    if (written != m_written.end()) {
        WriteReference(written->second, false);
        return;
    }
    CRuntimeClass* runtimeClass = object->GetRuntimeClass();
    // Checked before any byte goes out, so a refused object leaves no partial record.
    if (runtimeClass->m_wSchema == 0xFFFF) AfxThrowArchiveException(CArchiveException::badClass);
    auto classWritten = m_written.find(runtimeClass);
    if (classWritten != m_written.end()) {
        WriteReference(classWritten->second, true);
    } else {
        const std::string name = runtimeClass->m_lpszClassName;
        *this << newClassTag << static_cast<WORD>(runtimeClass->m_wSchema) << static_cast<WORD>(name.size());
        Write(name.data(), static_cast<UINT>(name.size()));
        // The map has no entry for reference 0, hence the + 1. The first object stored gives its
        // class 1 and itself 2; a second of that class writes 0x8001 and becomes 3.
        const DWORD reference = static_cast<DWORD>(m_written.size() + 1);
        m_written.emplace(runtimeClass, reference);
    }
    const DWORD reference = static_cast<DWORD>(m_written.size() + 1);
    // Registered before Serialize, so an object that points back to this one writes a reference
    // instead of recursing without end.
    m_written.emplace(object, reference);
    const_cast<CObject*>(object)->Serialize(*this);
}

CObject* CArchive::ReadObject(const CRuntimeClass* requested)
{
    if (!m_loading) AfxThrowArchiveException(CArchiveException::writeOnly);
    WORD tag = 0;
    *this >> tag;
    if (tag == nullTag) return nullptr;
    CRuntimeClass* runtimeClass = nullptr;
    UINT schema = 0;
    if (tag == newClassTag) {
        WORD nameLength = 0;
        WORD storedSchema = 0;
        *this >> storedSchema >> nameLength;
        std::string name(nameLength, '\0');
        if (nameLength > 0) Need(name.data(), nameLength);
        runtimeClass = CRuntimeClass::FromName(name.c_str());
        if (runtimeClass == nullptr || runtimeClass->m_pfnCreateObject == nullptr || runtimeClass->m_wSchema == 0xFFFF)
            AfxThrowArchiveException(CArchiveException::badClass, m_file->GetFilePath());
        if (storedSchema != runtimeClass->m_wSchema)
            AfxThrowArchiveException(CArchiveException::badSchema, m_file->GetFilePath());
        // Takes the class's number before the object takes its own, as in WriteObject.
        m_loaded.push_back(Loaded{runtimeClass, nullptr});
        schema = storedSchema;
    } else {
        bool isClass = false;
        const DWORD reference = ReadReference(tag, &isClass);
        // Slot 0 is a placeholder, so the vector's size is always the next free reference.
        if (reference == 0 || reference >= m_loaded.size())
            AfxThrowArchiveException(CArchiveException::badIndex, m_file->GetFilePath());
        const Loaded& loaded = m_loaded[reference];
        if (!isClass) {
            if (loaded.object == nullptr) AfxThrowArchiveException(CArchiveException::badIndex, m_file->GetFilePath());
            if (requested != nullptr && !loaded.object->IsKindOf(requested))
                AfxThrowArchiveException(CArchiveException::badClass, m_file->GetFilePath());
            // A repeated reference gives the same pointer again, not a new object, which matters
            // to whoever deletes it.
            return loaded.object;
        }
        if (loaded.runtimeClass == nullptr || loaded.object != nullptr)
            AfxThrowArchiveException(CArchiveException::badIndex, m_file->GetFilePath());
        runtimeClass = loaded.runtimeClass;
        // Equals the stored schema, which was compared when the class was first met.
        schema = runtimeClass->m_wSchema;
    }
    // Tested before the object is created, so a mismatch leaves nothing to free.
    if (requested != nullptr && !runtimeClass->IsDerivedFrom(requested))
        AfxThrowArchiveException(CArchiveException::badClass, m_file->GetFilePath());
    CObject* object = runtimeClass->CreateObject();
    // Kept as an index because nested reads grow m_loaded and may move its elements.
    const std::size_t mine = m_loaded.size();
    m_loaded.push_back(Loaded{nullptr, object});
    // Saved on the stack so that, after a nested object is read, the outer Serialize sees its own
    // schema and identity again.
    const UINT outerSchema = m_schema;
    const CObject* outerReading = m_reading;
    m_madeWithin[object] = outerReading;
    m_schema = schema;
    m_reading = object;
    try {
        object->Serialize(*this);
    } catch (...) {
        // The slot is emptied, not removed, so later numbers keep their meaning and a reference to
        // the failed object throws badIndex.
        m_loaded[mine].object = nullptr;
        m_madeWithin.erase(object);
        delete object;
        m_schema = outerSchema;
        m_reading = outerReading;
        throw;
    }
    m_schema = outerSchema;
    m_reading = outerReading;
    return object;
}

// Compares the immediate container only: if A is read at the top and B inside A, B counts as made
// within A but not within null. Looking it up with find keeps an unknown object apart from one
// made at the top.
BOOL CArchive::MadeWithin(const CObject* object, const CObject* container) const
{
    auto it = m_madeWithin.find(object);
    return it != m_madeWithin.end() && it->second == container;
}
