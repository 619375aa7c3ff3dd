// The plug-in's document hooks called as the host calls them: which write
// options announce the chunk, the chunk's version pair and payload (decoded
// by tests/tools/project_chunk.py), a failing write, and reading back: both
// versions, versions no reader knows, template and merge reads, a payload
// cut short, the units followed before reading, and the kernel stream mode
// and older-file flag left as they were on every path.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "database/MDataBase.h"
#include "framework/KdrDoc.h"
#include "kernel/foundation/fio.h"
#include "kernel/foundation/ring.h"
#include "kernel/foundation/status.h"
#include "kernel/foundation/tolerance.h"
#include "platform/opennurbs/ON_BinaryArchive.h"
#include "platform/rhino/rhino_test_support.h"
#include "plugin/KestrovaCmdHandler.h"
#include "plugin/KestrovaPlugIn.h"
#include "project/ROpman.h"
#include "project/Rop.h"
#include "rop_blocks.h"

namespace {

using Bytes = std::vector<unsigned char>;

using rop_blocks::MakeOperation;

int32_t IntAt(const Bytes& bytes, size_t at)
{
    uint32_t value = 0;
    for (int k = 3; k >= 0; --k) value = value << 8 | bytes.at(at + static_cast<size_t>(k));
    return static_cast<int32_t>(value);
}

Bytes VersionPair(int major, int minor)
{
    Bytes bytes;
    for (int value : {major, minor})
        for (int k = 0; k < 4; ++k) bytes.push_back(static_cast<unsigned char>(static_cast<uint32_t>(value) >> (8 * k)));
    return bytes;
}

// An archive that takes only the first `limit` bytes written: a full disk under the host's save.
class LimitedArchive : public ON_BinaryArchive {
public:
    explicit LimitedArchive(std::size_t limit) : ON_BinaryArchive(ON::write), m_limit(limit) {}

protected:
    std::uint64_t MediumSize() const override { return m_bytes.size(); }
    bool MediumRead(std::uint64_t position, std::size_t count, void* bytes) override
    {
        if (position + count > m_bytes.size()) return false;
        std::memcpy(bytes, m_bytes.data() + position, count);
        return true;
    }
    bool MediumWrite(std::uint64_t position, std::size_t count, const void* bytes) override
    {
        if (position + count > m_limit) return false;
        if (position + count > m_bytes.size()) m_bytes.resize(position + count);
        std::memcpy(m_bytes.data() + position, bytes, count);
        return true;
    }

private:
    std::size_t m_limit;
    Bytes m_bytes;
};

struct Hint {
    int hint;
    void* object;
};

class DocumentHooksTest : public rhino_test::DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        handler = CKestrovaCmdHandler::GetInstance();
        ASSERT_NE(handler, nullptr);
        handler->opman->ClearOperations();
        plugIn().m_barCreated = true;
        plugIn().m_olderFile = 0;
        m_previousReceiver = CKdrDoc::GetInstance()->SetHintReceiver(Record, this);
    }
    void TearDown() override
    {
        CKdrDoc::GetInstance()->SetHintReceiver(m_previousReceiver, nullptr);
        plugIn().m_barCreated = false;
        plugIn().m_olderFile = 0;
        if (handler != nullptr) handler->opman->ClearOperations();
        CKestrovaCmdHandler::ReleaseInstance();
        DocumentTest::TearDown();
    }
    static CKestrovaPlugIn& plugIn() { return CKestrovaPlugIn::GetInstance(); }
    static void Record(void* context, void*, int hint, void* object)
    {
        static_cast<DocumentHooksTest*>(context)->hints.push_back({hint, object});
    }

    // A project W1 with a relief R1 and a puff P1, listed.
    void SeedProject()
    {
        for (auto [type, name] : {std::pair{ROP_WORKSPACE, L"W1"}, {ROP_RELIEF, L"R1"}, {ROP_PUFF, L"P1"}})
            ASSERT_EQ(handler->opman->AddOperation(MakeOperation(type, name)), KRT_OK);
    }
    // The listed operations as "type:name" joined by blanks.
    std::string Listed() const
    {
        std::string text;
        if (Ring* list = handler->GetOperationList())
            LSTForEachNode(list->head, [&text](RNode* node) {
                const Rop* op = RopFromNode(node);
                text += (text.empty() ? "" : " ") + std::to_string(op->type) + ":";
                // Only a workspace keeps its operation name in the chunk; the others have it in their block.
                const wchar_t* name = op->relief != nullptr ? op->relief->name
                                      : op->puff != nullptr ? op->puff->name
                                                            : op->name;
                for (const wchar_t* c = name; *c; ++c) text += static_cast<char>(*c);
            });
        return text;
    }
    std::vector<Rop*> ListedOperations() const
    {
        std::vector<Rop*> ops;
        if (Ring* list = handler->GetOperationList())
            LSTForEachNode(list->head, [&ops](RNode* node) { ops.push_back(RopFromNode(node)); });
        return ops;
    }
    // What WriteDocument writes into an archive of the document format `version`, and its answer.
    Bytes Written(int version, bool* answer = nullptr)
    {
        ON_BinaryArchiveBuffer archive(ON::write);
        archive.SetArchive3dmVersion(version);
        CRhinoFileWriteOptions options;
        options.SetMode(7, version == 3);
        const bool written = plugIn().WriteDocument(doc(), archive, options);
        if (answer != nullptr) *answer = written;
        EXPECT_EQ(FIOGetMode(), FIO_STDIO);
        EXPECT_EQ(plugIn().m_olderFile, 0);
        return archive.Bytes();
    }
    // ReadDocument on the bytes with the read-option mode (0: none, as for a merge).
    bool Read(const Bytes& bytes, int mode, std::string* printed = nullptr)
    {
        ON_BinaryArchiveBuffer archive(ON::read, bytes.data(), bytes.size());
        CRhinoFileReadOptions options;
        if (mode != 0) options.SetMode(mode, true);
        hints.clear();
        testing::internal::CaptureStdout();
        const bool read = plugIn().ReadDocument(doc(), archive, options);
        const std::string out = testing::internal::GetCapturedStdout();
        if (printed != nullptr) *printed = out;
        EXPECT_EQ(FIOGetMode(), FIO_STDIO);
        EXPECT_EQ(plugIn().m_olderFile, 0);
        return read;
    }
    // The decoder's lines for the chunk (the bytes after the version pair); its exit code in *code.
    std::vector<std::string> Decoded(const Bytes& chunk, const char* version, int* code)
    {
        const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                           ("document_hooks_" + std::to_string(::getpid()) + ".chunk");
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(chunk.data()),
                                                     static_cast<std::streamsize>(chunk.size()));
        const std::string command =
            std::string("/usr/bin/python3 " KESTROVA_TEST_TOOLS "/project_chunk.py ") + version + " " + path.string();
        std::vector<std::string> lines;
        FILE* pipe = ::popen(command.c_str(), "r");
        char line[4096];
        while (pipe != nullptr && std::fgets(line, sizeof line, pipe) != nullptr) {
            std::string text(line);
            if (!text.empty() && text.back() == '\n') text.pop_back();
            lines.push_back(text);
        }
        const int status = pipe != nullptr ? ::pclose(pipe) : -1;
        *code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::filesystem::remove(path);
        return lines;
    }
    int Count(int hint) const
    {
        int count = 0;
        for (const Hint& h : hints) count += h.hint == hint ? 1 : 0;
        return count;
    }

    CKestrovaCmdHandler* handler = nullptr;
    std::vector<Hint> hints;

