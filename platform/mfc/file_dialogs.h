#pragma once
// The system's open and save dialogs (Explorer style), headless.
//
// GetOpenFileNameW and GetSaveFileNameW run a modal dialog, titled "Open" or
// "Save As" (or lpstrTitle), over one folder of the file system: the folder's
// path in static 1091 with Up (button 0xA001, which opens the folder above it;
// disabled at "/") beside it, its folders and then its files that match the
// chosen filter in list box 1120 (each in name order, a folder or page picture
// before its name; a click selects, a double click opens a folder or chooses a
// file as Open does), the file name in edit 1152, the filters in combo box
// 1136, then Open or Save (IDOK) and Cancel (IDCANCEL). Paths are the system's own, '/'
// between folders. The dialog runs the framework's modal loop, so script
// lines answer it: `select <path>` and `file <path>` (dialog_lines.h),
// `set 1152 <name>`, `choose 1136 <i>`, `choose 1120 "<name>"`, `click 1`,
// `click 2`.
//
// With OFN_ENABLEHOOK or OFN_ENABLETEMPLATE the dialog gets a child dialog:
// the template lpTemplateName of hInstance (OFN_ENABLETEMPLATE), else an
// empty one. The hook lpfnHook is the child's dialog procedure and receives
// WM_INITDIALOG with the OPENFILENAMEW record as lParam. The child is placed
// at the dialog's client origin; when it has a control 1119, the dialog's own
// controls move inside that control's rectangle, otherwise the child goes
// below them. After the child's WM_INITDIALOG the dialog's client area grows
// to hold the child as large as it made itself, and the child is sized to the
// client area (it gets WM_SIZE).
//
// The child is told, as WM_NOTIFY with an OFNOTIFYW record from the dialog:
// CDN_INITDONE and CDN_FOLDERCHANGE when the dialog opens on its first
// folder, CDN_FOLDERCHANGE whenever the folder changes, CDN_SELCHANGE when a
// file is selected (a list entry, or a `select` line), CDN_TYPECHANGE when
// another filter is chosen, and CDN_FILEOK before the dialog ends with a file
// (a non-zero answer keeps it open). While it is open, the child asks the
// dialog (its parent) with CDM_GETFILEPATH, CDM_GETSPEC and CDM_GETFOLDERPATH.
//
// Ending with a file: the name typed (or selected) is taken in the current
// folder unless it is a full path; a folder is entered, not chosen. The
// default extension is added to a name without one. OFN_PATHMUSTEXIST and
// OFN_FILEMUSTEXIST refuse a missing folder or file with a message box, and a
// save dialog with OFN_OVERWRITEPROMPT asks before it names an existing file;
// the dialog then stays open. The full path goes to lpstrFile (with
// nFileOffset and nFileExtension), the name to lpstrFileTitle when given, the
// filter's number to nFilterIndex.

#include <string>

#include "platform/mfc/CDialog.h"

// Flags of OPENFILENAMEW.
constexpr DWORD OFN_READONLY = 0x00000001;
constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
constexpr DWORD OFN_NOCHANGEDIR = 0x00000008;
constexpr DWORD OFN_SHOWHELP = 0x00000010;
constexpr DWORD OFN_ENABLEHOOK = 0x00000020;
constexpr DWORD OFN_ENABLETEMPLATE = 0x00000040;
constexpr DWORD OFN_ENABLETEMPLATEHANDLE = 0x00000080;
constexpr DWORD OFN_NOVALIDATE = 0x00000100;
constexpr DWORD OFN_ALLOWMULTISELECT = 0x00000200;
constexpr DWORD OFN_EXTENSIONDIFFERENT = 0x00000400;
constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;
constexpr DWORD OFN_CREATEPROMPT = 0x00002000;
constexpr DWORD OFN_SHAREAWARE = 0x00004000;
constexpr DWORD OFN_NOREADONLYRETURN = 0x00008000;
constexpr DWORD OFN_NOTESTFILECREATE = 0x00010000;
constexpr DWORD OFN_EXPLORER = 0x00080000;
constexpr DWORD OFN_ENABLESIZING = 0x00800000;

// Notifications to the child dialog (WM_NOTIFY, an OFNOTIFYW).
constexpr UINT CDN_FIRST = 0u - 601u;
constexpr UINT CDN_INITDONE = CDN_FIRST - 0;
constexpr UINT CDN_SELCHANGE = CDN_FIRST - 1;
constexpr UINT CDN_FOLDERCHANGE = CDN_FIRST - 2;
constexpr UINT CDN_SHAREVIOLATION = CDN_FIRST - 3;
constexpr UINT CDN_HELP = CDN_FIRST - 4;
constexpr UINT CDN_FILEOK = CDN_FIRST - 5;
constexpr UINT CDN_TYPECHANGE = CDN_FIRST - 6;

