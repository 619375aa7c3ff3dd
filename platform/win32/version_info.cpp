/*
 * Answers the Win32 version queries from a record stored in a named section of an ELF file. The
 * size query and the copy query each open the file afresh, find the section through the section
 * header table and check the record before using it, so no state is kept between calls. A caller
 * asks for the size, passes a buffer at least that big to be filled, then queries that buffer,
 * which hands back a pointer into it and touches no file.
 */
#include "platform/win32/version_info.h"

#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win32/wide_text.h"

namespace {

constexpr char kSectionName[] = ".rsrc_version";
// Three 16-bit words take 6 bytes and the 16 key characters, terminator included, take 32; that
// ends at 38, and the next 4-byte boundary is 40.
constexpr std::size_t kFixedOffset = 40;
constexpr std::size_t kFixedSize = 13 * 4;

// An open file, closed with the object.
class File {
public:
    explicit File(const std::string& path) : m_fd(open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
    ~File()
    {
        if (m_fd >= 0) close(m_fd);
    }
    // A copy would close the same descriptor a second time.
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // The file's size; false for what is no regular file.
    bool Size(std::uint64_t& size) const
    {
        struct stat info {};
        // A failed open shows up here as false, so callers ask for the size before reading.
        // Directories can be opened read-only too, hence the regular file test.
        if (m_fd < 0 || fstat(m_fd, &info) != 0 || !S_ISREG(info.st_mode)) return false;
        size = static_cast<std::uint64_t>(info.st_size);
        return true;
    }
    // Exactly `count` bytes at `offset`.
    bool Read(std::uint64_t offset, void* out, std::size_t count) const
    {
        auto* bytes = static_cast<char*>(out);
        while (count > 0) {
            const ssize_t n = pread(m_fd, bytes, count, static_cast<off_t>(offset));
            // Zero means the end of the file came before `count` bytes; treating it as failure
            // also keeps the loop from spinning.
            if (n <= 0) return false;
            bytes += n;
            count -= static_cast<std::size_t>(n);
            offset += static_cast<std::uint64_t>(n);
        }
        return true;
    }

private:
    int m_fd;
};

WORD wordAt(const unsigned char* bytes, std::size_t at) { return static_cast<WORD>(bytes[at] | bytes[at + 1] << 8); }

DWORD dwordAt(const unsigned char* bytes, std::size_t at)
{
    // The high word is widened before the shift, so a set top bit does not land in a signed int's
    // sign bit.
    return static_cast<DWORD>(wordAt(bytes, at)) | static_cast<DWORD>(wordAt(bytes, at + 2)) << 16;
}

// A record's length when the `available` bytes begin with a sound record, else 0.
DWORD soundRecord(const unsigned char* bytes, std::size_t available)
{
    if (bytes == nullptr || available < kVersionRecordSize) return 0;
    const WORD length = wordAt(bytes, 0);
    // The length may be smaller than `available`, since a section can carry bytes after the
    // record.
    if (length < kVersionRecordSize || length > available || wordAt(bytes, 2) != kFixedSize || wordAt(bytes, 4) != 0)
        return 0;
    const char key[] = "VS_VERSION_INFO";
    // `sizeof key` counts the terminator, so a longer key that merely starts the same way is
    // refused.
    for (std::size_t i = 0; i < sizeof key; ++i)
        if (wordAt(bytes, 6 + 2 * i) != static_cast<unsigned char>(key[i])) return 0;
    if (dwordAt(bytes, kFixedOffset) != VS_FFI_SIGNATURE) return 0;
    return length;
}

// The bytes of the record section of an ELF file of this machine's kind; false when there is none or the file's
// tables point outside it.
bool readRecordSection(LPCWSTR fileName, std::vector<unsigned char>& section)
{
    if (fileName == nullptr) return false;
    const File file(Utf8FromWide(fileName));
    std::uint64_t fileSize = 0;
    Elf64_Ehdr header{};
    if (!file.Size(fileSize) || fileSize < sizeof header || !file.Read(0, &header, sizeof header)) return false;
    // The entry size must match exactly because the table is read straight into an array of
    // Elf64_Shdr.
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64 ||
        header.e_ident[EI_DATA] != ELFDATA2LSB || header.e_shentsize != sizeof(Elf64_Shdr) || header.e_shnum == 0 ||
        header.e_shstrndx >= header.e_shnum)
        return false;
    // Counts and offsets are checked against the file's size before anything of that size is read.
    const std::uint64_t tableSize = std::uint64_t(header.e_shnum) * sizeof(Elf64_Shdr);
    // Subtracting after the first test avoids a sum that could wrap: with 1000 bytes and a table
    // at 936, 64 bytes remain, so one 64-byte header fits and two do not.
    if (header.e_shoff > fileSize || tableSize > fileSize - header.e_shoff) return false;
    std::vector<Elf64_Shdr> sections(header.e_shnum);
    if (!file.Read(header.e_shoff, sections.data(), tableSize)) return false;
    auto inFile = [&](const Elf64_Shdr& s) {
        // SHT_NOBITS sections occupy no bytes in the file, so their offset and size say nothing
        // about readable data.
        return s.sh_type != SHT_NOBITS && s.sh_offset <= fileSize && s.sh_size <= fileSize - s.sh_offset;
    };
    const Elf64_Shdr& names = sections[header.e_shstrndx];
    if (!inFile(names)) return false;
    std::vector<char> nameBytes(names.sh_size);
    if (!file.Read(names.sh_offset, nameBytes.data(), nameBytes.size())) return false;
    for (const Elf64_Shdr& s : sections) {
        if (s.sh_name >= nameBytes.size()) continue;
        const std::size_t room = nameBytes.size() - s.sh_name;
        const std::string_view name(nameBytes.data() + s.sh_name, strnlen(nameBytes.data() + s.sh_name, room));
        // A length equal to `room` means no terminator was found before the name table ended.
        if (name.size() == room || name != kSectionName) continue;
        // The first section with the name decides the result; a bad one ends the search.
        if (!inFile(s) || s.sh_size < kVersionRecordSize) return false;
        section.resize(s.sh_size);
        return file.Read(s.sh_offset, section.data(), section.size());
    }
    return false;
}

} // namespace

