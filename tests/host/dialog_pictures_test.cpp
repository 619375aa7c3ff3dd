// Every dialog and sheet the plug-in opens, read back from its picture as a
// user reads it: one host session opens each in turn, types numbers into its
// edits and snaps it; OCR then reads the pictures, scaled up three times, and
// must find every word of every label its templates show (static texts, check
// boxes, radio buttons, group boxes and buttons), in the label's order, and
// every number typed. A label cut short by its control loses its last letters
// or words, so reading them all is reading every label whole.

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

using kestrova_test::HostResult;

// One dialog: how the session reaches it, what it shows, how it is left.
struct DialogCase {
    const char* name;                               // the picture's name
    std::string open;                               // lines that open the dialog and make it the target
    std::vector<std::pair<int, std::string>> typed; // numbers typed into edits by id, before the snap
    std::vector<UINT> templates;                    // the templates whose controls show
    std::vector<std::string> alsoShown;             // texts of the window that come from no template
    std::string leave;                              // lines that close it
    std::vector<std::wstring> replaced = {};        // template texts the dialog replaces with its own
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

// The labels a dialog shows, each with its words folded as OCR tells them apart.
std::vector<std::pair<std::string, std::vector<std::string>>> ExpectedLabels(const DialogCase& c)
{
    std::vector<std::pair<std::string, std::vector<std::string>>> labels;
    auto add = [&labels](const std::string& text) {
        std::vector<std::string> words = kestrova_test::FoldedWords(text);
        if (!words.empty()) labels.emplace_back(text, std::move(words));
    };
    for (UINT id : c.templates) {
        const DialogTemplate* dialog = TemplateOf(id);
        EXPECT_NE(dialog, nullptr) << "template " << id;
        if (dialog == nullptr) continue;
        for (int i = 0; i < dialog->itemCount; ++i) {
            const DialogItemTemplate& item = dialog->items[i];
            if (ShowsCaption(item) &&
                std::find(c.replaced.begin(), c.replaced.end(), std::wstring(item.text)) == c.replaced.end())
                add(Utf8FromWide(item.text));
        }
    }
    for (const std::string& text : c.alsoShown) add(text);
    return labels;
}

const std::string sheetButtons = "Generate Cancel Help";

// The session: a workspace, then each dialog in turn. Sheets that compute something are left with Cancel. The
// numbers typed are ones OCR reads in the dialog font: its 1 and a lone point are too thin at 8 points for it.
std::vector<DialogCase> Dialogs(const std::string& picture)
{
    const std::string file = "file \"" + picture + "\"\n";
    const std::string browser = "window \"Kestrova Browser\"\n";
    return {
        {"setup",
         "Options units mm\nKestrova\n" + browser + "click 33001\nwindow \" Project Setup \"\n",
         {{IDC_SETUP_LENGTH, "60"}, {IDC_SETUP_WIDTH, "45"}},
         {IDD_KES_SETUP},
         {sheetButtons, "Parameters", "dots/mm"},
         // A progress dialog runs the setup; Echo waits for it.
         "click Generate\nEcho generated\n",
         {L"Dots/Unit"}},
        {"open-file",
         browser + "click 33266\n",
         {},
         {IDD_FILEOPEN_TEMPLATE},
         {"Look in:", "Up", "File name:", "Files of type:", "Open", "Cancel"},
         file},
        {"relief",
         "window \" Create 3D Relief\"\n",
         {{IDC_RELIEF_RED, "77"}},
         {IDD_RELIEF_PARAMETERS, IDD_RELIEF_IMAGE_EDITS},
         {sheetButtons, "Parameters", "Image Edits", "Parameter Edits"},
         "tab \"Parameter Edits\"\n"},
        {"relief-edits",
         "",
         {{IDC_RELIEF_HEIGHT, "3.25"}, {IDC_RELIEF_SIZE_X, "40"}},
         {IDD_RELIEF_PARAMETERS, IDD_RELIEF_PARAM_EDITS},
         {sheetButtons},
         "click Cancel\n"},
        {"raster-to-vector",
         browser + "tab \"Vectors Tree\"\nclick 33270\n" + file + "window \"  Vector Operation\"\n",
         {{IDC_RASVEC_THRESHOLD, "200"}},
         {IDD_RASVEC_PARAMETERS, IDD_RASVEC_IMAGE_EDITS},
         {sheetButtons, "Image Edits", "Vector Edits"},
         "tab \"Vector Edits\"\n"},
        {"raster-to-vector-edits",
         "",
         {},
         {IDD_RASVEC_PARAMETERS, IDD_RASVEC_VECTOR_EDITS},
         {sheetButtons},
         "click Cancel\n"},
        {"sweep",
         browser + "tab \"Projects Tree\"\nclick 33273\nwindow \" Sweeping Operation\"\n",
         {{IDC_SWEEP_SCALE, "25"}},
         {IDD_SWEPT_VOLUME},
         {sheetButtons},
         "click Cancel\n"},
        {"puff",
         browser + "click 33285\nwindow \" Puffing Operation\"\n",
         {{IDC_PUFF_HEIGHT, "3.25"}},
         {IDD_PUFF_PARAMETERS},
         {sheetButtons, "Parameters"},
         "click Cancel\n"},
        {"options",
         browser + "click 33010\nwindow \"Kestrova Options\"\ncheck 6063\n",
         {{IDC_OPTIONS_LIMITING_LENGTH, "40"}},
         {IDD_KESTROVA_OPTIONS},
         {},
         ""},
        {"colour-picker",
         "click 6045\nwindow \"Select Colour\"\n",
         {{IDC_SEL_RED, "200"}},
         {IDD_SEL_COLOR},
         {},
         "click Cancel\nwindow \"Kestrova Options\"\nclick Cancel\n"},
        {"welcome", "Menu \"Getting Started\"\nwindow 6006\n", {}, {IDD_EVALUATION}, {}, "close\n"},
        {"about", "Menu \"About ...\"\n", {}, {IDD_ABOUTBOX}, {"Product Version"}, "click 1326\n"},
    };
}

class DialogPictures : public kestrova_test::KestrovaHostSession {};

} // namespace

TEST_F(DialogPictures, OcrReadsEveryLabelWholeAndTheTypedNumbers)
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
        const std::string stream = kestrova_test::FoldedOcrStream(text);
        std::ostringstream cut;
        for (const auto& [label, words] : ExpectedLabels(c))
            if (!kestrova_test::ReadInOrder(stream, words)) cut << " \"" << label << "\"";
        EXPECT_TRUE(cut.str().empty()) << "labels not read whole:" << cut.str() << "\nOCR read: " << text;
        const std::set<std::string> read = kestrova_test::FoldedOcrTokens(text);
        for (const auto& [id, number] : c.typed)
            EXPECT_EQ(read.count(kestrova_test::OcrFold(number)), 1u) << "typed " << number << "\nOCR read: " << text;
    }
}
