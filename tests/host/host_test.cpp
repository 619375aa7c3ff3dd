// kestrova-host run as the program it is: its options, its exit code, a
// script from a file or standard input, and a whole session under X that ends
// in a picture of the Top view checked with OpenCV.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "file_nodes.h"
#include "host_registration.h"
#include "platform/rhino/rhinoSdk.h"
#include "platform/win32/registry.h"
#include "registry_folder.h"

namespace {

// A file that cannot be opened reads as an empty string, just like an empty file. A test comparing
// two files therefore also needs proof that there was content, such as a size or an exit code.
// Binary mode keeps the bytes as they are on disk.
std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// What one run left behind: the two streams are read back whole once the host has ended, so they
// outlast the next run, which writes over the same out.txt and err.txt.
struct HostRun {
    int code = -1;
    std::string out, err;
};

// A folder for one test's files, with the host run inside it.
class HostProgram : public ::testing::Test {
protected:
    // mkdtemp puts the chosen name over the six X characters in place, which is why the pattern is
    // a modifiable string. A failed ASSERT here keeps the test body from running, but TearDown
    // still follows, then with an empty folder path.
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "kestrova-host-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
    }
    void TearDown() override
    {
        // The overload with an error code does not throw for a file system error, so a file that
        // cannot be removed does not fail a test that has already passed. Symbolic links are
        // removed themselves, not what they point to.
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    // Runs the host with the arguments (shell words) and the text as standard input; without the X display
    // unless asked (views then skip drawing, and the host starts faster).
    HostRun host(const std::string& arguments, const std::string& input, const std::string& prefix = "env -u DISPLAY ")
    {
        // The unnamed stream is destroyed at the end of this statement, so the text is flushed and
        // closed before the shell opens the file as standard input.
        std::ofstream(folder / "stdin.txt") << input;
        // The prefix stands before the program, so it can hold wrappers such as env, timeout or
        // setpriv. The redirections are opened by the shell before any of them runs. The paths are
        // in double quotes here, while the arguments go in as given and must bring their own
        // quotes.
        const std::string command = prefix + "\"" KESTROVA_HOST_PROGRAM "\" " + arguments + " < \"" +
                                    (folder / "stdin.txt").string() + "\" > \"" + (folder / "out.txt").string() +
                                    "\" 2> \"" + (folder / "err.txt").string() + "\"";
        const int status = std::system(command.c_str());
        HostRun run;
        // std::system gives a wait status, not an exit code: on Linux a program that exits with 1
        // gives 256, from which WEXITSTATUS takes the 1. The -1 marks a run that did not end by
        // exiting.
        run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.out = readFile(folder / "out.txt");
        run.err = readFile(folder / "err.txt");
        return run;
    }
    // Gives the path only: nothing is created, and the quotes a script line or a shell word needs
    // are left to the caller.
    std::string file(const char* name) const { return (folder / name).string(); }

    // Built with the fixture object, so it exists before SetUp and before the first host starts,
    // and is destroyed only after TearDown.
    kestrova_test::RegistryFolder registry;
    std::filesystem::path folder;
};

} // namespace