DWORD GetFileVersionInfoSizeW(LPCWSTR fileName, LPDWORD handle)
{
    if (handle != nullptr) *handle = 0;
    std::vector<unsigned char> section;
    if (!readRecordSection(fileName, section)) return 0;
    return soundRecord(section.data(), section.size());
}

BOOL GetFileVersionInfoW(LPCWSTR fileName, DWORD, DWORD size, LPVOID data)
{
    std::vector<unsigned char> section;
    if (data == nullptr || !readRecordSection(fileName, section)) return FALSE;
    const DWORD length = soundRecord(section.data(), section.size());
    // A larger buffer is accepted, but only the record's own length is written and the rest stays
    // as it was.
    if (length == 0 || size < length) return FALSE;
    std::memcpy(data, section.data(), length);
    return TRUE;
}

// Only the root block is answered. The returned pointer lies inside `block`, so it lasts as long
// as the caller's buffer; on failure neither output is written.
BOOL VerQueryValueW(const void* block, LPCWSTR subBlock, LPVOID* buffer, UINT* length)
{
    const auto* bytes = static_cast<const unsigned char*>(block);
    if (subBlock == nullptr || buffer == nullptr || length == nullptr || std::wcscmp(subBlock, L"\\") != 0 ||
        bytes == nullptr)
        return FALSE;
    // The block's own length is trusted, as the caller's buffer holds what GetFileVersionInfoW checked.
    if (soundRecord(bytes, std::max<std::size_t>(kVersionRecordSize, wordAt(bytes, 0))) == 0) return FALSE;
    *buffer = const_cast<unsigned char*>(bytes + kFixedOffset);
    *length = kFixedSize;
    return TRUE;
}
