// The plug-in itself in the host: Kestrova.rhp registered with the
// registration tool in a registry of the test's own, loaded by kestrova-host
// at its start, driven through its browser and menu, its settings found in
// HKEY_CURRENT_USER after the host quit, the steps of its unload at the end
// seen in order, and its menu and tool tips taken from a language library
// beside it; the setup sheet's refusals, the export as one undo step, and a
// sweep made alike in two sessions of one registry.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/rhino/rhinoSdk.h"
#include "platform/win32/registry.h"
#include "host/kestrova_host_session.h"
#include "project/ReliefObject.h"
#include "registry_folder.h"

namespace {

constexpr const char* plugInId = "900B004D-582D-44B7-A17E-E9DC3504DCF0";

using kestrova_test::HostResult;
using kestrova_test::ReadAll;

class KestrovaInHost : public kestrova_test::KestrovaHostSession {
protected:
    // The plug-in's key below a hive: the host's key, its installation, the plug-in's id.
    static std::string PlugInKey()
    {
        HKEY host = nullptr;
        std::string installation = "4.0";
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, CRhinoPlugInManager::HostKey(), 0, KEY_READ, &host) == ERROR_SUCCESS) {
            char text[256] = {};
            DWORD size = sizeof text - 1;
            if (RegQueryValueExA(host, "MostRecent", nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size) ==
                ERROR_SUCCESS)
                installation.assign(text, size);
            RegCloseKey(host);
        }
        return std::string(CRhinoPlugInManager::HostKey()) + "\\" + installation + "\\Plug-ins\\" + plugInId;
    }
    // A DWORD setting of the plug-in in the user's registry, or -1 when it is missing.
    static long long UserSetting(const std::string& section, const char* name)
    {
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, (PlugInKey() + "\\" + section).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
            return -1;
        DWORD value = 0, size = sizeof value, type = 0;
        const bool read = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) ==
                              ERROR_SUCCESS &&
                          type == REG_DWORD;
        RegCloseKey(key);
        return read ? static_cast<long long>(value) : -1;
    }
    static bool SetUserSetting(const std::string& section, const char* name, DWORD value)
    {
        HKEY key = nullptr;
        if (RegCreateKeyExA(HKEY_CURRENT_USER, (PlugInKey() + "\\" + section).c_str(), 0, nullptr,
                            REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS)
            return false;
        const bool set =
            RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value) == ERROR_SUCCESS;
        RegCloseKey(key);
        return set;
    }
};

// Registered by the tool, the plug-in loads at the host's start with its browser, its menu and its command; the
// browser's Project Setup button makes a workspace listed in the Projects tree with the phantom box over it; at
// the host's end the settings are in the user's registry.
TEST_F(KestrovaInHost, LoadsWithBrowserMenuAndCommandAndWritesItsSettingsAtTheEnd)
{
    EXPECT_EQ(UserSetting("Settings", "GettingStartedKES"), -1) << "no settings before the first run";
    const HostResult run = Host("Kestrova\n"
                         "Menu \"Kestrova\"\n"
                         "window \"Kestrova Browser\"\n"
                         "click 33001\n"
                         "window \" Project Setup \"\n"
                         "set 6002 5\nset 6003 10\nset 6004 2\n"
                         "click Generate\n"
                         "List\n"
                         "window \"Kestrova Browser\"\n"
                         "hover 6001 \"Projects/ Project Setup \"\n");
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    EXPECT_EQ(run.out.find("plug-in "), std::string::npos) << "nothing refused or failed: " << run.out;
    EXPECT_NE(run.out.find("[x] Browser\n-\n[ ] Getting Started\n[ ] Help Topics\n-\n[ ] Website\n-\n[ ] Unload\n"
                           "[ ] About ...\n"),
              std::string::npos)
        << run.out;

    // The one object in the document is the phantom box, named by its class, over the 10 x 5 workspace at the
    // origin.
    const std::regex boxLine(
        R"((\d+) CPhantomBoundingBox \((\S+) (\S+) (\S+)\) \((\S+) (\S+) (\S+)\) layer "Default")");
    std::smatch box;
    ASSERT_TRUE(std::regex_search(run.out, box, boxLine)) << run.out;
    EXPECT_NE(run.out.find("1 objects"), std::string::npos) << run.out;
    EXPECT_LE(std::stod(box[2]), 0.0);
    EXPECT_LE(std::stod(box[3]), 0.0);
    EXPECT_GE(std::stod(box[5]), 10.0);
    EXPECT_GE(std::stod(box[6]), 5.0);

    // Written at the end, read back at the next start: the start-up value and one the setup kept.
    EXPECT_EQ(UserSetting("Settings", "GettingStartedKES"), 1);
    EXPECT_NE(ReadAll(registry.Hive("HKEY_CURRENT_USER")).find("GettingStartedKES"), std::string::npos);
}