TEST_F(HostProgram, ExitCodeTellsWhetherEveryLineRan)
{
    struct Case {
        std::string arguments;
        std::string input;
        // The table expects 0 when no line that was reached failed, 1 when a script line failed,
        // and 2 when an option or the script file could not be used.
        int code;
        std::string out; // a piece of standard output, or empty
        std::string err; // a piece of standard error, or empty
        // Text that must be absent from standard output. It shows that a failed line ends the
        // script when --keep-going is not given.
        std::string notOut;
    };
    const Case cases[] = {
        {"", "Echo \"from standard input\"\n", 0, "from standard input\n", "", ""},
        {"", "Point 1 2 3\nBogus 4\nEcho after\n", 1, "", "script:2: unknown command \"Bogus\"\n", "after"},
        {"--keep-going", "Point 1 x 3\nEcho after\n", 1, "after\n", "script:1: Point: \"x\" is not a number\n", ""},
        {"", "Echo before\nQuit\nBogus\n", 0, "before\n", "", ""},
        {"", "Echo before\nsnap Nowhere x.png\nEcho after\n", 1, "before\n", "script:2: snap: no window \"Nowhere\"\n",
         "after"},
        {"--script \"" + file("absent.txt") + "\"", "", 2, "", "the script", ""},
        {"--view-size 0x480", "", 2, "", "--view-size needs a size", ""},
        {"--quiet-limit soon", "", 2, "", "--quiet-limit needs a number of seconds", ""},
        {"--seed -1", "", 2, "", "--seed needs a whole number", ""},
        {"--frobnicate", "", 2, "", "unknown option --frobnicate", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments + " | " + c.input);
        const HostRun run = host(c.arguments, c.input);
        EXPECT_EQ(run.code, c.code) << run.err;
        // Empty pieces are skipped because a search for an empty string succeeds at position 0: it
        // would prove nothing here, and would make the check for absent text below fail each time.
        if (!c.out.empty()) {
            EXPECT_NE(run.out.find(c.out), std::string::npos) << run.out;
        }
        if (!c.err.empty()) {
            EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
        }
        if (!c.notOut.empty()) {
            EXPECT_EQ(run.out.find(c.notOut), std::string::npos) << run.out;
        }
    }

    // A script file: its lines are numbered as in the file, blank and comment lines counted.
    std::ofstream(folder / "script.txt") << "# a session\n\nPoint 0 0 0\nSel 1\nMove 1 2 3\nList\nDelete 7\n";
    const HostRun run = host("--script \"" + file("script.txt") + "\"", "Echo not read\n");
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.out.find("2 point (1 2 3) (1 2 3)"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("not read"), std::string::npos);
    EXPECT_EQ(run.err, "script:7: Delete: takes no words\n");
}

TEST_F(HostProgram, TheSameSeedSavesTheSameFile)
{
    // Both runs save under the same name, so the script text, path included, is identical and only
    // the seed can make a difference between runs.
    const std::string session = "Polyline 0 0 0 1 0 0 1 1 0\nBox 0 0 0 1 1 1\nSaveAs \"" + file("a.kdoc") + "\"\n";
    ASSERT_EQ(host("--seed 42", session).code, 0);
    // Moves the first result aside, so the second run does not overwrite it and also starts, as
    // the first did, with no a.kdoc in the folder.
    std::filesystem::rename(folder / "a.kdoc", folder / "first.kdoc");
    ASSERT_EQ(host("--seed 42", session).code, 0);
    EXPECT_EQ(readFile(folder / "first.kdoc"), readFile(folder / "a.kdoc"));
    // Another seed must change the bytes. Without this check the equality above would also hold
    // for a host that ignored --seed.
    ASSERT_EQ(host("--seed 43", session).code, 0);
    EXPECT_NE(readFile(folder / "first.kdoc"), readFile(folder / "a.kdoc"));
}

TEST_F(HostProgram, WithoutADisplayViewsSkipDrawingAndCaptureSaysWhy)
{
    // Point and Zoom must succeed without a display. The host stops at the first failing line, so
    // an error numbered 3 shows that the two lines before Capture ran.
    const HostRun run =
        host("", "Point 0 0 0\nZoom extents\nCapture Top \"" + file("top.png") + "\"\n", "env -u DISPLAY ");
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.err.find("script:3: Capture: " + file("top.png") + ": no X display (run under xvfb-run)"),
              std::string::npos)
        << run.err;
    // A refused picture must not leave an empty or partial file under the requested name.
    EXPECT_FALSE(std::filesystem::exists(folder / "top.png"));
    const HostRun snap = host("", "snap Top \"" + file("top.png") + "\"\n", "env -u DISPLAY ");
    EXPECT_EQ(snap.code, 1);
    EXPECT_EQ(snap.err, "script:1: snap: Top: no X display (run under xvfb-run)\n");
    EXPECT_FALSE(std::filesystem::exists(folder / "top.png"));
}

