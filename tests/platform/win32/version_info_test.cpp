// Version records read from module files: this test program carries one of
// its own; small ELF files made here carry sound and damaged ones.

#include <gtest/gtest.h>

#include <elf.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/win32/module_file.h"
#include "platform/win32/version_info.h"
#include "platform/win32/wide_text.h"

namespace {

// Numbers whose words are all different, so that a swapped word or half shows.
VERSION_RECORD(2, 17, 3, 65535, VFT_APP);

namespace fs = std::filesystem;

// Asks for the path of the running program, which a null module names. The result is empty on
// failure, so a caller has one thing to check before it opens the file.
std::wstring OwnFile()
{
    wchar_t path[4096] = {};
    const DWORD n = GetModuleFileNameW(nullptr, path, 4096);
    // A return equal to the buffer size means that the path was cut to fit, so it counts as a
    // failure just as 0 does.
    return n > 0 && n < 4096 ? std::wstring(path) : std::wstring();
}

// A small ELF file: the header, a string table of section names, one section named `name` holding `payload`,
// then the section headers.
std::vector<unsigned char> MiniElf(const std::vector<unsigned char>& payload, const char* name = ".rsrc_version")
{
    // The explicit length keeps the zero bytes: one for the empty name at offset 0, nine
    // characters of ".shstrtab" from offset 1 and its terminator. The next name therefore starts
    // at offset 11.
    std::string names("\0.shstrtab\0", 11);
    const std::size_t nameAt = names.size();
    names += name;
    names += '\0';
    // Room for the header comes first and is filled in last, because the offset of the section
    // headers is known only once everything before them is in place.
    std::vector<unsigned char> file(sizeof(Elf64_Ehdr));
    const std::size_t namesAt = file.size();
    file.insert(file.end(), names.begin(), names.end());
    const std::size_t payloadAt = file.size();
    file.insert(file.end(), payload.begin(), payload.end());
    while (file.size() % 8) file.push_back(0);
    // Padding has made this a multiple of 8, so tests may view the headers in place as Elf64_Shdr.
    // With the default name and a 92-byte payload: 64 + 25 + 92 = 181, padded to 184.
    const std::size_t tableAt = file.size();
    // Entry 0 stays all zeros, as ELF reserves it; the string table is entry 1 and the payload
    // entry 2, which the damage tests rely on.
    Elf64_Shdr sections[3] = {};
    sections[1].sh_name = 1;
    sections[1].sh_type = SHT_STRTAB;
    sections[1].sh_offset = namesAt;
    sections[1].sh_size = names.size();
    sections[2].sh_name = static_cast<Elf64_Word>(nameAt);
    sections[2].sh_type = SHT_PROGBITS;
    sections[2].sh_offset = payloadAt;
    sections[2].sh_size = payload.size();
    const auto* table = reinterpret_cast<const unsigned char*>(sections);
    file.insert(file.end(), table, table + sizeof sections);
    Elf64_Ehdr header{};
    std::memcpy(header.e_ident, ELFMAG, SELFMAG);
    header.e_ident[EI_CLASS] = ELFCLASS64;
    header.e_ident[EI_DATA] = ELFDATA2LSB;
    header.e_ident[EI_VERSION] = EV_CURRENT;
    header.e_type = ET_DYN;
    header.e_machine = EM_X86_64;
    header.e_version = EV_CURRENT;
    header.e_ehsize = sizeof(Elf64_Ehdr);
    header.e_shoff = tableAt;
    header.e_shentsize = sizeof(Elf64_Shdr);
    header.e_shnum = 3;
    // Index of the string table among the sections; without it no section name could be looked up.
    header.e_shstrndx = 1;
    std::memcpy(file.data(), &header, sizeof header);
    return file;
}

// A sound record as plain bytes, so that a test can resize or damage it before MiniElf wraps it.
std::vector<unsigned char> Record(WORD a, WORD b, WORD c, WORD d)
{
    const VersionRecordBytes bytes = MakeVersionRecord(a, b, c, d, VFT_DLL);
    return std::vector<unsigned char>(bytes.begin(), bytes.end());
}

// Gives each test a folder of its own, removed with all its files afterwards.
class VersionFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the final name over the X characters, so this must be a writable array,
        // and the folder is taken from it only after the call.
        char pattern[] = "/tmp/kestrova_version_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_folder = pattern;
    }
    void TearDown() override { fs::remove_all(m_folder); }
    std::wstring Write(const std::string& name, const std::vector<unsigned char>& bytes)
    {
        const fs::path path = m_folder / name;
        // The stream is a temporary that closes at the end of this statement, so the bytes are in
        // the file before its path is returned. Writing to the same name again replaces the old
        // content.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
        std::wstring wide;
        WideFromUtf8(path.string(), wide);
        return wide;
    }
    fs::path m_folder;
};