// The welcome window opens at the start only when the stored start-up value is 0, and then without holding the
// host: the script goes on while it is open.
TEST_F(KestrovaInHost, TheWelcomeWindowOpensAtTheStartOnlyWhenAskedFor)
{
    HostResult run = Host("Kestrova\nwindow 6006\n");
    EXPECT_EQ(run.code, 1) << run.out;
    EXPECT_NE(run.err.find("window: no visible window 6006"), std::string::npos) << run.err;

    ASSERT_TRUE(SetUserSetting("Settings", "GettingStartedKES", 1));
    run = Host("window 6006\n");
    EXPECT_NE(run.err.find("window: no visible window 6006"), std::string::npos) << run.err;

    ASSERT_TRUE(SetUserSetting("Settings", "GettingStartedKES", 0));
    run = Host("window 6006\nKestrova\nclose\n");
    EXPECT_EQ(run.code, 0) << run.out << run.err;
}


// ---- The plug-in menu ----

// The listing of the plug-in's pop-up with Browser checked or not.
std::string MenuListing(bool browserShown)
{
    return std::string(browserShown ? "[x]" : "[ ]") +
           " Browser\n-\n[ ] Getting Started\n[ ] Help Topics\n-\n[ ] Website\n-\n[ ] Unload\n[ ] About ...\n";
}

// How often `text` stands in `out`.
int Count(const std::string& out, const std::string& text)
{
    int n = 0;
    for (std::size_t at = out.find(text); at != std::string::npos; at = out.find(text, at + 1)) ++n;
    return n;
}

bool KeyExists(const std::string& path)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

bool MakeKey(const std::string& path)
{
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr,
                        &key, nullptr) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

// Browser's check mark follows the browser as the item hides and shows it; Getting Started
// opens the welcome window; About closes on a click on its picture and on a press anywhere on it.
TEST_F(KestrovaInHost, MenuItemsFollowAndDriveTheBrowserAndOpenTheirWindows)
{
    const HostResult run = Host("Menu \"Kestrova\"\n"
                                "Menu \"Browser\"\n"
                                "Menu \"Kestrova\"\n"
                                "Menu \"Browser\"\n"
                                "window \"Kestrova Browser\"\n"
                                "Menu \"Kestrova\"\n"
                                "Menu \"Getting Started\"\n"
                                "window 6006\n"
                                "close\n"
                                "Menu \"About ...\"\n"
                                "click 1326\n"
                                "Menu \"About ...\"\n"
                                "mouse . down 300 40\n"
                                "Echo about closed\n");
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    const std::string shown = MenuListing(true), hidden = MenuListing(false);
    const std::size_t first = run.out.find(shown);
    const std::size_t second = run.out.find(hidden, first + shown.size());
    const std::size_t third = run.out.find(shown, second + hidden.size());
    EXPECT_NE(first, std::string::npos) << run.out;
    EXPECT_NE(second, std::string::npos) << run.out;
    EXPECT_NE(third, std::string::npos) << run.out;
    EXPECT_EQ(Count(run.out, "[x] Browser"), 2) << run.out;
    EXPECT_EQ(Count(run.out, "[ ] Browser"), 1) << run.out;
    EXPECT_NE(run.out.find("about closed"), std::string::npos);
}

