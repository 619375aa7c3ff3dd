// Reading named files that may be no files, and writing by one rule: files
// replaced whole, devices and FIFOs written in place, anything else refused,
// through symbolic links too; temporaries that killed writers left.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "child_cost.h"
#include "file_nodes.h"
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

// The two ways a writer gives its bytes: all at once, or printed into a stream.
enum class Through { bytes, stream };

int WriteBy(Through through, const std::string& path, const std::string& content, std::string* failure,
            const FileReplaceOptions& options = FileReplaceOptions())
{
    if (through == Through::bytes) return FileReplaceWhole(path, content.data(), content.size(), options, failure);
    return FileWriteStream(
        path,
        [&](std::FILE* stream) { return std::fwrite(content.data(), 1, content.size(), stream) == content.size(); },
        options, failure);
}

const char* NameOf(Through through) { return through == Through::bytes ? "bytes" : "stream"; }

// The number of a process that has ended.
pid_t GonePid()
{
    const pid_t pid = fork();
    if (pid == 0) _exit(0);
    waitpid(pid, nullptr, 0);
    return pid;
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

// Larger than a pipe holds, so that a FIFO's writer waits for its reader on the way.
std::string BigContent()
{
    std::string content;
    for (int line = 0; content.size() < 300000; ++line) content += "line " + std::to_string(line) + "\n";
    return content;
}

TEST_F(FileAccess, AFileIsReplacedAFifoWrittenInPlaceAndAnythingElseRefused)
{
    const std::string content = BigContent();
    enum class Kind { file, fresh, fifo, linkToFifo, socket, folder };
    struct Case {
        const char* what;
        Kind kind;
    };
    const Case cases[] = {
        {"a file", Kind::file},     {"a name not there yet", Kind::fresh},
        {"a FIFO", Kind::fifo},     {"a link to a FIFO", Kind::linkToFifo},
        {"a socket", Kind::socket}, {"a folder", Kind::folder},
    };
    for (const Through through : {Through::bytes, Through::stream}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " through " + NameOf(through));
            const fs::path place = folder / NameOf(through) / std::to_string(int(c.kind));
            fs::create_directories(place);
            const std::string target = (place / "target").string();
            const std::string name = c.kind == Kind::linkToFifo ? (place / "link").string() : target;
            std::optional<kestrova_test::FifoReader> reader;
            std::optional<kestrova_test::BoundSocket> socket;
            if (c.kind == Kind::file) Write(target, "old");
            if (c.kind == Kind::fifo || c.kind == Kind::linkToFifo) {
                reader.emplace(target);
                ASSERT_TRUE(reader->IsOpen());
            }
            if (c.kind == Kind::linkToFifo) fs::create_symlink("target", name);
            if (c.kind == Kind::socket) {
                socket.emplace(target);
                ASSERT_TRUE(socket->IsOpen());
            }
            if (c.kind == Kind::folder) fs::create_directory(target);

            std::string failure;
            const int error = WriteBy(through, name, content, &failure);
            switch (c.kind) {
            case Kind::file:
            case Kind::fresh:
                EXPECT_EQ(error, 0) << failure;
                EXPECT_EQ(kestrova_test::NodeKind(target), 'f');
                EXPECT_TRUE(Contents(target) == content);
                break;
            case Kind::fifo:
            case Kind::linkToFifo:
                EXPECT_EQ(error, 0) << failure;
                EXPECT_TRUE(reader->WriterClosed());
                EXPECT_TRUE(reader->Bytes() == content)
                    << "the FIFO's reader got " << reader->Bytes().size() << " bytes";
                EXPECT_EQ(kestrova_test::NodeKind(target), 'p');
                break;
            case Kind::socket:
            case Kind::folder:
                EXPECT_EQ(error, c.kind == Kind::folder ? EISDIR : ENXIO);
                EXPECT_EQ(failure, "cannot write " + name + ": it is " +
                                       (c.kind == Kind::folder ? "a folder" : "a socket") +
                                       " (only a file, a character device or a FIFO is written)");
                EXPECT_EQ(kestrova_test::NodeKind(target), c.kind == Kind::folder ? 'd' : 's');
                break;
            }
            if (c.kind == Kind::linkToFifo) {
                EXPECT_EQ(kestrova_test::NodeKind(name), 'l');
            }
            // Nothing was left beside it.
            const std::vector<std::string> expected = c.kind == Kind::linkToFifo
                                                          ? std::vector<std::string>{"link", "target"}
                                                          : std::vector<std::string>{"target"};
            EXPECT_EQ(Names(place), expected);
        }
    }
}

TEST_F(FileAccess, ADeviceNodeIsWrittenInPlaceAndStaysADevice)
{
    if (geteuid() != 0) GTEST_SKIP() << "only a super-user makes a device node (mknod) to write onto";
    const std::string device = (folder / "null").string();
    ASSERT_TRUE(kestrova_test::MakeNullDevice(device));
    fs::create_symlink("null", folder / "link");
    for (const Through through : {Through::bytes, Through::stream}) {
        for (const char* name : {"null", "link"}) {
            SCOPED_TRACE(std::string(name) + " through " + NameOf(through));
            std::string failure;
            EXPECT_EQ(WriteBy(through, (folder / name).string(), BigContent(), &failure), 0) << failure;
            EXPECT_EQ(kestrova_test::NodeKind(device), 'c');
            EXPECT_EQ(kestrova_test::NodeKind((folder / "link").string()), 'l');
            EXPECT_EQ(Names(folder), (std::vector<std::string>{"link", "null"}));
        }
    }
}

