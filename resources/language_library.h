#pragma once
// Language libraries: every resource table of a module (string table, menus,
// dialog templates and their names, tool bars, bitmaps, cursors) in one UTF-8
// text file, so that a translation is data a translator edits and the plug-in
// loads (LoadLibraryW): no code of a language library ever runs.
//
// The file, line by line (the writer's form; the reader also takes blank lines,
// lines starting with '#', leading blanks and CR LF line ends):
//
//   KESTROVA LANGUAGE LIBRARY 1
//   string 62613 "Units Not Supported by Kestrova ! Try mm or Inches"
//   menu 6000
//     popup "&Kestrova"
//       item 33001 "&Setup" grayed checked     (state words optional: grayed, disabled, checked)
//       separator
//     end
//   end
//   dialog 6011 caption "Progress" class none style 0x80C800C0 exstyle 0x00000000 at 0 0 size 186 60
//     control 1665 class "msctls_progress32" text none style 0x50800000 exstyle 0x00000000 at 7 7 size 172 14
//   end
//   dialogname "FILEOPEN_TEMPLATE" 30001
//   toolbar 599 size 24 24 items 33274 0 33275          (0: a separator)
//   bitmap 137 bytes 1014
//     424D...                                          (the BMP file's bytes in hexadecimal, 64 a line)
//   end
//   cursor 132 size 32 32 hot 5 0
//     "#....  "                                        (one quoted row of `width` characters a line)
//   end
//
// Texts are in double quotes, the characters as UTF-8, with the escapes \\ \" \n \r \t and \uXXXX (four hex
// digits; for the other control characters); `none` stands for no text at all. Ids are decimal, styles
// hexadecimal, positions and sizes decimal dialog units. String ids are unique and the table is kept sorted;
// every other id is unique within its table.

#include <memory>
#include <string>
#include <string_view>

#include "platform/win32/resource_strings.h"

// Why a language file was refused: the line (1 for the first) and the fault.
struct LanguageReadError {
    int line = 0;
    std::string reason;
};

// The resources read from one language file: the module it describes owns everything its pointers reach.
class LanguageLibrary {
public:
    ~LanguageLibrary();
    LanguageLibrary(const LanguageLibrary&) = delete;
    LanguageLibrary& operator=(const LanguageLibrary&) = delete;

    // The module: a resource handle for look-ups (AfxSetResourceHandle), valid while this object lives.
    HINSTANCE Module() const;

    // What the module's pointers reach; known only to the reader.
    struct Tables;

private:
    friend std::unique_ptr<LanguageLibrary> ReadLanguageLibrary(std::string_view, LanguageReadError&);
    LanguageLibrary();
    std::unique_ptr<Tables> m_tables;
};

// ---- Reading and writing ----
// The library a language file's bytes describe; null, with the line and fault in `error`, when they are no
// language file (see above).
std::unique_ptr<LanguageLibrary> ReadLanguageLibrary(std::string_view text, LanguageReadError& error);
// The language file of a module's tables, appended to `text`. False, with `text` as it was, when a table cannot
// be written: a text holding a character that is no Unicode scalar value, a menu item deeper than the pop-up
// before it opens, pop-ups nested deeper than 32, a menu state other than grayed, disabled and checked, a cursor row of the wrong length or with a
// character outside ASCII, a count below 0, or a table with no entries where it counts some.
bool WriteLanguageLibrary(const ResourceModule& module, std::string& text);