// Unload answered Cancel changes nothing; answered OK it removes the plug-in's key with its two levels of
// sub-keys and nothing beside it, hides the browser and takes the menu out; the host's next start does not load
// the plug-in.
TEST_F(KestrovaInHost, UnloadRemovesTheRegistrationOnlyWhenConfirmed)
{
    const std::string key = PlugInKey();
    const std::string plugIns = key.substr(0, key.rfind('\\'));
    const std::string other = plugIns + "\\11111111-2222-3333-4444-555555555555";
    ASSERT_TRUE(MakeKey(key + "\\Settings\\Relief") && MakeKey(key + "\\Settings\\Sweep") && MakeKey(other));

    HostResult run = Host("Menu \"Unload\"\nanswer cancel\nMenu \"Kestrova\"\nwindow \"Kestrova Browser\"\n");
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    EXPECT_EQ(Count(run.out, "message: Are you sure you want to unload Kestrova?"), 1) << run.out;
    EXPECT_NE(run.out.find(MenuListing(true)), std::string::npos) << run.out;
    EXPECT_TRUE(KeyExists(key + "\\Settings\\Relief"));

    run = Host("Menu \"Unload\"\nanswer ok\nEcho unloaded\nMenu \"Kestrova\"\nwindow \"Kestrova Browser\"\n",
               "--keep-going");
    EXPECT_EQ(run.code, 1) << run.out << run.err;
    EXPECT_NE(run.out.find("unloaded"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("message: Error"), std::string::npos) << "the key was found and removed: " << run.out;
    EXPECT_NE(run.err.find("script:4: Menu: no menu item \"Kestrova\""), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("script:5: window: no visible window"), std::string::npos) << run.err;
    EXPECT_FALSE(KeyExists(key));
    EXPECT_TRUE(KeyExists(plugIns));
    EXPECT_TRUE(KeyExists(other));

    // Not registered any more: the next start loads nothing and has no Kestrova command.
    run = Host("Kestrova\n");
    EXPECT_EQ(run.code, 1) << run.out << run.err;
    EXPECT_EQ(run.out.find(MenuListing(true)), std::string::npos);
}

// ---- What a user makes with it ----

// The browser's Project Setup sheet on a workspace of 20 x 20 mm, with `dots` typed, then Generate.
std::string SetupWith(const std::string& dots)
{
    return "window \"Kestrova Browser\"\nclick 33001\nwindow \" Project Setup \"\n"
           "set 6002 20\nset 6003 20\nset 6004 " +
           dots + "\nclick Generate\n";
}

// The project's menu in the Projects tree, then one of its items.
std::string ProjectMenu(const std::string& item)
{
    return "window \"Kestrova Browser\"\ntab \"Projects Tree\"\n"
           "mouse 6001 rdown \"Projects/ Project Setup \"\nmouse 6001 rup \"Projects/ Project Setup \"\n"
           "menu \"" +
           item + "\"\n";
}

// A grid past the most nodes one grid may have, and one past the memory share (1 % of this machine here, which no
// 20 x 20 mm workspace at 600 cells a millimetre fits), are refused at the sheet, each naming what it passes, and
// the sheet stays open; so is a length of 0. What the sheet then takes, Generate makes: no message at all.
TEST_F(KestrovaInHost, TheSetupSheetRefusesWhatGenerateCouldNotMakeNamingTheLimit)
{
    ASSERT_TRUE(SetUserSetting("Settings", "MemorySharePercent", 1));
    const HostResult run = Host("Options units mm\nKestrova\n" + SetupWith("50000") + "Echo refused nodes\n" +
                                "set 6004 600\nclick Generate\nEcho refused memory\n"
                                "set 6004 2\nset 6002 0\nclick Generate\nEcho refused length\n"
                                "set 6002 20\nclick Generate\nList\n");
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    std::vector<std::string> said;
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("message: ", 0) == 0 || line.rfind("refused ", 0) == 0) said.push_back(line);
    // One message for each refusal, none after the last Generate.
    ASSERT_EQ(said.size(), 6u) << run.out;
    // The limit it names is the grid's own, written as the README writes it.
    std::string limit = std::to_string(RELIEF_MAX_GRID_NODES);
    for (std::size_t at = limit.size(); at > 3; at -= 3) limit.insert(at - 3, " ");
    EXPECT_EQ(said[0], "message: This grid would have more than " + limit +
                           " nodes, the most one grid may have. Choose fewer cells per unit or a smaller workspace.");
    EXPECT_EQ(said[1], "refused nodes");
    EXPECT_EQ(said[2].rfind("message: This needs ", 0), 0u) << said[2];
    EXPECT_NE(said[2].find("(1% of this machine's"), std::string::npos) << said[2];
    EXPECT_EQ(said[3], "refused memory");
    EXPECT_EQ(said[4].rfind("message: ", 0), 0u) << said[4];
    EXPECT_EQ(said[5], "refused length");
    // Made at last: the project's phantom box over it.
    EXPECT_NE(run.out.find("CPhantomBoundingBox (0 0 -20) (20 20 20)"), std::string::npos) << run.out;
}