// The fixed part of the file's record, through the three calls as a caller makes them.
bool FixedInfo(const std::wstring& file, VS_FIXEDFILEINFO& out)
{
    // Starts at a value other than 0, so that the check below shows that the call itself wrote the
    // 0, even for a file without a version.
    DWORD handle = 1;
    const DWORD size = GetFileVersionInfoSizeW(file.c_str(), &handle);
    EXPECT_EQ(handle, 0u);
    if (size == 0) return false;
    std::vector<unsigned char> block(size);
    if (!GetFileVersionInfoW(file.c_str(), handle, size, block.data())) return false;
    LPVOID fixed = nullptr;
    UINT length = 0;
    // The length is checked before the copy, which reads a whole VS_FIXEDFILEINFO.
    if (!VerQueryValueW(block.data(), L"\\", &fixed, &length) || length != sizeof(VS_FIXEDFILEINFO)) return false;
    // The query's pointer leads into the block, which is gone after the return, so the caller gets
    // a copy.
    std::memcpy(&out, fixed, sizeof out);
    return true;
}

} // namespace

TEST(VersionInfo, AProgramReadsTheRecordInItsOwnFile)
{
    const std::wstring own = OwnFile();
    ASSERT_FALSE(own.empty());
    EXPECT_EQ(GetFileVersionInfoSizeW(own.c_str(), nullptr), kVersionRecordSize);
    VS_FIXEDFILEINFO fixed{};
    ASSERT_TRUE(FixedInfo(own, fixed));
    EXPECT_EQ(fixed.dwSignature, VS_FFI_SIGNATURE);
    EXPECT_EQ(fixed.dwStrucVersion, VS_FFI_STRUCVERSION);
    // Each half packs two words with the first one high: 2 and 17 give 131089, and 3 and 65535
    // give 262143. A full low word would show a carry or a sign extension into its neighbour.
    EXPECT_EQ(fixed.dwProductVersionMS, (2u << 16) | 17u);
    EXPECT_EQ(fixed.dwProductVersionLS, (3u << 16) | 65535u);
    EXPECT_EQ(fixed.dwFileVersionMS, fixed.dwProductVersionMS);
    EXPECT_EQ(fixed.dwFileVersionLS, fixed.dwProductVersionLS);
    EXPECT_EQ(fixed.dwFileType, VFT_APP);
    EXPECT_EQ(fixed.dwFileOS, VOS__WINDOWS32);

    // The block has the layout of a Win32 version resource: lengths, then the key in UTF-16LE.
    std::vector<unsigned char> block(kVersionRecordSize);
    ASSERT_TRUE(GetFileVersionInfoW(own.c_str(), 0, kVersionRecordSize, block.data()));
    // Both lengths are little-endian words: 92 for the whole record and 52 for the fixed part.
    EXPECT_EQ(block[0] | block[1] << 8, 92);
    EXPECT_EQ(block[2] | block[3] << 8, 52);
    // The key follows three 16-bit words, hence offset 6; its 15 characters take 30 bytes without
    // the terminator.
    EXPECT_EQ(WideFromUtf16(block.data() + 6, 30), L"VS_VERSION_INFO");

    // Only the fixed part is there; a buffer shorter than the record gets nothing.
    LPVOID found = nullptr;
    UINT length = 0;
    EXPECT_FALSE(VerQueryValueW(block.data(), L"\\StringFileInfo\\040904b0\\ProductVersion", &found, &length));
    EXPECT_FALSE(VerQueryValueW(block.data(), L"", &found, &length));
    // The fill value makes a write visible: a call that refuses the buffer must leave it as it
    // was.
    std::vector<unsigned char> shortBlock(kVersionRecordSize - 1, 0xAA);
    EXPECT_FALSE(GetFileVersionInfoW(own.c_str(), 0, kVersionRecordSize - 1, shortBlock.data()));
    EXPECT_EQ(shortBlock[0], 0xAA);
}

TEST_F(VersionFiles, ASoundRecordIsReadFromAFileThatIsNeverLoaded)
{
    VS_FIXEDFILEINFO fixed{};
    ASSERT_TRUE(FixedInfo(Write("sound.so", MiniElf(Record(1, 0, 0, 0))), fixed));
    EXPECT_EQ(fixed.dwProductVersionMS, 1u << 16);
    EXPECT_EQ(fixed.dwProductVersionLS, 0u);
    // Bytes after the record in its section are not the record's.
    std::vector<unsigned char> padded = Record(4, 3, 2, 1);
    // The section is now eight bytes longer than the length the record states, so a reader that
    // demands equal sizes would fail here.
    padded.resize(padded.size() + 8, 0xEE);
    ASSERT_TRUE(FixedInfo(Write("padded.so", MiniElf(padded)), fixed));
    EXPECT_EQ(fixed.dwProductVersionLS, (2u << 16) | 1u);
}