private:
    KdrHintReceiverFn m_previousReceiver = nullptr;
};

// ---- Writing ----

// Announced by the write options, and only while the plug-in holds projects: a document without any gets no empty
// chunk (which once stood in front of data the host kept for a plug-in it did not know).
TEST_F(DocumentHooksTest, WriteOptionsDecideWhetherTheChunkIsAnnounced)
{
    struct Case {
        bool bar;
        std::vector<int> modes;
        bool announced;
        int olderFile; // the flag after CallWriteDocument
        bool projects = true;
    };
    const Case cases[] = {
        {true, {}, true, 0},          {true, {0}, false, 0},         {true, {6}, false, 0},
        {true, {7}, true, 1},         {true, {0, 7}, true, 1},       {true, {6, 7}, false, 0},
        {true, {0, 6}, false, 0},     {true, {0, 6, 7}, false, 0},   {true, {1, 2, 3}, true, 0},
        {false, {}, false, 0},        {false, {7}, false, 0},        {true, {}, false, 0, false},
        {true, {7}, false, 0, false},
    };
    for (const Case& c : cases) {
        std::string modes;
        for (int m : c.modes) modes += std::to_string(m) + " ";
        SCOPED_TRACE("bar " + std::to_string(c.bar) + ", modes " + modes + (c.projects ? "" : ", no project"));
        handler->opman->ClearOperations();
        if (c.projects) SeedProject();
        plugIn().m_barCreated = c.bar;
        plugIn().m_olderFile = 0;
        CRhinoFileWriteOptions options;
        for (int m : c.modes) options.SetMode(m, true);
        EXPECT_EQ(plugIn().CallWriteDocument(options), c.announced);
        EXPECT_EQ(plugIn().m_olderFile, c.olderFile);
        // The note that follows an announcement sets the flag from mode 7 alone.
        EXPECT_TRUE(plugIn().NoteWriteOptions(options));
        const bool version3 = std::find(c.modes.begin(), c.modes.end(), 7) != c.modes.end();
        EXPECT_EQ(plugIn().m_olderFile, version3 ? 1 : 0);
    }
    plugIn().m_olderFile = 0;
}