// "Export to Rhino", plain and decimated, is one step of the host's undo: Undo right after it takes its meshes back
// and nothing else (the circle drawn before it stays), Redo brings them back; an Undo after the decimated export
// takes only its meshes; the Undo after that takes the plain export's, and the next one takes back the puff made
// after the circle, a step of its own: the circle stays, nothing asked.
TEST_F(KestrovaInHost, AnExportIsOneUndoStep)
{
    const std::string puff = "Circle 10 10 0 4\nwindow \"Kestrova Browser\"\nclick 33285\n"
                             "window \" Puffing Operation\"\nclick 33280\nset 1683 3\nclick 1680\npick last 1 curve\n"
                             "click Generate\n";
    const std::string decimated = "window \"Kestrova Browser\"\nclick 33010\nwindow \"Kestrova Options\"\n"
                                  "check 6063\nset 6057 10\nset 6058 0.1\nclick OK\n";
    const HostResult run = Host("Options units mm\nKestrova\n" + SetupWith("2") + puff + "List\n" +
                                ProjectMenu("Export to Rhino") + "List\nUndo\nList\nRedo\nList\n" + decimated +
                                ProjectMenu("Export to Rhino") + "List\nUndo\nList\nUndo\nList\nUndo\nList\n");
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    EXPECT_EQ(Count(run.out, "message: "), 0) << run.out;
    EXPECT_EQ(Count(run.out, "Undo was cancelled: nothing was done."), 0) << run.out;
    // Each listing: the object lines (by kind and serial number) and the count, the phantom box left out.
    std::vector<std::string> listings;
    std::string listing;
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);) {
        const std::regex object(R"((\d+) (\w+) .*)");
        std::smatch match;
        if (line.find("CPhantomBoundingBox") != std::string::npos) continue;
        if (std::regex_match(line, match, object) && match[2] != "objects") {
            listing += match[1].str() + " " + match[2].str() + ", ";
        } else if (line.find(" objects") != std::string::npos) {
            listings.push_back(listing);
            listing.clear();
        }
    }
    const std::string circle = "3 curve, ";
    const std::string plain = circle + "7 mesh, 8 mesh, ";
    EXPECT_EQ(listings, (std::vector<std::string>{circle, plain, circle, plain, plain + "9 mesh, 10 mesh, ", plain,
                                                  circle, circle}))
        << run.out;
}