TEST_F(FileAccess, AFifoWithNoReaderIsWaitedForThenRefused)
{
    const std::string fifo = (folder / "fifo").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const Through through : {Through::bytes, Through::stream}) {
        SCOPED_TRACE(NameOf(through));
        FileReplaceOptions options;
        options.fifo_wait_ms = 0;
        std::string failure;
        EXPECT_EQ(WriteBy(through, fifo, "lost", &failure, options), ENXIO);
        EXPECT_EQ(failure, "cannot write " + fifo + ": it is a FIFO that no program reads (none came within 0 s)");
        EXPECT_EQ(kestrova_test::NodeKind(fifo), 'p');
        EXPECT_EQ(Names(folder), std::vector<std::string>{"fifo"});
    }
    // A reader that comes while the writer waits gets the bytes.
    std::optional<kestrova_test::FifoReader> reader;
    std::thread late([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        reader.emplace(fifo, false);
    });
    FileReplaceOptions patient;
    patient.fifo_wait_ms = 120000;
    std::string failure;
    const int error = WriteBy(Through::stream, fifo, "came late", &failure, patient);
    late.join();
    EXPECT_EQ(error, 0) << failure;
    ASSERT_TRUE(reader->IsOpen());
    EXPECT_EQ(reader->Bytes(), "came late");
}

// In a child: a SIGPIPE that got through would end it rather than the test program.
TEST_F(FileAccess, AReaderThatGoesAwayFailsTheWriteAndTheWriterLives)
{
    const std::string fifo = (folder / "fifo").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const kestrova_test::ChildCost cost = kestrova_test::RunInChild([&] {
        const int reading = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        std::string failure;
        // What fits in the pipe goes; the reader then leaves, and the rest has nowhere to go.
        const int error = FileWriteStream(
            fifo,
            [&](std::FILE* stream) {
                const bool first = std::fputs("first part\n", stream) >= 0 && std::fflush(stream) == 0;
                close(reading);
                return first && std::fputs("second part\n", stream) >= 0 && std::fflush(stream) == 0;
            },
            FileReplaceOptions(), &failure);
        return std::to_string(error) + " " + failure;
    });
    ASSERT_TRUE(cost.exited) << "the writer did not live through its reader's going: " << cost.printed;
    EXPECT_EQ(cost.answer, std::to_string(EPIPE) + " cannot write " + fifo + ": the program reading the FIFO stopped");
    EXPECT_EQ(kestrova_test::NodeKind(fifo), 'p');
}

TEST_F(FileAccess, AStreamWriterThatGivesUpLeavesTheOldFile)
{
    Write(folder / "doc", "old");
    std::string failure;
    const int error = FileWriteStream((folder / "doc").string(),
                                      [](std::FILE* stream) {
                                          std::fputs("half of it", stream);
                                          return false;
                                      },
                                      FileReplaceOptions(), &failure);
    EXPECT_EQ(error, ECANCELED);
    EXPECT_EQ(failure, "the writing of " + (folder / "doc").string() + " stopped");
    EXPECT_EQ(Contents(folder / "doc"), "old");
    EXPECT_EQ(Names(folder), std::vector<std::string>{"doc"});
}

TEST_F(FileAccess, TemporariesOfGoneWritersAreRemovedAndTheRestKept)
{
    fs::create_directory(folder / "real");
    Write(folder / "real" / "doc", "saved");
    fs::create_symlink("real/doc", folder / "doc");
    const std::string gone = std::to_string(GonePid());
    const std::string alive = std::to_string(getpid());
    const fs::path real = folder / "real";
    struct Case {
        std::string name;
        bool stays;
        bool named; // listed as kept
    };
    const Case cases[] = {
        {"doc.tmp." + gone + ".0", false, false},
        {"doc.tmp." + alive + ".7", true, true},   // its process (maybe another of that number) runs
        {"doc.tmp." + gone + ".3", true, false},   // locked: being written
        {"other.tmp." + gone + ".0", true, false}, // another file's
        {"doc.tmp." + gone, true, false},          // not a temporary's name
        {"doc.tmp." + gone + ".0x", true, false},
        {"doc.tmp.-" + gone + ".1", true, false},
        {"doc.tmp." + gone + ".1", true, false}, // a FIFO, never removed
    };
    for (const Case& c : cases) {
        if (c.name == "doc.tmp." + gone + ".1")
            ASSERT_EQ(mkfifo((real / c.name).c_str(), 0600), 0);
        else
            Write(real / c.name, "half");
    }
    const int writing = open((real / cases[2].name).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(flock(writing, LOCK_EX), 0);
    std::vector<std::string> kept;
    // Through the link: the temporaries lie beside the file it names.
    FileRemoveLeftTemporaries((folder / "doc").string(), &kept);
    close(writing);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fs::exists(fs::symlink_status(real / c.name)), c.stays);
    }
    EXPECT_EQ(kept, std::vector<std::string>{(real / cases[1].name).string() + " (process " + alive + " still runs)"});
    EXPECT_EQ(Contents(real / "doc"), "saved");

    // A replacement's own temporary is locked while it is written: a clean-up meanwhile leaves it.
    std::vector<std::string> meanwhile;
    std::vector<std::string> during;
    std::string failure;
    ASSERT_EQ(FileWriteStream((real / "doc").string(),
                              [&](std::FILE* stream) {
                                  for (const FileTemporary& temporary : FileTemporariesOf((real / "doc").string()))
                                      if (temporary.pid == getpid()) during.push_back(temporary.path);
                                  FileRemoveLeftTemporaries((real / "doc").string(), &meanwhile);
                                  return std::fputs("new", stream) >= 0;
                              },
                              FileReplaceOptions(), &failure),
              0)
        << failure;
    EXPECT_EQ(Contents(real / "doc"), "new");
    ASSERT_EQ(during.size(), 2u) << "the one left named above and the one being written";
    EXPECT_EQ(meanwhile.size(), 1u) << "only the one named above";
}

} // namespace
