// Reading named files that may be no files, and writing by one rule: files
// replaced whole, devices and FIFOs written in place, anything else refused,
// through symbolic links too; temporaries that killed writers left.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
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
            // Readable by everyone, writable by the owner alone; the file itself writable by whoever writes it,
            // so that only the folder stands in the way.
            for (const fs::path& p : {folder, real, names}) fs::permissions(p, fs::perms(0755));
            fs::permissions(real / "doc", fs::perms(fault == Fault::readOnlyFolder ? 0666 : 0644));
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

// The user another user is, for a super-user's tests: nobody.
constexpr uid_t kOtherUser = 65534;
constexpr gid_t kOtherGroup = 65534;

struct Owner {
    uid_t uid = 0;
    gid_t gid = 0;
};

Owner OwnerOf(const fs::path& path)
{
    struct stat status;
    if (lstat(path.c_str(), &status) != 0) return Owner{static_cast<uid_t>(-1), static_cast<gid_t>(-1)};
    return Owner{status.st_uid, status.st_gid};
}

ino_t InodeOf(const fs::path& path)
{
    struct stat status;
    return lstat(path.c_str(), &status) == 0 ? status.st_ino : 0;
}

// Links planted in a shared folder (sticky, writable by everyone, as /tmp) towards a folder only its owner enters.
TEST_F(FileAccess, ALinkInASharedFolderIsFollowedOnlyWhenItBelongsToTheUserOrTheFolderOwner)
{
    if (geteuid() != 0) GTEST_SKIP() << "only a super-user makes a link that belongs to another user";
    const fs::path secret = folder / "secret";
    fs::create_directory(secret);
    fs::permissions(secret, fs::perms(0700));
    fs::permissions(folder, fs::perms(0755));
    // A shared folder of the super-user's, one of the other user's, and one writable by all but not sticky.
    const fs::path shared = folder / "shared", theirs = folder / "theirs", plain = folder / "plain";
    for (const fs::path& p : {shared, theirs, plain}) fs::create_directory(p);
    ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
    ASSERT_EQ(chmod(theirs.c_str(), 01777), 0);
    ASSERT_EQ(chown(theirs.c_str(), kOtherUser, kOtherGroup), 0);
    ASSERT_EQ(chmod(plain.c_str(), 0777), 0);
    // A link whose owner is the other user when `planted`.
    const auto link = [](const fs::path& target, const fs::path& name, bool planted) {
        fs::create_symlink(target, name);
        return !planted || lchown(name.c_str(), kOtherUser, kOtherGroup) == 0;
    };
    struct Case {
        const char* what;
        fs::path name;       // what is written
        fs::path reached;    // the file it reaches
        std::string refused; // "" when written, else what the refusal names after "cannot write NAME: "
    };
    const std::string tail = " is a link in a shared folder that belongs to another user";
    ASSERT_TRUE(link(secret / "planted", shared / "planted", true));
    ASSERT_TRUE(link(secret / "fresh", shared / "fresh", true));
    ASSERT_TRUE(link(secret / "mine", shared / "mine", false));
    ASSERT_TRUE(link(secret / "theirs", theirs / "theirs", true));
    ASSERT_TRUE(link(secret / "plain", plain / "plain", true));
    ASSERT_TRUE(link(shared / "planted", shared / "chain", false));
    ASSERT_TRUE(link(secret, shared / "into", true));
    ASSERT_TRUE(link("../secret", shared / "relative", true));
    const Case cases[] = {
        {"another user's link", shared / "planted", secret / "planted", "it" + tail},
        {"another user's link to a name not there yet", shared / "fresh", secret / "fresh", "it" + tail},
        {"the user's own link", shared / "mine", secret / "mine", ""},
        {"a link of the shared folder's owner", theirs / "theirs", secret / "theirs", ""},
        {"a link in a folder that is not sticky", plain / "plain", secret / "plain", ""},
        {"the user's link to another user's", shared / "chain", secret / "planted",
         (shared / "planted").string() + ", on its way," + tail},
        {"a file in a folder another user's link names", shared / "into" / "victim", secret / "victim",
         (shared / "into").string() + ", on its way," + tail},
        {"the same through a relative link", shared / "relative" / "victim", secret / "victim",
         (shared / "relative").string() + ", on its way," + tail},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const bool existed = c.reached.filename() != "fresh";
        if (existed) Write(c.reached, "secret");
        std::string failure;
        const int error = FileReplaceWhole(c.name.string(), "planted", 7, FileReplaceOptions(), &failure);
        if (c.refused.empty()) {
            EXPECT_EQ(error, 0) << failure;
            EXPECT_EQ(Contents(c.reached), "planted");
        } else {
            EXPECT_EQ(error, EACCES);
            EXPECT_EQ(failure, "cannot write " + c.name.string() + ": " + c.refused);
            EXPECT_EQ(fs::exists(c.reached), existed);
            if (existed) {
                EXPECT_EQ(Contents(c.reached), "secret");
            }
        }
        fs::remove(c.reached);
        EXPECT_TRUE(fs::is_empty(secret)) << "no temporary left";
    }
}