// The same sweep script played by two host processes, one after the other, in one registry: the second session
// starts from the defaults the first one stored at its end (its section's plot scale among them), and its sweep is
// the first one's, STL byte for byte, 0.75 mm high as the sheet's Scale 1.5 and its half-way arc make it.
TEST_F(KestrovaInHost, TheSameSweepScriptInTwoSessionsOfOneRegistryMakesTheSameSweep)
{
    const std::string script = "Options units mm\nKestrova\nPolyline -5 8 0 25 12 0\nLine -5 4 0 25 8 0\n" +
                               SetupWith("4") +
                               "window \"Kestrova Browser\"\nclick 33273\nwindow \" Sweeping Operation\"\n"
                               "click 33275\nset 1008 1.5\nclick 1003\npick 1 2\nclick Generate\n" +
                               ProjectMenu("Export to Rhino") + "SelAll\nExport sweep.stl\n";
    std::vector<std::string> sweeps;
    for (int session = 0; session < 2; ++session) {
        const HostResult run = Host(script);
        ASSERT_EQ(run.code, 0) << run.out << run.err;
        sweeps.push_back(ReadAll(File("sweep.stl")));
        std::filesystem::remove(File("sweep.stl"));
    }
    EXPECT_NE(ReadAll(registry.Hive("HKEY_CURRENT_USER")).find("\"SweepcsScale\"=\"1.500000\""), std::string::npos)
        << "the first session's plot scale is what the second one starts from";
    ASSERT_FALSE(sweeps[0].empty());
    EXPECT_TRUE(sweeps[0] == sweeps[1]) << "the two sessions' sweeps differ";
    double top = 0;
    std::istringstream vertices(sweeps[1]);
    for (std::string word; vertices >> word;)
        if (word == "vertex") {
            double x = 0, y = 0, z = 0;
            vertices >> x >> y >> z;
            top = std::max(top, z);
        }
    EXPECT_NEAR(top, 0.75, 0.01);
}

// ---- The unload at the host's end ----

// One line of the trace plug-in: the event and what Kestrova showed the host at that moment.
struct TraceLine {
    std::string event, state;
};

std::vector<TraceLine> TraceLines(const std::string& out)
{
    std::vector<TraceLine> lines;
    const std::regex line(R"(^trace (.+): (menu .+)$)");
    std::istringstream in(out);
    std::string text;
    std::smatch match;
    while (std::getline(in, text))
        if (std::regex_match(text, match, line)) lines.push_back({match[1], match[2]});
    return lines;
}

// At the host's end the unload runs once, in its order: the menu goes, then the settings are written (each value
// once, one after the other), then the browser hides, then the watcher is disabled and then unregistered, and
// only then does the command answer failure. A plug-in registered beside Kestrova.rhp prints what the host sees
// at each registry write and each watcher call, and once more after Kestrova's unload.
TEST_F(KestrovaInHost, TheUnloadAtTheEndRunsItsStepsInOrderOnce)
{
    const std::string traceKey =
        PlugInKey().substr(0, PlugInKey().rfind('\\')) + "\\0C3E5A71-2B4D-4E6F-8A1C-5730D2E4F6A8";
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, traceKey.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const std::string file = KESTROVA_UNLOAD_TRACE_PLUGIN;
    ASSERT_EQ(RegSetValueExA(key, "FileName", 0, REG_SZ, reinterpret_cast<const BYTE*>(file.c_str()),
                             static_cast<DWORD>(file.size())),
              ERROR_SUCCESS);
    RegCloseKey(key);

    const HostResult run = Host("UnloadTrace\n");
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    const std::vector<TraceLine> trace = TraceLines(run.out);
    ASSERT_GE(trace.size(), 2u) << run.out;
    EXPECT_EQ(trace.front().event, "armed") << run.out;
    EXPECT_EQ(trace.front().state, "menu 1 bar shown watcher on registered command 0") << "loaded: " << run.out;

    // The settings' writes: one run of lines, each value once, all below the plug-in's key in the user's registry.
    const std::string settings = "write HKCU\\" + PlugInKey() + "\\";
    std::vector<std::string> steps;
    std::vector<std::string> written;
    std::string firstWrite, lastWrite;
    for (std::size_t i = 1; i < trace.size(); ++i) {
        const TraceLine& line = trace[i];
        if (line.event.rfind(settings, 0) == 0) {
            written.push_back(line.event);
            if (steps.empty() || steps.back() != "settings written") {
                steps.push_back("settings written");
                firstWrite = line.state;
            }
            lastWrite = line.state;
        } else {
            steps.push_back(line.event);
        }
    }
    EXPECT_EQ(steps, (std::vector<std::string>{"settings written", "watcher disabled", "watcher unregistered", "end"}))
        << run.out;
    std::vector<std::string> distinct = written;
    std::sort(distinct.begin(), distinct.end());
    EXPECT_EQ(std::unique(distinct.begin(), distinct.end()), distinct.end()) << "a value written twice: " << run.out;
    EXPECT_NE(std::find(written.begin(), written.end(), settings + "Settings\\GettingStartedKES"), written.end())
        << run.out;

    // What each step left for the next to see.
    const std::pair<std::string, std::string> expected[] = {
        {"settings written", "menu 0 bar shown watcher on registered command 0"},
        {"watcher disabled", "menu 0 bar hidden watcher off registered command 0"},
        {"watcher unregistered", "menu 0 bar hidden watcher off unregistered command 0"},
        {"end", "menu 0 bar hidden watcher off unregistered command 3"},
    };
    EXPECT_EQ(firstWrite, expected[0].second) << "at the first write: " << run.out;
    EXPECT_EQ(lastWrite, expected[0].second) << "at the last write: " << run.out;
    for (std::size_t i = 1; i < trace.size(); ++i) {
        for (const auto& [event, state] : expected) {
            if (trace[i].event != event) continue;
            EXPECT_EQ(trace[i].state, state) << event << ": " << run.out;
        }
    }
}

