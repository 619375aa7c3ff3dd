// The kernel's named files: what KRTWriteFile answers for a file written, a
// writer that fails, a name that cannot be opened and a write that fails, and
// that a failure leaves the old file as it was.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "child_cost.h"
#include "file_nodes.h"
#include "kernel/foundation/file_write.h"
#include "kernel/foundation/status.h"

namespace {

namespace fs = std::filesystem;

std::string TextOf(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(KernelFileWrite, TheStatusSaysWhatHappenedAndAFailureLeavesTheOldFile)
{
    std::string pattern = (fs::temp_directory_path() / "kestrova-kernel-files-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path folder = pattern;
    kestrova_test::BoundSocket socket((folder / "socket").string());
    ASSERT_TRUE(socket.IsOpen());
    struct Case {
        const char* what;
        std::wstring name;
        int writerStatus; // what the writer answers after printing "new"
        int status;
        bool called; // whether the writer ran
    };
    const Case cases[] = {
        {"written", (folder / "file").wstring(), KRT_OK, KRT_OK, true},
        {"the writer fails", (folder / "file").wstring(), KRT_ERR_NOMEM, KRT_ERR_NOMEM, true},
        {"a socket", (folder / "socket").wstring(), KRT_OK, KRT_ERR_OPEN, false},
        {"a missing folder", (folder / "missing" / "file").wstring(), KRT_OK, KRT_ERR_OPEN, false},
        {"no name", L"", KRT_OK, KRT_ERR_OPEN, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(folder / "file") << "old";
        bool called = false;
        const int status = KRTWriteFile(c.name.c_str(), KRT_ERR_OPEN, [&](std::FILE* file) {
            called = true;
            std::fputs("new", file);
            return c.writerStatus;
        });
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(called, c.called);
        EXPECT_EQ(TextOf(folder / "file"), c.status == KRT_OK ? "new" : "old");
        EXPECT_EQ(kestrova_test::NodeKind((folder / "socket").string()), 's');
    }
    EXPECT_EQ(KRTWriteFile(nullptr, KRT_ERR_NOFILE, [](std::FILE*) { return KRT_OK; }), KRT_ERR_NOFILE);
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) ++entries;
    EXPECT_EQ(entries, 2u) << "no temporary left";

    // Into a FIFO: what its reader gets; and once the reader has gone, a failed write, in a child that a SIGPIPE
    // getting through would end.
    {
        kestrova_test::FifoReader reader((folder / "fifo").string());
        ASSERT_TRUE(reader.IsOpen());
        EXPECT_EQ(KRTWriteFile(
                      (folder / "fifo").wstring().c_str(), KRT_ERR_OPEN,
                      [](std::FILE* file) { return std::fputs("through", file) >= 0 ? KRT_OK : KRT_ERR_WRITE_TEXT; }),
                  KRT_OK);
        EXPECT_EQ(reader.Bytes(), "through");
    }
    const kestrova_test::ChildCost cost = kestrova_test::RunInChild([&] {
        const int reading = open((folder / "fifo").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        return std::to_string(KRTWriteFile((folder / "fifo").wstring().c_str(), KRT_ERR_OPEN, [&](std::FILE* file) {
            std::fputs("first", file);
            std::fflush(file);
            close(reading);
            std::fputs("second", file);
            return KRT_OK;
        }));
    });
    ASSERT_TRUE(cost.exited) << cost.printed;
    EXPECT_EQ(cost.answer, std::to_string(KRT_ERR_WRITE_TEXT));
    fs::remove_all(folder);
}

} // namespace