// As the user whose file it is: a super-user takes the other user's identity in a child, for whom permissions hold.
TEST_F(FileAccess, AFileTheUserMayNotWriteIsRefusedAndLeftAsItWas)
{
    const fs::path doc = folder / "doc";
    Write(doc, "old");
    ASSERT_EQ(chmod(doc.c_str(), 0444), 0);
    if (geteuid() == 0) {
        ASSERT_EQ(chown(folder.c_str(), kOtherUser, kOtherGroup), 0);
        ASSERT_EQ(chown(doc.c_str(), kOtherUser, kOtherGroup), 0);
    }
    const ino_t before = InodeOf(doc);
    for (const Through through : {Through::bytes, Through::stream}) {
        SCOPED_TRACE(NameOf(through));
        const kestrova_test::ChildCost cost = kestrova_test::RunInChild([&] {
            if (geteuid() == 0 && setresuid(kOtherUser, kOtherUser, kOtherUser) != 0)
                return std::string("cannot take another identity");
            std::string failure;
            const int error = WriteBy(through, doc.string(), "new", &failure);
            return std::to_string(error) + " " + failure;
        });
        ASSERT_TRUE(cost.exited) << cost.printed;
        EXPECT_EQ(cost.answer, std::to_string(EACCES) + " cannot write " + doc.string() + ": it is read-only");
        EXPECT_EQ(Contents(doc), "old");
        EXPECT_EQ(InodeOf(doc), before);
        EXPECT_EQ(Permissions(doc), 0444u);
        EXPECT_EQ(Names(folder), std::vector<std::string>{"doc"});
    }
    // A super-user may write it in place, and so may replace it; it stays read-only.
    if (geteuid() != 0) return;
    std::string failure;
    ASSERT_EQ(FileReplaceWhole(doc.string(), "new", 3, FileReplaceOptions(), &failure), 0) << failure;
    EXPECT_EQ(Contents(doc), "new");
    EXPECT_EQ(Permissions(doc), 0444u);
}

TEST_F(FileAccess, AReplacementKeepsTheOwnerAndGroupOfTheFileItReplaces)
{
    if (geteuid() != 0) GTEST_SKIP() << "only a super-user writes another user's file";
    fs::permissions(folder, fs::perms(0777));
    // Another user's file, the set-group bit among its permissions (a change of owner would clear it).
    const fs::path theirs = folder / "theirs";
    Write(theirs, "old");
    ASSERT_EQ(chown(theirs.c_str(), kOtherUser, kOtherGroup), 0);
    ASSERT_EQ(chmod(theirs.c_str(), 02640), 0);
    for (const Through through : {Through::bytes, Through::stream}) {
        SCOPED_TRACE(NameOf(through));
        std::string failure;
        ASSERT_EQ(WriteBy(through, theirs.string(), "new", &failure), 0) << failure;
        EXPECT_EQ(Contents(theirs), "new");
        EXPECT_EQ(OwnerOf(theirs).uid, kOtherUser);
        EXPECT_EQ(OwnerOf(theirs).gid, kOtherGroup);
        EXPECT_EQ(Permissions(theirs), 02640u);
    }
    // The other user replacing the super-user's file, which everyone may write: the owner cannot be kept, and
    // the file is written all the same, theirs now.
    const fs::path mine = folder / "mine";
    Write(mine, "old");
    ASSERT_EQ(chmod(mine.c_str(), 0666), 0);
    const kestrova_test::ChildCost cost = kestrova_test::RunInChild([&] {
        if (setresgid(kOtherGroup, kOtherGroup, kOtherGroup) != 0 || setresuid(kOtherUser, kOtherUser, kOtherUser) != 0)
            return std::string("cannot take another identity");
        std::string failure;
        return std::to_string(FileReplaceWhole(mine.string(), "new", 3, FileReplaceOptions(), &failure)) + " " +
               failure;
    });
    ASSERT_TRUE(cost.exited) << cost.printed;
    EXPECT_EQ(cost.answer, "0 ");
    EXPECT_EQ(Contents(mine), "new");
    EXPECT_EQ(OwnerOf(mine).uid, kOtherUser);
    EXPECT_EQ(Permissions(mine), 0666u);
}

