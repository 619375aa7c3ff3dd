// The Unload item's removal of the host's registration: exactly the plug-in's
// key goes, with everything below it; a "MostRecent" that names no
// installation, or an unreadable registry, deletes nothing and says so.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win32/message_box.h"
#include "platform/win32/registry.h"
#include "plugin/KestrovaPlugIn.h"
#include "registry_folder.h"

using kestrova_test::RegistryFolder;

namespace {

const char kHost[] = "Software\\McNeel\\Rhinoceros\\4.0";
const char kPlugIns[] = "Software\\McNeel\\Rhinoceros\\4.0\\4.0\\Plug-ins";
const char kPlugInKey[] = "Software\\McNeel\\Rhinoceros\\4.0\\4.0\\Plug-ins\\900B004D-582D-44B7-A17E-E9DC3504DCF0";

void SetValue(const std::string& path, const char* name, DWORD type, const std::string& data)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    if (name != nullptr) {
        ASSERT_EQ(RegSetValueExA(key, name, 0, type, reinterpret_cast<const BYTE*>(data.data()),
                                 static_cast<DWORD>(data.size())),
                  ERROR_SUCCESS);
    }
    RegCloseKey(key);
}

bool Exists(const std::string& path)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

// The texts of the message boxes shown while the object lives; each is answered OK.
class Messages {
public:
    Messages() { m_previous = SetMessageBoxObserver(&Messages::Take, this); }
    ~Messages() { SetMessageBoxObserver(m_previous, nullptr); }
    std::vector<std::wstring> texts;
    std::vector<DWORD> styles;

private:
    static int Take(const MSGBOXPARAMSW* params, void* self)
    {
        auto* messages = static_cast<Messages*>(self);
        messages->texts.emplace_back(params->lpszText ? params->lpszText : L"");
        messages->styles.push_back(params->dwStyle);
        return IDOK;
    }
    MessageBoxObserverFn m_previous = nullptr;
};

const std::wstring kReadError = L"Error reading from HKEY_LOCAL_MACHINE registry!";
const std::wstring kEntryError = L"Error opening Kestrova registry entry!";

class Unregistration : public ::testing::Test {
protected:
    // The host as installed, with the plug-in registered, sub-keys two levels deep below its key, another
    // plug-in beside it and a key whose name begins with the plug-in's id.
    void Install()
    {
        SetValue(kHost, "MostRecent", REG_SZ, "4.0");
        SetValue(kPlugInKey, "FileName", REG_SZ, "/opt/kestrova/Kestrova.rhp");
        SetValue(std::string(kPlugInKey) + "\\Settings", "Units", REG_DWORD, std::string("\x08\0\0\0", 4));
        SetValue(std::string(kPlugInKey) + "\\Settings\\Relief", "Height", REG_SZ, "2.5");
        SetValue(std::string(kPlugInKey) + "\\Settings\\Sweep", nullptr, 0, "");
        SetValue(std::string(kPlugInKey) + "\\Commands", nullptr, 0, "");
        SetValue(std::string(kPlugIns) + "\\11111111-2222-3333-4444-555555555555", "FileName", REG_SZ, "/x.rhp");
        SetValue(std::string(kPlugInKey) + "-old", "FileName", REG_SZ, "/old.rhp");
    }
    CKestrovaPlugIn& plugIn() { return CKestrovaPlugIn::GetInstance(); }
    RegistryFolder registry;
};

} // namespace

TEST_F(Unregistration, ThePlugInKeyGoesWithItsSubKeysAndNothingElse)
{
    Install();
    Messages messages;
    EXPECT_EQ(plugIn().RemoveRegistration(), 0);
    EXPECT_TRUE(messages.texts.empty());
    EXPECT_FALSE(Exists(kPlugInKey));
    EXPECT_TRUE(Exists(kPlugIns));
    EXPECT_TRUE(Exists(std::string(kPlugIns) + "\\11111111-2222-3333-4444-555555555555"));
    EXPECT_TRUE(Exists(std::string(kPlugInKey) + "-old"));

    // Gone already: the key cannot be opened, which is said; the answer is still 0.
    EXPECT_EQ(plugIn().RemoveRegistration(), 0);
    ASSERT_EQ(messages.texts.size(), 1u);
    EXPECT_EQ(messages.texts[0], kEntryError);
    EXPECT_EQ(messages.styles[0] & MB_ICONMASK, static_cast<DWORD>(MB_ICONSTOP));
}