TEST_F(DocumentHooksTest, TheChunkIsTheVersionPairThenTheProjectChunkInEitherForm)
{
    SeedProject();
    struct Case {
        int fileVersion;
        int major, minor;
        const char* decoderVersion;
    };
    for (const Case& c : {Case{4, 1, 5, "1.5"}, Case{3, 1, 0, "1.0"}}) {
        SCOPED_TRACE(c.decoderVersion);
        bool answer = false;
        const Bytes bytes = Written(c.fileVersion, &answer);
        EXPECT_TRUE(answer);
        ASSERT_GT(bytes.size(), 8u);
        EXPECT_EQ(IntAt(bytes, 0), c.major);
        EXPECT_EQ(IntAt(bytes, 4), c.minor);
        int code = -1;
        const std::vector<std::string> lines = Decoded(Bytes(bytes.begin() + 8, bytes.end()), c.decoderVersion, &code);
        // The decoder fails on a record whose length is not what its fields take in that form: a 1.0 chunk
        // with wide texts (or the reverse) is refused.
        EXPECT_EQ(code, 0);
        std::vector<std::string> kept;
        for (const std::string& line : lines)
            if (line.find(".type ") != std::string::npos || line.find(".name ") != std::string::npos ||
                line.rfind("reliefCount ", 0) == 0 || line.rfind("rasterCount ", 0) == 0)
                kept.push_back(line.substr(0, line.find(" length ")));
        const std::vector<std::string> expected = {"reliefCount 3", "rasterCount 0", "0.type 1", "0.name 57.31|", "1.type 2",
                                                   "1.name 52.31|", "2.type 5", "2.name 50.31|"};
        EXPECT_EQ(kept, expected);
        // Seeds for the read hook's fuzz target, when asked for: the first byte picks the units (a millimetre
        // document read by a plug-in in inches), the rest is the chunk as written.
        if (const char* seeds = std::getenv("KESTROVA_WRITE_FUZZ_SEEDS")) {
            std::ofstream seed(std::string(seeds) + "/hook_written_" + c.decoderVersion, std::ios::binary);
            const char selector = 0;
            seed.write(&selector, 1);
            seed.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        }
        int wrongCode = -1;
        Decoded(Bytes(bytes.begin() + 8, bytes.end()), c.fileVersion == 3 ? "1.5" : "1.0", &wrongCode);
        EXPECT_NE(wrongCode, 0);
    }
}