// Names of the process's own open descriptors: written through the descriptor, whatever it stands for.
TEST_F(FileAccess, NamesOfOpenDescriptorsAreWrittenThroughThem)
{
    for (const Through through : {Through::bytes, Through::stream}) {
        for (const char* prefix : {"/dev/fd/", "/proc/self/fd/"}) {
            SCOPED_TRACE(std::string(prefix) + " through " + NameOf(through));
            const auto name = [&](int fd) { return prefix + std::to_string(fd); };
            std::string failure;

            // A pipe gets the bytes, more than it holds at once, though its descriptor does not wait (a program
            // sharing it may have made it so).
            int ends[2];
            ASSERT_EQ(pipe2(ends, O_CLOEXEC | O_NONBLOCK), 0);
            const std::string content = BigContent();
            std::string got;
            std::thread reader([&] {
                char buffer[65536];
                for (;;) {
                    pollfd ready{ends[0], POLLIN, 0};
                    poll(&ready, 1, -1);
                    const ssize_t n = read(ends[0], buffer, sizeof buffer);
                    if (n > 0)
                        got.append(buffer, static_cast<std::size_t>(n));
                    else if (n == 0 || (errno != EAGAIN && errno != EINTR))
                        return;
                }
            });
            EXPECT_EQ(WriteBy(through, name(ends[1]), content, &failure), 0) << failure;
            // The reader ends once the pipe is empty and this, its last writer, closed.
            close(ends[1]);
            reader.join();
            close(ends[0]);
            EXPECT_TRUE(got == content) << "the pipe's reader got " << got.size() << " bytes";

            // A file opened for appending (3>>file) gets them after what it held; one opened anew (3>file) gets
            // them where the descriptor stands, each write after the one before, as printing to it does.
            const fs::path appended = folder / "appended", fresh = folder / "fresh";
            Write(appended, "earlier\n");
            const ino_t appendedInode = InodeOf(appended);
            const int appending = open(appended.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
            const int truncated = open(fresh.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            ASSERT_GE(appending, 0);
            ASSERT_GE(truncated, 0);
            const ino_t freshInode = InodeOf(fresh);
            EXPECT_EQ(WriteBy(through, name(appending), "appended\n", &failure), 0) << failure;
            EXPECT_EQ(WriteBy(through, name(truncated), "first\n", &failure), 0) << failure;
            EXPECT_EQ(WriteBy(through, name(truncated), "second\n", &failure), 0) << failure;
            close(appending);
            close(truncated);
            EXPECT_EQ(Contents(appended), "earlier\nappended\n");
            EXPECT_EQ(Contents(fresh), "first\nsecond\n");
            EXPECT_EQ(InodeOf(appended), appendedInode) << "written in place, not replaced";
            EXPECT_EQ(InodeOf(fresh), freshInode);

            // A descriptor open for reading only is refused, its file left as it was.
            const int reading = open(appended.c_str(), O_RDONLY | O_CLOEXEC);
            ASSERT_GE(reading, 0);
            EXPECT_EQ(WriteBy(through, name(reading), "lost", &failure), EBADF);
            EXPECT_EQ(failure, "cannot write " + name(reading) + ": it is open for reading only");
            close(reading);
            EXPECT_EQ(Contents(appended), "earlier\nappended\n");
            fs::remove(appended);
            fs::remove(fresh);
            EXPECT_TRUE(fs::is_empty(folder));
        }
    }
    // Another process's descriptor of a file (here not opened for appending) is opened anew, its bytes appended:
    // nothing it held is overwritten, and the file is not replaced.
    const fs::path held = folder / "held";
    Write(held, "earlier\n");
    const ino_t heldInode = InodeOf(held);
    const int holding = open(held.c_str(), O_WRONLY);
    ASSERT_GE(holding, 0);
    const pid_t holder = fork();
    if (holder == 0) {
        pause();
        _exit(0);
    }
    close(holding);
    std::string failure;
    const std::string name = "/proc/" + std::to_string(holder) + "/fd/" + std::to_string(holding);
    EXPECT_EQ(WriteBy(Through::bytes, name, "appended\n", &failure), 0) << failure;
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    EXPECT_EQ(Contents(held), "earlier\nappended\n");
    EXPECT_EQ(InodeOf(held), heldInode);

    // Standard output, by its own name, in a child whose standard output is a pipe.
    const kestrova_test::ChildCost cost = kestrova_test::RunInChild([&] {
        std::string failure;
        return std::to_string(WriteBy(Through::stream, "/dev/stdout", "to standard output\n", &failure)) + " " +
               failure;
    });
    ASSERT_TRUE(cost.exited) << cost.printed;
    EXPECT_EQ(cost.answer, "0 ");
    EXPECT_EQ(cost.printed, "to standard output\n");
}

TEST_F(FileAccess, FilesWrittenTogetherArePutInPlaceTogetherOrNotAtAll)
{
    const fs::path a = folder / "a", b = folder / "b", c = folder / "c";
    // One file that cannot be written: none is put in place, and no temporary is left.
    Write(a, "old a");
    Write(b, "old b");
    {
        FileWriteGroup group;
        FileReplaceOptions options;
        options.group = &group;
        std::string failure;
        ASSERT_EQ(FileReplaceWhole(a.string(), "new a", 5, options, &failure), 0) << failure;
        EXPECT_EQ(Contents(a), "old a") << "not before the commit";
        EXPECT_EQ(FileWriteStream(
                      b.string(), [](std::FILE*) { return false; }, options, &failure),
                  ECANCELED);
    }
    EXPECT_EQ(Contents(a), "old a");
    EXPECT_EQ(Contents(b), "old b");
    EXPECT_EQ(Names(folder), (std::vector<std::string>{"a", "b"}));

    // All written: all put in place by the commit.
    {
        FileWriteGroup group;
        FileReplaceOptions options;
        options.group = &group;
        std::string failure;
        ASSERT_EQ(FileReplaceWhole(a.string(), "new a", 5, options, &failure), 0) << failure;
        ASSERT_EQ(FileReplaceWhole(c.string(), "new c", 5, options, &failure), 0) << failure;
        EXPECT_EQ(Names(folder).size(), 4u) << "two temporaries wait beside the files";
        ASSERT_EQ(group.Commit(&failure), 0) << failure;
    }
    EXPECT_EQ(Contents(a), "new a");
    EXPECT_EQ(Contents(c), "new c");
    EXPECT_EQ(Names(folder), (std::vector<std::string>{"a", "b", "c"}));

    // One that cannot be put in place at the commit (a FIFO came in its place): the file the group made new is
    // taken back, the FIFO stays.
    fs::remove(c);
    {
        FileWriteGroup group;
        FileReplaceOptions options;
        options.group = &group;
        std::string failure;
        ASSERT_EQ(FileReplaceWhole(c.string(), "new c", 5, options, &failure), 0) << failure;
        ASSERT_EQ(FileReplaceWhole(b.string(), "new b", 5, options, &failure), 0) << failure;
        fs::remove(b);
        ASSERT_EQ(mkfifo(b.c_str(), 0600), 0);
        EXPECT_EQ(group.Commit(&failure), ENXIO);
        EXPECT_EQ(failure, "cannot write " + b.string() + ": a FIFO was put in its place while it was written");
    }
    EXPECT_EQ(Names(folder), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(kestrova_test::NodeKind(b.string()), 'p');
}

} // namespace