TEST_F(HostProgram, HivesThatAreFifosDoNotHoldTheStartAndStayAsTheyAre)
{
    // Opening a FIFO for reading normally waits until some process opens it for writing. None does
    // here, so a host that simply opened its hive files would hang at the start.
    for (const char* root : {"HKEY_LOCAL_MACHINE", "HKEY_CURRENT_USER"})
        ASSERT_EQ(mkfifo(registry.Hive(root).c_str(), 0600), 0);
    // The outer limit only stops a host that waits on a FIFO for a writer that never comes.
    const HostRun run = host("", "Echo started\n", "env -u DISPLAY timeout 120 ");
    // timeout exits with 124 when its limit is reached, so that code means the host was still
    // waiting after 120 seconds.
    EXPECT_NE(run.code, 124) << "the host waited on a FIFO";
    EXPECT_NE(run.out.find("started"), std::string::npos) << run.out;
    EXPECT_NE(run.err.find(registry.Hive("HKEY_LOCAL_MACHINE") + ": not a regular file"), std::string::npos) << run.err;
    for (const char* root : {"HKEY_LOCAL_MACHINE", "HKEY_CURRENT_USER"}) {
        struct stat status;
        // lstat looks at the name itself. A host that wrote its hive to a new file and renamed it
        // over this path would leave a regular file, and S_ISFIFO would be false.
        ASSERT_EQ(lstat(registry.Hive(root).c_str(), &status), 0);
        EXPECT_TRUE(S_ISFIFO(status.st_mode)) << root;
    }
}

// A script line's words for a file in the folder `nodes`.
std::string quoted(const std::filesystem::path& path) { return "\"" + path.string() + "\""; }

// One triangle as ASCII STL, for a mesh to export.
const char kTriangleStl[] = "solid t\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\n"
                            "endloop\nendfacet\nendsolid t\n";