TEST_F(Unregistration, TheKeyIsFoundWhateverTheCaseOfItsId)
{
    SetValue(kHost, "MostRecent", REG_SZ, "4.0");
    const std::string lower = std::string(kPlugIns) + "\\900b004d-582d-44b7-a17e-e9dc3504dcf0";
    SetValue(lower + "\\Settings", "Units", REG_DWORD, std::string("\x02\0\0\0", 4));
    Messages messages;
    EXPECT_EQ(plugIn().RemoveRegistration(), 0);
    EXPECT_TRUE(messages.texts.empty());
    EXPECT_FALSE(Exists(lower));
}

TEST_F(Unregistration, AMostRecentThatNamesNoInstallationDeletesNothing)
{
    struct Case {
        const char* what;
        DWORD type;
        std::string data;
    };
    const Case cases[] = {
        {"empty", REG_SZ, ""},
        {"only a NUL", REG_SZ, std::string("\0", 1)},
        {"a path climbing out of the host key", REG_SZ, "4.0\\Plug-ins\\900B004D-582D-44B7-A17E-E9DC3504DCF0\\.."},
        {"a path", REG_SZ, "4.0\\Plug-ins"},
        {"a number", REG_DWORD, std::string("\x04\0\0\0", 4)},
        {"expandable text", REG_EXPAND_SZ, "4.0"},
        {"text with no room for its NUL", REG_SZ, std::string(1024, 'a')},
    };
    Install();
    for (const Case& c : cases) {
        SetValue(kHost, "MostRecent", c.type, c.data);
        Messages messages;
        EXPECT_EQ(plugIn().RemoveRegistration(), 1) << c.what;
        ASSERT_EQ(messages.texts.size(), 1u) << c.what;
        EXPECT_EQ(messages.texts[0], kReadError) << c.what;
        EXPECT_TRUE(Exists(std::string(kPlugInKey) + "\\Settings\\Relief")) << c.what;
        EXPECT_TRUE(Exists(kPlugIns)) << c.what;
    }
    // Text with its NUL is the installation's name.
    SetValue(kHost, "MostRecent", REG_SZ, std::string("4.0\0", 4));
    Messages messages;
    EXPECT_EQ(plugIn().RemoveRegistration(), 0);
    EXPECT_TRUE(messages.texts.empty());
    EXPECT_FALSE(Exists(kPlugInKey));
}

TEST_F(Unregistration, AnUnreadableRegistryIsTriedFiveTimesThenSaid)
{
    // No host key at all: every attempt to open it fails.
    Messages messages;
    EXPECT_EQ(plugIn().RemoveRegistration(), 1);
    ASSERT_EQ(messages.texts.size(), 1u);
    EXPECT_EQ(messages.texts[0], kReadError);
    EXPECT_EQ(messages.styles[0] & MB_ICONMASK, static_cast<DWORD>(MB_ICONSTOP));
    EXPECT_FALSE(Exists(kHost)); // reading made nothing
}

TEST_F(Unregistration, DeleteRegistryTreeTakesAValueOrATreeBelowTheParentItIsGiven)
{
    Install();
    HKEY plugIns = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kPlugIns, 0, KEY_READ, &plugIns), ERROR_SUCCESS);
    Messages messages;
    const std::wstring id = L"900B004D-582D-44B7-A17E-E9DC3504DCF0";
    // A value: only it goes.
    EXPECT_TRUE(plugIn().DeleteRegistryTree(id.c_str(), L"FileName", plugIns));
    EXPECT_TRUE(Exists(std::string(kPlugInKey) + "\\Settings\\Relief"));
    EXPECT_FALSE(plugIn().DeleteRegistryTree(id.c_str(), L"FileName", plugIns)); // gone
    EXPECT_EQ(messages.texts, std::vector<std::wstring>{kEntryError});
    // An empty path would be the parent itself: refused, nothing goes.
    EXPECT_FALSE(plugIn().DeleteRegistryTree(L"", nullptr, plugIns));
    EXPECT_TRUE(Exists(kPlugInKey));
    // The tree, deepest first (a key with sub-keys cannot be deleted); the parent stays open and usable.
    EXPECT_TRUE(plugIn().DeleteRegistryTree(id.c_str(), nullptr, plugIns));
    EXPECT_FALSE(Exists(kPlugInKey));
    DWORD subKeys = 0;
    EXPECT_EQ(RegQueryInfoKeyA(plugIns, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, nullptr, nullptr,
                               nullptr, nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(subKeys, 2u);
    RegCloseKey(plugIns);
}
