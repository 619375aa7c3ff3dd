// Reading named files that may be no files, and replacing files whole,
// through symbolic links too.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "child_cost.h"
#include "platform/win32/file_access.h"

namespace {

namespace fs = std::filesystem;

std::string Contents(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Write(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

mode_t Permissions(const fs::path& path)
{
    struct stat status;
    return stat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

class FileAccess : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "kestrova-files-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
    }
    void TearDown() override
    {
        // A test may have left a folder without write permission.
        std::error_code ignored;
        fs::permissions(folder, fs::perms::owner_all, ignored);
        for (const auto& entry : fs::recursive_directory_iterator(folder, ignored))
            if (entry.is_directory(ignored)) fs::permissions(entry.path(), fs::perms::owner_all, ignored);
        fs::remove_all(folder, ignored);
    }
    // The names in a folder, sorted.
    static std::vector<std::string> Names(const fs::path& in)
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(in)) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    fs::path folder;
};

TEST_F(FileAccess, OnlyARegularFileIsOpenedAndNothingWaitsForAWriter)
{
    Write(folder / "plain", "0123456789");
    ASSERT_EQ(mkfifo((folder / "fifo").c_str(), 0600), 0);
    fs::create_directory(folder / "folder");
    fs::create_symlink("plain", folder / "link");
    struct Case {
        std::string path;
        const char* outcome; // "open <size>", or "refused: <reason>"
    };
    const Case cases[] = {
        {(folder / "plain").string(), "open 10"},
        {(folder / "link").string(), "open 10"},
        {(folder / "fifo").string(), "refused: not a regular file"},
        {(folder / "folder").string(), "refused: not a regular file"},
        {"/dev/zero", "refused: not a regular file"},
        {(folder / "missing").string(), "refused: No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // In a child: an open that waited on the FIFO would hang the test instead of failing it.
        const kestrova_test::ChildCost cost = kestrova_test::RunInChild([&] {
            ReadOnlyFile file;
            if (!file.Open(c.path)) return "refused: " + file.Reason();
            return "open " + std::to_string(file.Size());
        });
        ASSERT_TRUE(cost.finished) << "the open waited";
        EXPECT_EQ(cost.answer, c.outcome);
    }
    // The FIFO is left as it was.
    struct stat status;
    ASSERT_EQ(lstat((folder / "fifo").c_str(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
}

TEST_F(FileAccess, ReadsStayWithinTheSizeTheFileHadWhenOpened)
{
    Write(folder / "file", "0123456789");
    ReadOnlyFile file;
    ASSERT_TRUE(file.Open((folder / "file").string()));
    char bytes[16] = {};
    ASSERT_TRUE(file.ReadAt(6, bytes, 4));
    EXPECT_EQ(std::string(bytes, 4), "6789");
    // Past the size it was opened with, even when the file grew since.
    std::ofstream(folder / "file", std::ios::app) << "more";
    EXPECT_FALSE(file.ReadAt(8, bytes, 4));
    EXPECT_EQ(file.Error(), EINVAL);
    // A file cut while it is read says so.
    ASSERT_EQ(truncate((folder / "file").c_str(), 5), 0);
    EXPECT_FALSE(file.ReadAt(0, bytes, 10));
    EXPECT_EQ(file.Reason(), "the file became shorter while it was read");
    const int fd = file.Release();
    EXPECT_GE(fd, 0);
    EXPECT_EQ(file.Descriptor(), -1);
    close(fd);
}

// How a name reaches the file that is replaced.
enum class Route { direct, relativeLink, chainOfLinks, danglingLink };

TEST_F(FileAccess, AReplacementWritesTheFileALinkNamesAndKeepsTheLink)
{
    fs::create_directory(folder / "real");
    fs::create_directory(folder / "names");
    struct Case {
        const char* what;
        Route route;
    };
    const Case cases[] = {
        {"the file itself", Route::direct},
        {"a relative link in another folder", Route::relativeLink},
        {"an absolute link to a relative link", Route::chainOfLinks},
        {"a link to a file not there yet", Route::danglingLink},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path target = folder / "real" / "doc";
        fs::remove(target);
        for (const auto& entry : fs::directory_iterator(folder / "names")) fs::remove(entry.path());
        if (c.route != Route::danglingLink) {
            Write(target, "old");
            ASSERT_EQ(chmod(target.c_str(), 0640), 0);
        }
        fs::path name = target;
        if (c.route == Route::relativeLink || c.route == Route::danglingLink) {
            name = folder / "names" / "doc";
            fs::create_symlink("../real/doc", name);
        } else if (c.route == Route::chainOfLinks) {
            fs::create_symlink("../real/doc", folder / "names" / "middle");
            name = folder / "names" / "doc";
            fs::create_symlink(folder / "names" / "middle", name);
        }
        std::string failure;
        ASSERT_EQ(FileReplaceWhole(name.string(), "new content", 11, FileReplaceOptions(), &failure), 0) << failure;
        EXPECT_EQ(Contents(name), "new content");
        EXPECT_EQ(Contents(target), "new content");
        EXPECT_EQ(fs::is_symlink(name), c.route != Route::direct);
        if (c.route != Route::danglingLink) {
            EXPECT_EQ(Permissions(target), 0640u);
        }
        // No temporary file was left.
        EXPECT_EQ(Names(folder / "real"), std::vector<std::string>{"doc"});
    }
}

TEST_F(FileAccess, LinksThatLoopAreRefusedAndNothingIsWritten)
{
    fs::create_symlink("b", folder / "a");
    fs::create_symlink("a", folder / "b");
    std::string failure;
    EXPECT_EQ(FileReplaceWhole((folder / "a").string(), "x", 1, FileReplaceOptions(), &failure), ELOOP);
    EXPECT_NE(failure.find("cannot follow the links"), std::string::npos) << failure;
    EXPECT_EQ(Names(folder), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(fs::is_symlink(folder / "a"));
}

enum class Fault { readOnlyFolder, fullFileSystem };

// The fault is made in a child: a super-user takes another user's identity, for whom permissions hold, and the
// file size limit stands for a file system that fills up while the file is written.
TEST_F(FileAccess, AFailedReplacementLeavesTheOldFileWholeAndTheLinkInPlace)
{
    const std::string old(4096, 'o');
    const std::string larger(65536, 'n');
    for (const Fault fault : {Fault::readOnlyFolder, Fault::fullFileSystem}) {
        for (const bool throughLink : {false, true}) {
            SCOPED_TRACE(std::string(fault == Fault::readOnlyFolder ? "read-only folder" : "full file system") +
                         (throughLink ? ", through a link" : ""));
            const fs::path real = folder / "real";
            const fs::path names = folder / "names";
            fs::remove_all(real);
            fs::remove_all(names);
            fs::create_directory(real);
            fs::create_directory(names);
            Write(real / "doc", old);
            fs::create_symlink(real / "doc", names / "doc");
            const fs::path name = throughLink ? names / "doc" : real / "doc";
            // Readable by everyone, writable by the owner alone.
            for (const fs::path& p : {folder, real, names}) fs::permissions(p, fs::perms(0755));
            fs::permissions(real / "doc", fs::perms(0644));
            if (fault == Fault::readOnlyFolder) fs::permissions(real, fs::perms(0555));
            const kestrova_test::ChildCost cost = kestrova_test::RunInChild([&] {
                if (fault == Fault::readOnlyFolder && geteuid() == 0 && setresuid(65534, 65534, 65534) != 0)
                    return std::string("cannot take another identity");
                if (fault == Fault::fullFileSystem) {
                    signal(SIGXFSZ, SIG_IGN);
                    const rlimit bound{old.size(), old.size()};
                    setrlimit(RLIMIT_FSIZE, &bound);
                }
                std::string failure;
                const int error =
                    FileReplaceWhole(name.string(), larger.data(), larger.size(), FileReplaceOptions(), &failure);
                return std::to_string(error) + " " + failure;
            });
            ASSERT_TRUE(cost.exited) << cost.printed;
            EXPECT_NE(cost.answer.rfind("0 ", 0), 0u) << "the replacement did not fail: " << cost.answer;
            EXPECT_NE(
                cost.answer.find(fault == Fault::readOnlyFolder ? "cannot make a temporary file" : "cannot write"),
                std::string::npos)
                << cost.answer;
            fs::permissions(real, fs::perms(0755));
            EXPECT_EQ(Contents(real / "doc"), old);
            EXPECT_TRUE(fs::is_symlink(names / "doc"));
            EXPECT_EQ(Names(real), std::vector<std::string>{"doc"});
            EXPECT_EQ(Names(names), std::vector<std::string>{"doc"});
        }
    }
}

TEST_F(FileAccess, TheNewFileGetsTheStatedPermissionsAndCanStayOpen)
{
    Write(folder / "hive", "old");
    ASSERT_EQ(chmod((folder / "hive").c_str(), 0644), 0);
    int fd = -1;
    FileReplaceOptions options;
    options.mode = 0600;
    options.keep_open = &fd;
    ASSERT_EQ(FileReplaceWhole((folder / "hive").string(), "text", 4, options, nullptr), 0);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(Permissions(folder / "hive"), 0600u);
    struct stat opened, named;
    ASSERT_EQ(fstat(fd, &opened), 0);
    ASSERT_EQ(stat((folder / "hive").c_str(), &named), 0);
    EXPECT_EQ(opened.st_ino, named.st_ino);
    close(fd);
    // A new file takes 0666 less the umask.
    const mode_t mask = umask(022);
    ASSERT_EQ(FileReplaceWhole((folder / "fresh").string(), "", 0, FileReplaceOptions(), nullptr), 0);
    umask(mask);
    EXPECT_EQ(Permissions(folder / "fresh"), 0644u);
    EXPECT_EQ(Contents(folder / "fresh"), "");
}

} // namespace