// What each writing command does onto a FIFO, a link to one and a socket, against the same command onto a plain
// file just before it.
TEST_F(HostProgram, SavePicturesAndExportWriteIntoAFifoAndRefuseASocket)
{
    // A folder apart from stdin.txt, out.txt and err.txt, so that the listing at the end shows
    // just the prepared nodes and what the commands wrote.
    const std::filesystem::path nodes = folder / "nodes";
    std::filesystem::create_directory(nodes);
    std::ofstream(nodes / "mesh.stl") << kTriangleStl;
    kestrova_test::BoundSocket socket((nodes / "socket").string());
    ASSERT_TRUE(socket.IsOpen());
    struct Case {
        const char* command; // the script line, before its file
        // The other names derive from this one: linked.kdoc gives the FIFO fifo-linked.kdoc and,
        // when throughLink is set, the link link-linked.kdoc.
        const char* plain;   // its file name onto a plain file, then onto the FIFO
        bool throughLink;    // the FIFO named through a symbolic link
    };
    const Case cases[] = {
        {"SaveAs", "model.kdoc", false},
        {"SaveAs", "linked.kdoc", true},
        {"snap .", "frame.png", false},
        {"Export", "mesh-out.stl", false},
    };
    std::string script = "Import " + quoted(nodes / "mesh.stl") + "\nSelAll\n";
    // The readers must be there before the host starts, because opening a FIFO for writing waits
    // for a reader, or fails when opened without blocking. Holding them by pointer keeps each one
    // at its address while the vector grows.
    std::vector<std::unique_ptr<kestrova_test::FifoReader>> readers;
    for (const Case& c : cases) {
        const std::string fifo = std::string("fifo-") + c.plain;
        readers.push_back(std::make_unique<kestrova_test::FifoReader>((nodes / fifo).string()));
        ASSERT_TRUE(readers.back()->IsOpen());
        std::string name = fifo;
        if (c.throughLink) {
            name = std::string("link-") + c.plain;
            // The link's target is a bare name, which is resolved from the folder the link is in,
            // so it leads to the FIFO beside it.
            std::filesystem::create_symlink(fifo, nodes / name);
        }
        // Two script lines for each case, with nothing between them that changes the document, so
        // the plain file holds the very bytes the FIFO's reader should receive.
        script += std::string(c.command) + " " + quoted(nodes / c.plain) + "\n" + c.command + " " +
                  quoted(nodes / name) + "\n";
    }
    for (const char* command : {"SaveAs", "snap .", "Export"})
        script += std::string(command) + " " + quoted(nodes / "socket") + "\n";
    // The lines that write to the socket are meant to fail, and without --keep-going the first of
    // them would end the script before snap and Export were tried.
    const HostRun run = host("--keep-going", script);

    for (std::size_t k = 0; k < std::size(cases); ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE(std::string(c.command) + " " + c.plain);
        const std::string bytes = readFile(nodes / c.plain);
        // Rules out an empty match: if both writes produced nothing, the comparison with the
        // reader's bytes would still succeed.
        EXPECT_GT(bytes.size(), 100u);
        EXPECT_TRUE(readers[k]->WriterClosed());
        const std::string got = readers[k]->Bytes();
        // EXPECT_TRUE on the comparison, rather than EXPECT_EQ, keeps a failure from printing
        // whole binary files; the two sizes are reported instead.
        EXPECT_TRUE(got == bytes) << "the FIFO's reader got " << got.size() << " bytes of " << bytes.size();
        EXPECT_EQ(kestrova_test::NodeKind((nodes / (std::string("fifo-") + c.plain)).string()), 'p');
    }
    // Each command onto the socket fails, naming it; the rest ran.
    const std::string socketPath = (nodes / "socket").string();
    const std::string refusal =
        "cannot write " + socketPath + ": it is a socket (only a file, a character device or a FIFO is written)";
    EXPECT_EQ(run.code, 1);
    const int first = 2 + 2 * static_cast<int>(std::size(cases)) + 1;
    // Standard error is compared whole, so no other line may have failed. For SaveAs it says only
    // that the document was not saved; the reason goes to standard output, checked next.
    EXPECT_EQ(run.err, "script:" + std::to_string(first) + ": SaveAs: the document was not saved\n" + "script:" +
                           std::to_string(first + 1) + ": snap: the picture could not be written: " + refusal + "\n" +
                           "script:" + std::to_string(first + 2) + ": Export: " + socketPath + ": " + refusal + "\n");
    EXPECT_NE(run.out.find("Save failed: " + socketPath + ": " + refusal + "\n"), std::string::npos) << run.out;
    EXPECT_EQ(kestrova_test::NodeKind(socketPath), 's');
    // No temporary left anywhere.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(nodes)) names.push_back(entry.path().filename());
    // A directory is listed in no particular order, so the names are sorted before they are
    // compared with a list in byte order, where mesh-out.stl precedes mesh.stl because '-' sorts
    // before '.'.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"fifo-frame.png", "fifo-linked.kdoc", "fifo-mesh-out.stl",
                                               "fifo-model.kdoc", "frame.png", "link-linked.kdoc", "linked.kdoc",
                                               "mesh-out.stl", "mesh.stl", "model.kdoc", "socket"}));
}

TEST_F(HostProgram, SaveAndSnapOntoADeviceNodeLeaveItADevice)
{
    if (geteuid() != 0) GTEST_SKIP() << "only a super-user makes a device node (mknod) to save onto";
    const std::filesystem::path nodes = folder / "nodes";
    std::filesystem::create_directory(nodes);
    ASSERT_TRUE(kestrova_test::MakeNullDevice((nodes / "null").string()));
    std::filesystem::create_symlink("null", nodes / "link");
    std::string script = "Point 1 2 3\n";
    // Both commands write to the device by its own name and then through the link. All four lines
    // must succeed, since this run has no --keep-going and expects code 0.
    for (const char* name : {"null", "link"})
        script += "SaveAs " + quoted(nodes / name) + "\nsnap . " + quoted(nodes / name) + "\n";
    const HostRun run = host("", script);
    EXPECT_EQ(run.code, 0) << run.out << run.err;
    // A save that wrote a temporary and renamed it over the name would turn the device or the link
    // into a regular file. The listing below also shows that no temporary stayed behind.
    EXPECT_EQ(kestrova_test::NodeKind((nodes / "null").string()), 'c');
    EXPECT_EQ(kestrova_test::NodeKind((nodes / "link").string()), 'l');
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(nodes)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"link", "null"}));
}