TEST_F(VersionFiles, DamagedFilesAndRecordsGiveNoVersion)
{
    std::vector<unsigned char> badSignature = Record(1, 0, 0, 0);
    // The fixed part starts at byte 40: 6 bytes of words and 32 of key with its terminator make
    // 38, padded to a multiple of 4. This flips the first byte of the signature.
    badSignature[40] ^= 0xFF;
    std::vector<unsigned char> longer = Record(1, 0, 0, 0);
    longer[0] = 200; // says it is longer than its section
    std::vector<unsigned char> badKey = Record(1, 0, 0, 0);
    // Byte 8 is the low half of the second key character, so the key now reads "VXVERSION_INFO"
    // with its underscore gone.
    badKey[8] = 'X';
    std::vector<unsigned char> shortRecord = Record(1, 0, 0, 0);
    shortRecord.resize(60);

    std::vector<unsigned char> tableOutside = MiniElf(Record(1, 0, 0, 0));
    // One gibibyte, far past the end of a file of a few hundred bytes.
    reinterpret_cast<Elf64_Ehdr*>(tableOutside.data())->e_shoff = 1u << 30;
    std::vector<unsigned char> sectionOutside = MiniElf(Record(1, 0, 0, 0));
    {
        const auto* header = reinterpret_cast<const Elf64_Ehdr*>(sectionOutside.data());
        auto* sections = reinterpret_cast<Elf64_Shdr*>(sectionOutside.data() + header->e_shoff);
        // The payload starts at 89, and 89 + (2^64 - 5) wraps to 84, which looks like an end
        // inside the file. Only a check that doesn't rely on the plain sum notices.
        sections[2].sh_size = ~Elf64_Xword(0) - 4; // offset + size wraps around
    }
    std::vector<unsigned char> nameOutside = MiniElf(Record(1, 0, 0, 0));
    {
        const auto* header = reinterpret_cast<const Elf64_Ehdr*>(nameOutside.data());
        // The name table has 25 bytes, so a lookup without a bound would read far beyond it.
        reinterpret_cast<Elf64_Shdr*>(nameOutside.data() + header->e_shoff)[2].sh_name = 100000;
    }
    std::vector<unsigned char> truncated = MiniElf(Record(1, 0, 0, 0));
    // The section headers come last, so this cuts into the final one while the ELF header still
    // promises three.
    truncated.resize(truncated.size() - 10);
    std::vector<unsigned char> otherClass = MiniElf(Record(1, 0, 0, 0));
    otherClass[EI_CLASS] = ELFCLASS32;

    struct Case {
        const char* what;
        std::vector<unsigned char> bytes;
    };
    const Case cases[] = {
        {"no ELF file", std::vector<unsigned char>(200, 'x')},
        {"an empty file", {}},
        {"no record section", MiniElf(Record(1, 0, 0, 0), ".data")},
        {"a wrong signature", MiniElf(badSignature)},
        {"a wrong key", MiniElf(badKey)},
        {"a record longer than its section", MiniElf(longer)},
        {"a section shorter than a record", MiniElf(shortRecord)},
        {"section headers past the end", tableOutside},
        {"a section past the end", sectionOutside},
        {"a section name past its table", nameOutside},
        {"a cut file", truncated},
        {"another machine's class", otherClass},
    };
    for (const Case& c : cases) {
        const std::wstring file = Write("damaged.so", c.bytes);
        EXPECT_EQ(GetFileVersionInfoSizeW(file.c_str(), nullptr), 0u) << c.what;
        // Larger than a record, so a refusal comes from the file and not from a short buffer.
        std::vector<unsigned char> block(256, 0xAA);
        EXPECT_FALSE(GetFileVersionInfoW(file.c_str(), 0, 256, block.data())) << c.what;
        EXPECT_EQ(block[0], 0xAA) << c.what;
    }
    std::wstring folder;
    WideFromUtf8(m_folder.string(), folder);
    // A folder, a missing file and a null name give size 0 just as a damaged file does.
    EXPECT_EQ(GetFileVersionInfoSizeW(folder.c_str(), nullptr), 0u);
    EXPECT_EQ(GetFileVersionInfoSizeW((folder + L"/missing.so").c_str(), nullptr), 0u);
    EXPECT_EQ(GetFileVersionInfoSizeW(nullptr, nullptr), 0u);

    // A block that is no record is refused by the query too.
    LPVOID found = nullptr;
    UINT length = 0;
    // This is the bare record without an ELF file round it, handed to the query directly as if a
    // caller had filled the block.
    EXPECT_FALSE(VerQueryValueW(badSignature.data(), L"\\", &found, &length));
    EXPECT_FALSE(VerQueryValueW(nullptr, L"\\", &found, &length));
}
