// The plug-in menu's commands that run without the host program: Unload
// takes the current operations out of the operations manager's list before it
// frees them (or, answered Cancel, changes nothing), and Help Topics opens the
// help file only when it exists.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kernel/foundation/ring.h"
#include "kernel/foundation/status.h"
#include "platform/rhino/rhino_test_support.h"
#include "platform/win32/message_box.h"
#include "platform/win32/registry.h"
#include "plugin/KestrovaCmdHandler.h"
#include "plugin/KestrovaPlugIn.h"
#include "project/ROpman.h"
#include "project/Rop.h"
#include "registry_folder.h"
#include "resources/menus.h"

namespace {

// Message boxes answered with `answer`, their texts noted.
class Answers {
public:
    explicit Answers(int answer) : m_answer(answer) { m_previous = SetMessageBoxObserver(&Answers::Take, this); }
    ~Answers() { SetMessageBoxObserver(m_previous, nullptr); }
    std::vector<std::wstring> texts;

private:
    static int Take(const MSGBOXPARAMSW* params, void* self)
    {
        auto* answers = static_cast<Answers*>(self);
        answers->texts.emplace_back(params->lpszText ? params->lpszText : L"");
        return answers->m_answer;
    }
    int m_answer;
    MessageBoxObserverFn m_previous = nullptr;
};

class UnloadItem : public rhino_test::DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        handler = CKestrovaCmdHandler::GetInstance();
        ASSERT_NE(handler, nullptr);
        // Registered, so that removing the registration shows nothing but the question.
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\McNeel\\Rhinoceros\\4.0", 0, nullptr, 0, KEY_WRITE,
                                  nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueExA(key, "MostRecent", 0, REG_SZ, reinterpret_cast<const BYTE*>("4.0"), 3),
                  ERROR_SUCCESS);
        RegCloseKey(key);
        ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, plugInKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        RegCloseKey(key);
        for (int i = 0; i < 4; ++i) {
            RopWorkspaceParams block{};
            block.length = 10;
            block.width = 5;
            block.resolution = 2;
            Rop* rop = nullptr;
            ASSERT_EQ(Rop::Create(ROP_WORKSPACE, L"Project", &block, nullptr, nullptr, nullptr, nullptr, &rop), KRT_OK);
            ASSERT_EQ(handler->opman->AddOperation(rop), KRT_OK);
            ops.push_back(rop);
        }
        // Two current operations, the second and the last.
        ASSERT_EQ(handler->SetCurrentOperation(ops[1]), KRT_OK);
        ASSERT_EQ(LSTAppend(handler->currentOps, &ops[3]), KRT_OK);
    }
    void TearDown() override
    {
        CKestrovaCmdHandler::ReleaseInstance();
        DocumentTest::TearDown();
    }
    // The operations in the manager's list, in order.
    std::vector<Rop*> Listed() const
    {
        std::vector<Rop*> listed;
        LSTForEachNode(handler->opman->operations->head, [&](RNode* node) { listed.push_back(RopFromNode(node)); });
        return listed;
    }
    bool KeyExists() const
    {
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, plugInKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
        RegCloseKey(key);
        return true;
    }

    static constexpr const char* plugInKey =
        "Software\\McNeel\\Rhinoceros\\4.0\\4.0\\Plug-ins\\900B004D-582D-44B7-A17E-E9DC3504DCF0";
    kestrova_test::RegistryFolder registry;
    CKestrovaCmdHandler* handler = nullptr;
    std::vector<Rop*> ops;
};

} // namespace

TEST_F(UnloadItem, CancelChangesNothing)
{
    Answers answers(IDCANCEL);
    EXPECT_TRUE(CKestrovaPlugIn::GetInstance().OnPlugInMenuCommand(ID_KESTROVA_UNLOAD));
    EXPECT_EQ(answers.texts, std::vector<std::wstring>{L"Are you sure you want to unload Kestrova?"});
    EXPECT_EQ(Listed(), ops);
    EXPECT_EQ(LSTCount(handler->currentOps), 2);
    EXPECT_TRUE(KeyExists());
}

TEST_F(UnloadItem, OkTakesTheCurrentOperationsOutOfTheListBeforeFreeingThem)
{
    Answers answers(IDOK);
    EXPECT_TRUE(CKestrovaPlugIn::GetInstance().OnPlugInMenuCommand(ID_KESTROVA_UNLOAD));
    EXPECT_EQ(answers.texts, std::vector<std::wstring>{L"Are you sure you want to unload Kestrova?"});
    EXPECT_FALSE(KeyExists());
    // The two current ones are gone from the list (freed: a list still naming them would be read after free by
    // the next walk, which the sanitizer reports); the others stay.
    EXPECT_EQ(Listed(), (std::vector<Rop*>{ops[0], ops[2]}));
    EXPECT_EQ(LSTCount(handler->currentOps), 0);
    EXPECT_EQ(handler->GetCurrentOperation(), nullptr);
    for (Rop* rop : Listed()) EXPECT_EQ(rop->type, ROP_WORKSPACE);
}

TEST(HelpTopicsItem, OpensTheHelpFileOnlyWhenItExists)
{
    namespace fs = std::filesystem;
    const char* desktop = std::getenv("XDG_CURRENT_DESKTOP");
    const std::string previousDesktop = desktop != nullptr ? desktop : "";
    unsetenv("XDG_CURRENT_DESKTOP");
    char pattern[] = "/tmp/kestrova_help_item_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path previous = fs::current_path();
    fs::current_path(pattern);
    // Outside the host the plug-in has no folder: the help file is Help/Kestrova.chm of the current folder.
    testing::internal::CaptureStdout();
    EXPECT_TRUE(CKestrovaPlugIn::GetInstance().OnPlugInMenuCommand(ID_KESTROVA_HELP_TOPICS));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    fs::create_directories("Help");
    std::ofstream("Help/Kestrova.chm") << "help";
    testing::internal::CaptureStdout();
    EXPECT_TRUE(CKestrovaPlugIn::GetInstance().OnPlugInMenuCommand(ID_KESTROVA_HELP_TOPICS));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "help: Help/Kestrova.chm topic\n");
    // An id of no item: nothing, and still true.
    EXPECT_TRUE(CKestrovaPlugIn::GetInstance().OnPlugInMenuCommand(12345));
    fs::current_path(previous);
    fs::remove_all(pattern);
    if (!previousDesktop.empty()) setenv("XDG_CURRENT_DESKTOP", previousDesktop.c_str(), 1);
}