// The user another user is, for a super-user's tests: nobody.
constexpr uid_t kOtherUser = 65534;

// Links another user planted in a shared folder (sticky, writable by everyone, as /tmp) towards a folder only the
// super-user enters: each writing command refuses them, naming the link.
TEST_F(HostProgram, SaveExportAndPicturesRefuseAnotherUsersLinkInASharedFolder)
{
    if (geteuid() != 0) GTEST_SKIP() << "only a super-user makes a link that belongs to another user";
    const std::filesystem::path shared = folder / "shared", secret = folder / "secret";
    std::filesystem::create_directory(shared);
    std::filesystem::create_directory(secret);
    // The mode is set by chmod because create_directory is subject to the process's umask, which
    // usually takes away write permission for others, and the test needs the exact sticky,
    // world-writable mode.
    ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
    ASSERT_EQ(chmod(secret.c_str(), 0700), 0);
    std::ofstream(folder / "mesh.stl") << kTriangleStl;
    for (const char* victim : {"victim", "victim2"}) std::ofstream(secret / victim) << "secret";
    // Two links lead to existing files and the third to a name that does not exist, so the test
    // covers both overwriting a file through a link and creating one.
    const std::pair<const char*, const char*> planted[] = {
        {"doc.kdoc", "victim"}, {"out.stl", "victim2"}, {"pic.png", "new.png"}};
    for (const auto& [name, target] : planted) {
        std::filesystem::create_symlink(secret / target, shared / name);
        // lchown changes the owner of the link itself. chown would follow it, giving away the
        // victim files and failing on new.png, which does not exist.
        ASSERT_EQ(lchown((shared / name).c_str(), kOtherUser, kOtherUser), 0);
    }
    const HostRun run = host(
        "--keep-going", "Import " + quoted(folder / "mesh.stl") + "\nSelAll\nSaveAs " + quoted(shared / "doc.kdoc") +
                            "\nExport " + quoted(shared / "out.stl") + "\nsnap . " + quoted(shared / "pic.png") + "\n");
    // The text names the link as the script gave it, not the file behind it.
    const auto refusal = [&](const char* name) {
        const std::string path = (shared / name).string();
        return "cannot write " + path + ": it is a link in a shared folder that belongs to another user";
    };
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.err, "script:3: SaveAs: the document was not saved\nscript:4: Export: " +
                           (shared / "out.stl").string() + ": " + refusal("out.stl") +
                           "\nscript:5: snap: the picture could not be written: " + refusal("pic.png") + "\n");
    EXPECT_NE(run.out.find("Save failed: " + (shared / "doc.kdoc").string() + ": " + refusal("doc.kdoc") + "\n"),
              std::string::npos)
        << run.out;
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(secret)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    // new.png must be absent: the super-user's host could have created it in the secret folder by
    // following the pic.png link.
    EXPECT_EQ(names, (std::vector<std::string>{"victim", "victim2"}));
    EXPECT_EQ(readFile(secret / "victim"), "secret");
    EXPECT_EQ(readFile(secret / "victim2"), "secret");
}