// ---- The language library ----

// With LANG=de_DE and the German library beside the plug-in, the plug-in's own menu in the host's menu bar and the
// browser's tool tips are the library's, and ours for a tip it has none of; under another language, or with no
// library, ours; and nothing is shown in any case.
TEST_F(KestrovaInHost, TheGermanLibraryBesideThePlugInGivesItsMenuAndToolTips)
{
    // The plug-in in a folder of its own, registered from there by the tool beside it.
    const std::filesystem::path plugIn = folder / "plugin";
    std::filesystem::create_directory(plugIn);
    std::filesystem::create_symlink(KESTROVA_PLUGIN_FILE, plugIn / "Kestrova.rhp");
    std::filesystem::copy_file(KESTROVA_REGISTER_PROGRAM, plugIn / "KestrovaRegister");
    const HostResult registered = Shell("\"" + (plugIn / "KestrovaRegister").string() + "\" /i");
    ASSERT_EQ(registered.code, 0) << registered.err;
    ASSERT_NE((registered.out + registered.err).find((plugIn / "Kestrova.rhp").string()), std::string::npos)
        << registered.out << registered.err;

    const std::string german = "[ ] Arbeitsbereich einrichten\n-\n[ ] Ansicht >\n";
    // The tips of the browser's first tool bar buttons: Project Setup, Create Relief, Create Puff.
    const std::string germanTips =
        "tooltip:  Projekt einrichten\ntooltip:  3D-Relief erstellen\ntooltip:  Create Puffed Volume\n";
    const std::string ourTips =
        "tooltip:  Project Setup \ntooltip:  Create 3D Relief\ntooltip:  Create Puffed Volume\n";
    struct Case {
        const char* lang;
        bool library;
        bool inGerman;
    };
    const Case cases[] = {
        {"de_DE.UTF-8", true, true},
        {"fr_FR.UTF-8", true, false},
        {"de_DE", false, false},
    };
    for (const Case& c : cases) {
        const std::string what = std::string(c.lang) + (c.library ? " with the library" : " without it");
        std::filesystem::remove(plugIn / "KestrovaResourceDEU.dll");
        if (c.library)
            std::filesystem::copy_file(KESTROVA_TEST_DATA "/language/KestrovaResourceDEU.dll",
                                       plugIn / "KestrovaResourceDEU.dll");
        const HostResult run = Host("Menu \"Kestrova\"\nwindow \"Kestrova Browser\"\n"
                                    "hover 59392 12 12\nhover 59392 50 12\nhover 59392 84 12\n",
                                    "", std::string("LANG=") + c.lang);
        EXPECT_EQ(run.code, 0) << what << ": " << run.out << run.err;
        EXPECT_EQ(run.err, "") << what;
        EXPECT_EQ(run.out, (c.inGerman ? german : MenuListing(true)) + (c.inGerman ? germanTips : ourTips)) << what;
    }
}

} // namespace
