// Open and Import given what is no document or mesh file: a device that never
// ends, a FIFO with no writer, a folder, 300 MB of zeros, a file past the size
// limit. Each runs in a child process, which must refuse it with its reason
// quickly and in little memory, with the document and the folder unchanged.
// Saves through a symbolic link write the file the link names.

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cwchar>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "child_cost.h"
#include "platform/rhino/CRhinoScript.h"
#include "platform/rhino/RhinoStl.h"
#include "rhino_test_support.h"

namespace {

namespace fs = std::filesystem;
using rhino_test::FolderDocumentTest;

std::vector<unsigned char> readFileBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A file of `bytes` zeros that takes no room on the disk.
void sparse(const fs::path& path, off_t bytes)
{
    std::ofstream(path).close();
    ASSERT_EQ(truncate(path.c_str(), bytes), 0);
}

class HostileFiles : public FolderDocumentTest {
protected:
    HostileFiles() : FolderDocumentTest("kestrova-hostile") {}
    bool save(const fs::path& path)
    {
        testing::internal::CaptureStdout();
        const bool saved = RhinoApp().FileSave(wide(path).c_str(), CRhinoFileWriteOptions());
        testing::internal::GetCapturedStdout();
        return saved;
    }

};

TEST_F(HostileFiles, OpenAndImportRefuseEachWithItsReasonQuicklyAndChangeNothing)
{
    ASSERT_EQ(mkfifo((folder / "fifo").c_str(), 0600), 0);
    fs::create_directory(folder / "folder");
    sparse(folder / "zeros", off_t(300) << 20);
    sparse(folder / "huge", off_t(RHINO_DOCUMENT_MAX_BYTES + 1));
    doc().AddPointObject(ON_3dPoint(1, 2, 3));
    struct Case {
        const wchar_t* verb;
        fs::path file;
        const char* reason;
    };
    const Case cases[] = {
        {L"Open", "/dev/zero", "not a regular file"},
        {L"Open", folder / "fifo", "not a regular file"},
        {L"Open", folder / "folder", "not a regular file"},
        {L"Open", folder / "zeros", "not a document file"},
        {L"Open", folder / "huge", "larger than the 1024 MB a document file may have"},
        {L"Open", folder / "absent", "cannot be read: No such file or directory"},
        {L"Import", "/dev/zero", "not a regular file"},
        {L"Import", folder / "fifo", "not a regular file"},
        {L"Import", folder / "folder", "not a regular file"},
        {L"Import", folder / "zeros", "binary STL: 0 triangles need 84 bytes, the file has 314572800"},
        {L"Import", folder / "huge", "larger than the 1024 MB an STL file may have"},
    };
    const auto before = kestrova_test::FolderSnapshot(folder);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.verb, c.verb + wcslen(c.verb)) + " " + c.file.string());
        const kestrova_test::ChildCost cost = kestrova_test::RunInChild([&] {
            ScriptLineQueue queue;
            queue.Add(std::wstring(c.verb) + L" " + wide(c.file));
            const int code = RhinoRunScriptLines(queue, false);
            std::string failure;
            for (const std::wstring& text : queue.failures) failure += rhino_test::narrow(text.c_str());
            return std::to_string(code) + " objects " + std::to_string(doc().Objects().size()) + " named \"" +
                   rhino_test::narrow(doc().PathName().c_str()) + "\": " + failure;
        });
        ASSERT_TRUE(cost.finished) << "still running after the guard: it hangs";
        ASSERT_TRUE(cost.exited) << cost.printed;
        EXPECT_EQ(cost.answer.rfind("1 objects 1 named \"\": ", 0), 0u) << cost.answer;
        // Open says why on its output, Import in its failure.
        EXPECT_NE((cost.answer + cost.printed).find(c.reason), std::string::npos) << cost.answer << cost.printed;
        EXPECT_LT(cost.cpuSeconds, 1.0);
        EXPECT_LT(cost.peakGrowthKb, 100 * 1024);
    }
    EXPECT_EQ(kestrova_test::FolderSnapshot(folder), before);
}

TEST_F(HostileFiles, SavingThroughALinkWritesTheFileItNamesAndKeepsTheLink)
{
    fs::create_directory(folder / "real");
    const fs::path target = folder / "real" / "model.kdoc";
    addLine(0);
    ASSERT_TRUE(save(target));
    fs::create_symlink("real/model.kdoc", folder / "model.kdoc");
    addLine(5);
    ASSERT_TRUE(save(folder / "model.kdoc"));
    EXPECT_TRUE(fs::is_symlink(folder / "model.kdoc"));
    EXPECT_EQ(fs::read_symlink(folder / "model.kdoc"), "real/model.kdoc");
    // The file the link names holds both lines, read back through either name.
    RhinoApp().FileNew();
    testing::internal::CaptureStdout();
    ASSERT_TRUE(RhinoApp().FileOpen(wide(target).c_str()));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(doc().Objects().size(), 2u);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder / "real")) names.push_back(entry.path().filename());
    EXPECT_EQ(names, std::vector<std::string>{"model.kdoc"});
}

TEST_F(HostileFiles, ASaveThroughALinkThatFailsKeepsTheEarlierFileAndTheLink)
{
    fs::create_directory(folder / "real");
    const fs::path target = folder / "real" / "model.kdoc";
    addLine(0);
    ASSERT_TRUE(save(target));
    const std::vector<unsigned char> earlier = readFileBytes(target);
    fs::create_symlink(target, folder / "model.kdoc");
    for (int i = 1; i < 200; ++i) addLine(i); // far larger than the limit below
    // The file system fills up while the new file is written (a file size limit, in a child).
    const kestrova_test::ChildCost cost = kestrova_test::RunInChild([&] {
        signal(SIGXFSZ, SIG_IGN);
        const rlimit bound{earlier.size() + 16, earlier.size() + 16};
        setrlimit(RLIMIT_FSIZE, &bound);
        return std::string(
            RhinoApp().FileSave(wide(folder / "model.kdoc").c_str(), CRhinoFileWriteOptions()) ? "saved" : "refused");
    });
    ASSERT_TRUE(cost.exited) << cost.printed;
    EXPECT_EQ(cost.answer, "refused");
    EXPECT_NE(cost.printed.find("Save failed"), std::string::npos) << cost.printed;
    EXPECT_EQ(readFileBytes(target), earlier);
    EXPECT_TRUE(fs::is_symlink(folder / "model.kdoc"));
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder / "real")) names.push_back(entry.path().filename());
    EXPECT_EQ(names, std::vector<std::string>{"model.kdoc"});
}

} // namespace