// The owner's own host saving a document of mode 0444: refused in words, the file left as it was. A super-user's
// save of another user's document leaves it theirs.
TEST_F(HostProgram, SaveRefusesADocumentItsUserMayNotWriteAndKeepsTheOwnerOfOneItReplaces)
{
    // A super-user's test plays the owner with the other user's identity.
    const bool root = geteuid() == 0;
    // A super-user may write a file whatever its mode, so the refusal can only be tested as an
    // ordinary user. Only the host changes identity: the shell has already opened the redirected
    // files with the test's own rights.
    const std::string owner =
        root ? "env -u DISPLAY setpriv --reuid=65534 --regid=65534 --clear-groups " : "env -u DISPLAY ";
    if (root) {
        // mkdtemp makes a folder that only its owner can enter, so the other user must own it to
        // save there. The registry folder is handed over too, as the same host uses it.
        for (const std::filesystem::path& p : {folder, std::filesystem::path(registry.Path())})
            ASSERT_EQ(chown(p.c_str(), kOtherUser, kOtherUser), 0);
    }
    const std::filesystem::path doc = folder / "doc.kdoc";
    ASSERT_EQ(host("", "Point 1 2 3\nSaveAs " + quoted(doc) + "\n", owner).code, 0);
    ASSERT_EQ(chmod(doc.c_str(), 0444), 0);
    const std::string saved = readFile(doc);
    const HostRun run = host("", "Open " + quoted(doc) + "\nPoint 4 5 6\nSave\n", owner);
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.err, "script:3: Save: the document was not saved\n");
    EXPECT_NE(run.out.find("Save failed: " + doc.string() + ": cannot write " + doc.string() + ": it is read-only\n"),
              std::string::npos)
        << run.out;
    EXPECT_TRUE(readFile(doc) == saved);
    struct stat status;
    ASSERT_EQ(stat(doc.c_str(), &status), 0);
    // The mask keeps the permission bits with the set-id and sticky bits, and drops the file type
    // that st_mode also holds.
    EXPECT_EQ(status.st_mode & 07777, 0444u);

    if (!root) return;
    ASSERT_EQ(chmod(doc.c_str(), 0644), 0);
    // With the default prefix the host runs as the super-user. A file it newly created would be
    // owned by the super-user, so a save that replaces the document has to carry over the owner,
    // group and mode checked below.
    const HostRun byRoot = host("", "Open " + quoted(doc) + "\nPoint 4 5 6\nSave\n");
    EXPECT_EQ(byRoot.code, 0) << byRoot.out << byRoot.err;
    EXPECT_FALSE(readFile(doc) == saved) << "saved";
    ASSERT_EQ(stat(doc.c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, kOtherUser);
    EXPECT_EQ(status.st_gid, kOtherUser);
    EXPECT_EQ(status.st_mode & 07777, 0644u);
}

