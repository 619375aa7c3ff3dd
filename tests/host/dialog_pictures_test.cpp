// Every dialog and sheet the plug-in opens, read back from its picture as a
// user reads it: one host session opens each in turn, types numbers into its
// edits and snaps it; OCR then reads the pictures, scaled up three times, and
// must find most of the longer words of the dialog's templates (labels,
// check boxes, radio buttons and buttons, as far as they are shown) and every
// number typed.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "host/kestrova_host_session.h"
#include "ocr_support.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog_template.h"
#include "platform/win32/wide_text.h"
#include "resources/dialog_templates.h"

namespace {

using kestrova_test::AddLongWords;
using kestrova_test::HostResult;

// One dialog: how the session reaches it, what it shows, how it is left.
struct DialogCase {
    const char* name;                     // the picture's name
    std::string open;                     // lines that open the dialog and make it the target
    std::vector<std::pair<int, std::string>> typed; // numbers typed into edits by id, before the snap
    std::vector<UINT> templates;          // the templates whose controls show
    std::vector<std::string> alsoShown;   // texts of the window that come from no template (a sheet's buttons)
    std::string leave;                    // lines that close it
};

const DialogTemplate* TemplateOf(UINT id)
{
    for (int i = 0; i < kestrovaDialogTemplateCount; ++i)
        if (kestrovaDialogTemplates[i].id == id) return &kestrovaDialogTemplates[i];
    return nullptr;
}

bool ShowsCaption(const DialogItemTemplate& item)
{
    if (item.text == nullptr || !(item.style & WS_VISIBLE)) return false;
    const std::wstring className = item.className;
    if (className == WC_STATIC) {
        const DWORD type = item.style & SS_TYPEMASK;
        return type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT || type == SS_LEFTNOWORDWRAP;
    }
    return className == WC_BUTTON && (item.style & BS_TYPEMASK) != BS_OWNERDRAW;
}

// The longer words a dialog shows: its templates' visible labels and button captions, and the further texts.
std::set<std::string> ExpectedWords(const DialogCase& c)
{
    std::set<std::string> words;
    for (UINT id : c.templates) {
        const DialogTemplate* dialog = TemplateOf(id);
        EXPECT_NE(dialog, nullptr) << "template " << id;
        if (dialog == nullptr) continue;
        for (int i = 0; i < dialog->itemCount; ++i)
            if (ShowsCaption(dialog->items[i])) AddLongWords(Utf8FromWide(dialog->items[i].text), &words);
    }
    for (const std::string& text : c.alsoShown) AddLongWords(text, &words);
    return words;
}

const std::string sheetButtons = "Generate Cancel";

// The session: a workspace, then each dialog in turn. Sheets that compute something are left with Cancel.
std::vector<DialogCase> Dialogs(const std::string& picture)
{
    const std::string file = "file \"" + picture + "\"\n";
    const std::string browser = "window \"Kestrova Browser\"\n";
    return {
        {"setup", "Options units mm\nKestrova\n" + browser + "click 33001\nwindow \" Project Setup \"\n",
         {{IDC_SETUP_LENGTH, "60"}, {IDC_SETUP_WIDTH, "45"}, {IDC_SETUP_DOTS, "2"}},
         {IDD_KES_SETUP},
         {sheetButtons},
         // A progress dialog runs the setup; Echo waits for it.
         "click Generate\nEcho generated\n"},
        {"open-file", browser + "click 33266\n", {}, {}, {"Look in", "File name", "Files of type", "Open Cancel"},
         file},
        {"relief", "window \" Create 3D Relief\"\n",
         {{IDC_RELIEF_RED, "77"}},
         {IDD_RELIEF_PARAMETERS, IDD_RELIEF_IMAGE_EDITS},
         {sheetButtons},
         "tab \"Parameter Edits\"\n"},
        {"relief-edits", "",
         {{IDC_RELIEF_HEIGHT, "2.5"}, {IDC_RELIEF_SIZE_X, "40"}},
         {IDD_RELIEF_PARAMETERS, IDD_RELIEF_PARAM_EDITS},
         {sheetButtons},
         "click Cancel\n"},
        {"raster-to-vector",
         browser + "tab \"Vectors Tree\"\nclick 33270\n" + file + "window \"  Vector Operation\"\n",
         {{IDC_RASVEC_THRESHOLD, "128"}},
         {IDD_RASVEC_PARAMETERS, IDD_RASVEC_IMAGE_EDITS},
         {sheetButtons},
         "click Cancel\n"},
        {"sweep", browser + "tab \"Projects Tree\"\nclick 33273\nwindow \" Sweeping Operation\"\n",
         {{IDC_SWEEP_SCALE, "1.5"}},
         {IDD_SWEPT_VOLUME},
         {sheetButtons},
         "click Cancel\n"},
        {"puff", browser + "click 33285\nwindow \" Puffing Operation\"\n",
         {{IDC_PUFF_HEIGHT, "3.25"}},
         {IDD_PUFF_PARAMETERS},
         {sheetButtons},
         "click Cancel\n"},
        {"options", browser + "click 33010\nwindow \"Kestrova Options\"\ncheck 6063\n",
         {{IDC_OPTIONS_LIMITING_LENGTH, "12"}},
         {IDD_KESTROVA_OPTIONS},
         {},
         ""},
        {"colour-picker", "click 6045\nwindow \"Select Colour\"\n",
         {{IDC_SEL_RED, "200"}},
         {IDD_SEL_COLOR},
         {},
         "click Cancel\nwindow \"Kestrova Options\"\nclick Cancel\n"},
        {"about", "Menu \"About ...\"\n", {}, {IDD_ABOUTBOX}, {"Version"}, "click 1326\n"},
    };
}

class DialogPictures : public kestrova_test::KestrovaHostSession {};

} // namespace

TEST_F(DialogPictures, OcrReadsEveryDialogsWordsAndTypedNumbers)
{
    std::filesystem::copy_file(KESTROVA_TEST_DATA "/../../samples/emblem.jpg", folder / "emblem.jpg");
    const std::vector<DialogCase> dialogs = Dialogs((folder / "emblem.jpg").string());
    std::string script;
    for (const DialogCase& c : dialogs) {
        script += c.open;
        for (const auto& [id, number] : c.typed) script += "set " + std::to_string(id) + " " + number + "\n";
        script += "snap . " + (folder / (std::string(c.name) + ".png")).string() + "\n" + c.leave;
    }
    script += "Echo done\n";
    const HostResult run = Host(script);
    ASSERT_EQ(run.code, 0) << run.out << run.err;

    std::vector<std::filesystem::path> pictures;
    for (const DialogCase& c : dialogs) pictures.push_back(folder / (std::string(c.name) + ".png"));
    std::map<std::string, std::string> texts;
    std::string error;
    ASSERT_TRUE(kestrova_test::OcrRead(pictures, &texts, &error)) << error;

    for (const DialogCase& c : dialogs) {
        SCOPED_TRACE(c.name);
        const std::string text = texts[(folder / (std::string(c.name) + ".png")).string()];
        const std::set<std::string> read = kestrova_test::OcrTokens(text);
        const std::set<std::string> expected = ExpectedWords(c);
        const std::vector<std::string> missing = kestrova_test::MissingWords(expected, read);
        std::ostringstream why;
        why << "OCR read: " << text << "\nmissing:";
        for (const std::string& word : missing) why << " " << word;
        EXPECT_GE(4 * (expected.size() - missing.size()), 3 * expected.size()) << why.str();
        for (const auto& [id, number] : c.typed) EXPECT_EQ(read.count(number), 1u) << "typed " << number << "\n" << why.str();
    }
}