TEST_F(DocumentHooksTest, AFailedWriteAnswersFalseWhereverItFails)
{
    SeedProject();
    const size_t whole = Written(4).size();
    // Nothing fits; the version pair and nothing after it; the pair and part of the payload.
    for (size_t limit : {size_t(0), size_t(4), size_t(8), size_t(8 + 100), whole - 1}) {
        SCOPED_TRACE(limit);
        LimitedArchive archive(limit);
        archive.SetArchive3dmVersion(4);
        CRhinoFileWriteOptions options;
        EXPECT_FALSE(plugIn().WriteDocument(doc(), archive, options));
        EXPECT_EQ(FIOGetMode(), FIO_STDIO);
        EXPECT_EQ(plugIn().m_olderFile, 0);
    }
    LimitedArchive roomy(whole);
    roomy.SetArchive3dmVersion(3);
    CRhinoFileWriteOptions options;
    EXPECT_TRUE(plugIn().WriteDocument(doc(), roomy, options));
    EXPECT_EQ(plugIn().m_olderFile, 0);
}

// ---- Reading ----

TEST_F(DocumentHooksTest, BothVersionsReadBackEveryOperationAndAnnounceEachInOrder)
{
    for (int fileVersion : {4, 3}) {
        SCOPED_TRACE(fileVersion);
        handler->opman->ClearOperations();
        SeedProject();
        const Bytes bytes = Written(fileVersion);
        // What the open replaces: a current operation of the document that was open before.
        handler->opman->ClearOperations();
        Rop* stale = MakeOperation(ROP_WORKSPACE, L"Old");
        ASSERT_EQ(handler->opman->AddOperation(stale), KRT_OK);
        ASSERT_EQ(handler->SetCurrentOperation(stale), KRT_OK);

        ASSERT_TRUE(Read(bytes, 1));
        EXPECT_EQ(Listed(), "1:W1 2:R1 5:P1");
        EXPECT_EQ(handler->GetCurrentOperations(), nullptr);
        const std::vector<Rop*> ops = ListedOperations();
        ASSERT_EQ(hints.size(), 4u);
        EXPECT_EQ(hints[0].hint, HINT_REBUILD_TREES);
        EXPECT_EQ(hints[0].object, &plugIn());
        for (size_t k = 0; k < ops.size(); ++k) {
            EXPECT_EQ(hints[k + 1].hint, HINT_OPERATION_READ);
            EXPECT_EQ(hints[k + 1].object, ops[k]);
        }
    }
}

TEST_F(DocumentHooksTest, AnEmptyChunkRebuildsTheTreesAndAnnouncesNothing)
{
    const Bytes bytes = Written(4);
    SeedProject();
    ASSERT_TRUE(Read(bytes, 1));
    EXPECT_EQ(Listed(), "");
    EXPECT_EQ(Count(HINT_REBUILD_TREES), 1);
    EXPECT_EQ(Count(HINT_OPERATION_READ), 0);
}

TEST_F(DocumentHooksTest, AVersionNoReaderKnowsIsNamedInOneLineAndLeavesNoProjects)
{
    SeedProject();
    const Bytes good = Written(4);
    const Bytes payload(good.begin() + 8, good.end());
    struct Case {
        Bytes bytes;
        std::string named; // what the one line says
    };
    std::vector<Case> cases = {{Bytes(), "could not be read"}, {Bytes{1, 0, 0}, "could not be read"}};
    for (auto [major, minor] : {std::pair{2, 0}, {1, 4}, {1, 6}, {0, 5}, {-1, 5}}) {
        Bytes bytes = VersionPair(major, minor);
        bytes.insert(bytes.end(), payload.begin(), payload.end());
        cases.push_back({bytes, "version " + std::to_string(major) + "." + std::to_string(minor) + " "});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.named);
        handler->opman->ClearOperations();
        SeedProject();
        std::string printed;
        EXPECT_FALSE(Read(c.bytes, 1, &printed));
        EXPECT_EQ(Listed(), "");
        EXPECT_EQ(Count(HINT_OPERATION_READ), 0);
        EXPECT_EQ(Count(HINT_REBUILD_TREES), 1);
        EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << printed;
        EXPECT_NE(printed.find(c.named), std::string::npos) << printed;
    }
}