// Names of the host's own descriptors: the bytes go into the pipe or file behind them, nothing is replaced.
TEST_F(HostProgram, SaveAsIntoStandardOutputAndNumberedDescriptorsWritesThroughThem)
{
    const std::filesystem::path plain = folder / "plain.kdoc", app = folder / "app.txt", piped = folder / "piped";
    std::ofstream(app) << "earlier\n";
    struct stat before;
    ASSERT_EQ(stat(app.c_str(), &before), 0);
    // One host run saves the same document three times, so plain.kdoc gives the bytes expected
    // from descriptor 3 and from standard output, and no seed is needed to make them agree.
    std::ofstream(folder / "session.txt")
        << "Point 1 2 3\nSaveAs " << quoted(plain) << "\nSaveAs /dev/fd/3\nSaveAs /dev/stdout\n";
    // Standard output into a pipe, descriptor 3 appending to a file.
    const std::string command = "env -u DISPLAY \"" KESTROVA_HOST_PROGRAM "\" --script " +
                                quoted(folder / "session.txt") + " 3>> " + quoted(app) + " 2> " +
                                quoted(folder / "err.txt") + " | cat > " + quoted(piped);
    // A pipeline's status is that of its last command, here cat. How the host fared shows in
    // err.txt, which must be empty, and in the bytes compared below.
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << readFile(folder / "err.txt");
    const std::string document = readFile(plain);
    ASSERT_GT(document.size(), 100u);
    // The earlier line must still come first: descriptor 3 was opened for appending, and writing
    // through it adds the document after what the file already held.
    EXPECT_TRUE(readFile(app) == "earlier\n" + document) << "app.txt holds " << readFile(app).size() << " bytes";
    struct stat after;
    ASSERT_EQ(stat(app.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "written in place, not replaced";
    // Equality with the whole pipe also means that the host printed nothing else on standard
    // output, which would have mixed with the document.
    EXPECT_TRUE(readFile(piped) == document) << "the pipe got " << readFile(piped).size() << " bytes";
    EXPECT_EQ(readFile(folder / "err.txt"), "");
}

// A save killed midway left its temporary; the next save removes it once its process is gone, and names in one
// line one whose process still runs.
TEST_F(HostProgram, TheNextSaveRemovesTheTemporaryOfAKilledSave)
{
    const std::filesystem::path nodes = folder / "nodes";
    std::filesystem::create_directory(nodes);
    // A child that ends at once gives a process number that was real and is now free. waitpid is
    // needed because an ended child that has not been waited for keeps its number and still looks
    // present. _exit leaves out the test program's own exit handlers.
    const pid_t gone = fork();
    if (gone == 0) _exit(0);
    waitpid(gone, nullptr, 0);
    // The name is made of the document's name, ".tmp.", the number of the saving process and a
    // further number. The second file carries this test's own process number, which is alive
    // during the whole run. The third belongs to another document and must stay although its
    // process is gone.
    const std::filesystem::path left = nodes / ("model.kdoc.tmp." + std::to_string(gone) + ".0");
    const std::filesystem::path living = nodes / ("model.kdoc.tmp." + std::to_string(getpid()) + ".4");
    const std::filesystem::path another = nodes / ("other.kdoc.tmp." + std::to_string(gone) + ".0");
    for (const std::filesystem::path& path : {left, living, another}) std::ofstream(path) << std::string(4096, 'x');
    const HostRun run = host("", "Point 1 2 3\nSaveAs " + quoted(nodes / "model.kdoc") + "\n");
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_FALSE(std::filesystem::exists(left));
    EXPECT_TRUE(std::filesystem::exists(living));
    EXPECT_TRUE(std::filesystem::exists(another));
    // The whole output is compared, so the removed file and the other document's temporary must go
    // unmentioned.
    EXPECT_EQ(run.out, "Save: temporary files of other saves kept beside " + (nodes / "model.kdoc").string() + ": " +
                           living.string() + " (process " + std::to_string(getpid()) + " still runs)\n");
}

// The whole session: the test plug-in registered, its command drawing a circle and a red square, geometry added,
// one object moved, the document saved, emptied and reopened, the Top view captured.
TEST_F(HostProgram, SessionUnderXEndsInAPictureOfTheTopView)
{
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display (run under xvfb-run)";
    const char* id = "D1A5C3CC-4AF1-4B1B-B9C5-D8E1F0A5B52B";
    ASSERT_TRUE(kestrova_test::RegisterHostPlugIn(id, KESTROVA_TEST_PLUGINS "/test_plugin_drawing.so"));

    const int width = 500, height = 400;
    // New empties the document before Open reads it back, so the picture shows what went through
    // the file rather than what was still in memory.
    std::ofstream(folder / "session.txt") << "DrawingPlugInCommand\n"
                                             "Polyline -15 -10 0 -5 -10 0 -10 -2 0 -15 -10 0\n"
                                             "Rectangle 2 -12 12 -4\n"
                                             "Sel 4\n"
                                             "Move 0 2 0\n"
                                             "SaveAs \""
                                          << file("model.kdoc")
                                          << "\"\n"
                                             "New\n"
                                             "Open \""
                                          << file("model.kdoc")
                                          << "\"\n"
                                             "Capture Top \""
                                          << file("top.png") << "\"\n";
    // The empty prefix leaves DISPLAY in the host's environment, so its views draw. The view size
    // is the one used again below for the view that supplies the transform.
    const HostRun run = host("--view-size " + std::to_string(width) + "x" + std::to_string(height) + " --script \"" +
                                 file("session.txt") + "\"",
                             "", "");
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    EXPECT_NE(run.out.find(std::string("test plug-in ") + id + " reads 7 chunk text on open"), std::string::npos)
        << run.out;
    ASSERT_TRUE(std::filesystem::exists(folder / "top.png"));

    // What the view should show: each object of the saved file sampled and projected through a Top view's
    // own transform (the same camera: the host zoomed nothing).
    ASSERT_TRUE(RhinoApp().FileOpen(std::filesystem::path(file("model.kdoc")).wstring().c_str()));
    ON_wString reason;
    CRhinoView* view = CRhinoView::Create(*RhinoApp().ActiveDoc(), CRhinoView::top_view, width, height, &reason);
    ASSERT_NE(view, nullptr);
    ON_Xform toScreen;
    ASSERT_TRUE(view->Viewport().VP().GetXform(ON::world_cs, ON::screen_cs, toScreen));
    // The transform was copied into toScreen, so the view is no longer needed when the objects are
    // projected.
    CRhinoView::Close(view);
    std::ofstream shapes(folder / "shapes.txt");
    int curves = 0, points = 0;
    for (const CRhinoObject* object : RhinoApp().ActiveDoc()->Objects()) {
        // The object list can hold deleted objects too, and these are not expected in the picture.
        if (object->IsDeleted()) continue;
        if (const CRhinoPointObject* point = dynamic_cast<const CRhinoPointObject*>(object)) {
            const ON_3dPoint p = toScreen * point->Point().point;
            shapes << "dot " << p.x << " " << p.y << "\n";
            ++points;
            continue;
        }
        const CRhinoCurveObject* curve = dynamic_cast<const CRhinoCurveObject*>(object);
        ASSERT_NE(curve, nullptr);
        ON_NurbsCurve nurbs;
        ASSERT_NE(curve->Curve()->GetNurbForm(nurbs), 0);
        // openNURBS leaves out the outermost knot at each end, so the curve's domain runs from
        // index degree - 1 to index knot count - degree. A cubic with 4 control points has 6
        // knots, and its domain runs from knot 2 to knot 3.
        const double t0 = nurbs.Knot(nurbs.Degree() - 1), t1 = nurbs.Knot(nurbs.KnotCount() - nurbs.Degree());
        shapes << "wire";
        // 201 samples, evenly spaced in the curve's parameter, with both ends included.
        for (int i = 0; i <= 200; ++i) {
            const ON_3dPoint p = toScreen * nurbs.PointAt(t0 + (t1 - t0) * i / 200.0);
            shapes << " " << p.x << " " << p.y;
        }
        shapes << "\n";
        ++curves;
    }
    EXPECT_EQ(curves, 3) << "circle, polyline, rectangle";
    EXPECT_EQ(points, 1);
    shapes << "red";
    // The red square is not among the document's objects, as the curve count above shows, so its
    // corners are given here by hand: the square from (6, 6) to (8, 8).
    for (const ON_3dPoint corner :
         {ON_3dPoint(6, 6, 0), ON_3dPoint(8, 6, 0), ON_3dPoint(8, 8, 0), ON_3dPoint(6, 8, 0)}) {
        const ON_3dPoint p = toScreen * corner;
        shapes << " " << p.x << " " << p.y;
    }
    shapes << "\n";
    // Closing writes out what is still buffered; the Python script would otherwise read an
    // incomplete file.
    shapes.close();
    // Empties the document in this process, so the opened model does not stay loaded for tests
    // that run after this one.
    RhinoApp().FileNew();

    const std::string command = "/usr/bin/python3 " KESTROVA_TEST_TOOLS "/view_picture_check.py \"" + file("top.png") +
                                "\" \"" + file("shapes.txt") + "\" > \"" + file("check.txt") + "\"";
    const int status = std::system(command.c_str());
    // The script's exit code 3 means that its Python modules are missing, so the test is skipped
    // rather than failed. Any other status except 0 fails on the next line, an end by signal
    // included.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 3) GTEST_SKIP() << "python3 with OpenCV is missing";
    ASSERT_EQ(status, 0);
    std::map<std::string, std::string> found;
    std::istringstream lines(readFile(folder / "check.txt"));
    for (std::string line; std::getline(lines, line);) {
        // Splits at the first space only, so a line "size 500 400" is stored as "500 400" under
        // "size". A name the script did not print is looked up as an empty string, which equals
        // none of the expected values and so fails.
        const std::size_t space = line.find(' ');
        if (space != std::string::npos) found[line.substr(0, space)] = line.substr(space + 1);
    }
    EXPECT_EQ(found["size"], std::to_string(width) + " " + std::to_string(height));
    EXPECT_EQ(found["wire_missing"], "0") << "of " << found["wire_samples"] << " samples";
    EXPECT_EQ(found["red_missing"], "0");
    EXPECT_EQ(found["foreign"], "0");
    EXPECT_EQ(found["background"], "190 190 190");
}