// Questions of the child to the dialog: wParam the buffer's size in characters, lParam the buffer. The answer
// is the text's length with its terminator (copied only when it fits), or a negative number when there is no
// answer.
constexpr UINT CDM_FIRST = WM_USER + 100;
constexpr UINT CDM_GETSPEC = CDM_FIRST + 0;     // the file name of the selection, as shown in the name edit
constexpr UINT CDM_GETFILEPATH = CDM_FIRST + 1; // the full path of the selection
constexpr UINT CDM_GETFOLDERPATH = CDM_FIRST + 2; // the folder the dialog shows

// Ids of the dialog's own controls; 1119 is the child template's placeholder for them.
enum : UINT {
    FILEDLG_TYPE_LABEL = 1089,  // "Files of type:"
    FILEDLG_NAME_LABEL = 1090,  // "File name:"
    FILEDLG_FOLDER = 1091,      // the current folder's path
    FILEDLG_FILES = 1120,       // the folder's files that match the filter
    FILEDLG_TYPES = 1136,       // the filters
    FILEDLG_NAME = 1152,        // the file name
    FILEDLG_PLACEHOLDER = 1119, // in a child template: where the dialog's controls go
    FILEDLG_UP = 0xA001,        // Up: the folder above
};

// Answers of CommDlgExtendedError.
constexpr DWORD CDERR_STRUCTSIZE = 0x0001;
constexpr DWORD CDERR_INITIALIZATION = 0x0002;
constexpr DWORD CDERR_FINDRESFAILURE = 0x0006;
constexpr DWORD FNERR_BUFFERTOOSMALL = 0x3003;

typedef DLGPROC LPOFNHOOKPROC;

// What an open or save dialog is run with, and what it answers.
struct OPENFILENAMEW {
    DWORD lStructSize;           // sizeof(OPENFILENAMEW); any other size is refused
    HWND hwndOwner;              // disabled while the dialog runs
    HINSTANCE hInstance;         // the module of lpTemplateName
    LPCWSTR lpstrFilter;         // pairs of texts, each ended by '\0', the whole by a second '\0': shown, patterns
    LPWSTR lpstrCustomFilter;    // kept as given
    DWORD nMaxCustFilter;
    DWORD nFilterIndex;          // the filter shown first and chosen last, from 1 (0 counts as 1)
    LPWSTR lpstrFile;            // the initial name or path; the chosen path
    DWORD nMaxFile;              // lpstrFile's size in characters
    LPWSTR lpstrFileTitle;       // the chosen file's name, when not null
    DWORD nMaxFileTitle;
    LPCWSTR lpstrInitialDir;     // the first folder when lpstrFile names none; else the current folder
    LPCWSTR lpstrTitle;          // the dialog's title; null for "Open" or "Save As"
    DWORD Flags;                 // OFN_*
    WORD nFileOffset;            // where the name begins in lpstrFile
    WORD nFileExtension;         // where the extension begins (after the '.'); the terminator's place for none
    LPCWSTR lpstrDefExt;         // added to a name without an extension
    LPARAM lCustData;
    LPOFNHOOKPROC lpfnHook;      // the child dialog's procedure (OFN_ENABLEHOOK)
    LPCWSTR lpTemplateName;      // the child template (OFN_ENABLETEMPLATE): MAKEINTRESOURCEW(id) or a name
};

// What a CDN_* notification carries.
struct OFNOTIFYW {
    NMHDR hdr;            // from the dialog, id 0
    OPENFILENAMEW* lpOFN; // the record the dialog runs with
    LPWSTR pszFile;       // null
};

// Runs an open or save dialog; TRUE when a file was chosen (lpstrFile holds its path), FALSE when it was
// cancelled or could not run (CommDlgExtendedError then says why; 0 for a cancel).
BOOL GetOpenFileNameW(OPENFILENAMEW* ofn);
BOOL GetSaveFileNameW(OPENFILENAMEW* ofn);
// Why the last open or save dialog of the thread gave FALSE: CDERR_*, FNERR_*, 0 for a cancel.
DWORD CommDlgExtendedError();

// For the script lines: TRUE when `dialog` is an open or save dialog's window.
BOOL FileDialogIsOpen(HWND dialog);
// Posts the selection of `path` (a full path) to the dialog, as a user's selection: the folder changes first
// when it is another, then the name is selected; FALSE when `dialog` is no open or save dialog.
BOOL FileDialogPostSelect(HWND dialog, const std::wstring& path);