TEST_F(DocumentHooksTest, ATemplateEmptiesTheModelAndAMergeKeepsItAndNeitherReads)
{
    SeedProject();
    const Bytes bytes = Written(4);
    ASSERT_TRUE(doc().AddCurveObject(ON_LineCurve(ON_3dPoint(0, 0, 0), ON_3dPoint(1, 0, 0))) != nullptr);
    CObList made;
    handler->LoadHostObjects(&made);
    ASSERT_EQ(handler->GetModelDataBase()->GetCurveList()->GetCount(), 1);

    // A merge: nothing read, nothing changed; the answer is the version read's.
    EXPECT_TRUE(Read(bytes, 0));
    EXPECT_EQ(Listed(), "1:W1 2:R1 5:P1");
    EXPECT_EQ(handler->GetModelDataBase()->GetCurveList()->GetCount(), 1);
    EXPECT_TRUE(hints.empty());
    EXPECT_FALSE(Read(Bytes{1, 0}, 0));

    // From a template: model and projects emptied, nothing read.
    EXPECT_TRUE(Read(bytes, 2));
    EXPECT_EQ(Listed(), "");
    EXPECT_EQ(handler->GetModelDataBase()->GetCurveList()->GetCount(), 0);
    EXPECT_EQ(Count(HINT_OPERATION_READ), 0);
    EXPECT_FALSE(Read(Bytes(), 2));
}

TEST_F(DocumentHooksTest, WithoutTheBrowserNothingIsWrittenOrRead)
{
    SeedProject();
    const Bytes bytes = Written(4);
    plugIn().m_barCreated = false;
    EXPECT_TRUE(Written(4).empty());
    EXPECT_FALSE(Read(bytes, 1));
    EXPECT_EQ(Listed(), "1:W1 2:R1 5:P1");
    EXPECT_TRUE(hints.empty());
}

// A chunk cut short is refused whole: the operation read before the cut is neither kept nor announced, so that
// neither the trees nor a later save see half a project.
TEST_F(DocumentHooksTest, APayloadCutShortKeepsAndAnnouncesNothingAndAnswersFalse)
{
    SeedProject();
    const Bytes whole = Written(4);
    // The chunk's header and its first record whole, then the second record's header alone.
    Ring* list = handler->GetOperationList();
    ASSERT_NE(list, nullptr);
    handler->opman->ClearOperations();
    ASSERT_EQ(handler->opman->AddOperation(MakeOperation(ROP_WORKSPACE, L"W1")), KRT_OK);
    const size_t firstOnly = Written(4).size();
    Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(firstOnly + 8));
    // The counts still say three operations.
    handler->opman->ClearOperations();
    EXPECT_FALSE(Read(cut, 1));
    EXPECT_EQ(Listed(), "");
    EXPECT_EQ(Count(HINT_OPERATION_READ), 0);
    EXPECT_EQ(Count(HINT_REBUILD_TREES), 1) << "the trees are emptied of the document before";
}

TEST_F(DocumentHooksTest, TheUnitsFollowTheOpenedDocumentBeforeTheOperationsAreRead)
{
    SeedProject();
    const Bytes bytes = Written(4);
    struct Case {
        ON::unit_system document;
        int before, after; // the handler's units: 0 inches, 1 millimetres
    };
    const Case cases[] = {
        {ON::millimeters, 0, 1}, {ON::inches, 1, 0}, {ON::millimeters, 1, 1},
        {ON::inches, 0, 0},      {ON::feet, 1, 1},   {ON::feet, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.document)) + " from " + std::to_string(c.before));
        ON_3dmUnitsAndTolerances units = doc().Properties().UnitsAndTolerances();
        units.m_unit_system = c.document;
        doc().Properties().SetUnitsAndTolerances(units);
        if (c.before == 0)
            handler->SetUnitsInches();
        else
            handler->SetUnitsMillimetres();
        TOLLoadPreset(c.before == 0 ? 0 : 1);
        ASSERT_TRUE(Read(bytes, 1));
        EXPECT_EQ(handler->modelUnits, c.after);
        EXPECT_EQ(TOLGetPreset(), c.after);
        // The switch clears the operations; they are read after it, so they stay.
        EXPECT_EQ(Listed(), "1:W1 2:R1 5:P1");
    }
}

} // namespace
