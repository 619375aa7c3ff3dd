#pragma once
// Version records of module files.
//
// A module keeps its version record in its own file, as a Win32 module keeps
// its version resource: here in the ELF section ".rsrc_version", which
// VERSION_RECORD puts into the library or program that defines it. The
// record is laid out as a Win32 version resource begins, little-endian:
//   WORD length (92), WORD value length (52), WORD type (0),
//   L"VS_VERSION_INFO" with its NUL as UTF-16LE, two bytes of padding,
//   then the VS_FIXEDFILEINFO (13 DWORDs) at byte 40.
// It holds no string tables: "\\" is the one block VerQueryValueW finds.
// The file is read, never loaded: no code of it runs.

#include <array>

#include "platform/win32/win_types.h"

// The fixed part of a version record.
struct VS_FIXEDFILEINFO {
    DWORD dwSignature;        // VS_FFI_SIGNATURE
    DWORD dwStrucVersion;     // VS_FFI_STRUCVERSION
    DWORD dwFileVersionMS;    // file version: major << 16 | minor
    DWORD dwFileVersionLS;    // patch << 16 | build
    DWORD dwProductVersionMS; // product version, the same way
    DWORD dwProductVersionLS;
    DWORD dwFileFlagsMask;
    DWORD dwFileFlags;
    DWORD dwFileOS;      // VOS__WINDOWS32
    DWORD dwFileType;    // VFT_DLL or VFT_APP
    DWORD dwFileSubtype; // 0
    DWORD dwFileDateMS;  // 0: records carry no date
    DWORD dwFileDateLS;
};

constexpr DWORD VS_FFI_SIGNATURE = 0xFEEF04BD;
constexpr DWORD VS_FFI_STRUCVERSION = 0x00010000;
constexpr DWORD VS_FFI_FILEFLAGSMASK = 0x0000003F;
constexpr DWORD VOS__WINDOWS32 = 0x00000004;
constexpr DWORD VFT_APP = 0x00000001;
constexpr DWORD VFT_DLL = 0x00000002;

// The size of the record in `fileName`, 0 when the file cannot be read, is no ELF file of this machine's kind or
// holds no sound record (a record whose lengths, key or signature are wrong counts as none). `handle` (may be
// null) is set to 0.
DWORD GetFileVersionInfoSizeW(LPCWSTR fileName, LPDWORD handle);
// Copies the record of `fileName` into `data`; FALSE (nothing copied) when there is none or `size` is shorter
// than the record. `handle` is ignored.
BOOL GetFileVersionInfoW(LPCWSTR fileName, DWORD handle, DWORD size, LPVOID data);
// In a record that GetFileVersionInfoW filled: `subBlock` "\\" gives the VS_FIXEDFILEINFO inside `block` and
// its size (52). FALSE for any other block and for a block that is no sound record.
BOOL VerQueryValueW(const void* block, LPCWSTR subBlock, LPVOID* buffer, UINT* length);

// ---- Making a record ----
constexpr std::size_t kVersionRecordSize = 92;
using VersionRecordBytes = std::array<unsigned char, kVersionRecordSize>;

// The record of a module whose file and product version are major.minor.patch.build; `fileType` VFT_DLL or
// VFT_APP.
constexpr VersionRecordBytes MakeVersionRecord(WORD major, WORD minor, WORD patch, WORD build, DWORD fileType)
{
    VersionRecordBytes bytes{};
    std::size_t at = 0;
    auto word = [&](unsigned value) {
        bytes[at++] = static_cast<unsigned char>(value & 0xFF);
        bytes[at++] = static_cast<unsigned char>((value >> 8) & 0xFF);
    };
    auto dword = [&](DWORD value) {
        word(value & 0xFFFF);
        word(value >> 16);
    };
    word(kVersionRecordSize);
    word(13 * 4);
    word(0);
    for (char c : "VS_VERSION_INFO") word(static_cast<unsigned char>(c)); // with its NUL
    word(0);                                                              // padding to a DWORD boundary
    const DWORD high = static_cast<DWORD>(major) << 16 | minor;
    const DWORD low = static_cast<DWORD>(patch) << 16 | build;
    for (DWORD value : {VS_FFI_SIGNATURE, VS_FFI_STRUCVERSION, high, low, high, low, VS_FFI_FILEFLAGSMASK,
                        DWORD(0), VOS__WINDOWS32, fileType, DWORD(0), DWORD(0), DWORD(0)})
        dword(value);
    return bytes;
}

// Puts the record of version major.minor.patch.build into the file of the module this line is compiled into
// (once per module).
#define VERSION_RECORD(major, minor, patch, build, fileType)                                                          \
    [[gnu::used, gnu::section(".rsrc_version")]] constexpr VersionRecordBytes theVersionRecord =                     \
        MakeVersionRecord(major, minor, patch, build, fileType)
