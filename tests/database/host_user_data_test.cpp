// User data on host objects: the link record that is never saved and the
// number-and-text record that files carry, their class records, copies and
// self-assignment, which of them a look-up finds, the archive body written
// and read back (and cut short), and a saved document read by an independent
// decoder, then opened and saved again unchanged.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "database/CTarnwickUserData.h"
#include "database/host_fixtures.h"

using bridge_test::BridgeTest;

namespace {

// User data of another class that happens to use the link's id.
class ForeignData : public ON_UserData {
public:
    // Takes the link's id but has its own class, so a look-up by id finds it and only a check of
    // the class can tell it apart. The copy count of 1 lets it travel with copies of the host
    // object.
    ForeignData()
    {
        m_userdata_uuid = CMObjIdUuid;
        m_userdata_copycount = 1;
    }
    // Hands out a new heap object that belongs to the caller.
    ON_Object* DuplicateObject() const override { return new ForeignData(*this); }
};

// Opened in binary mode so that no byte is translated, since whole documents are compared with it.
// A file that cannot be opened gives an empty string, not an error.
std::string readBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A temporary folder removed with its files.
struct Folder {
    std::filesystem::path path;
    // mkdtemp fills in the X characters within the string and creates the folder. If that fails
    // the path stays empty, which a test must check before writing into it.
    Folder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "kestrova-userdata-XXXXXX").string();
        if (mkdtemp(pattern.data())) path = pattern;
    }
    // Uses the form that reports through an error code, because an exception leaving a destructor
    // would end the whole test run. With an empty path there is nothing to remove.
    ~Folder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

} // namespace

// Files refer to user data by class id, so the ids are pinned here as literal text: changing one
// would cut off records that are already saved.
TEST(HostUserData, ClassRecordsAndDefaults)
{
    struct Case {
        const char* className;
        const char* uuid;
        const wchar_t* description;
        bool archived;
    } cases[] = {
        {"CMObjId", "5B347951-565F-4C87-B84C-685ED7F5F837", L"TarnwickUserData", false},
        {"CTarnwickUserData", "9705F2C4-89BA-4827-8B84-CDD269CB0096", L"KestrovaUserData", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.className);
        const ON_ClassId* record = ON_ClassId::ClassId(c.className);
        // The record is fetched by name here and by id below, and both ways must lead to the same
        // one.
        ASSERT_NE(record, nullptr);
        EXPECT_STREQ(record->BaseClassName(), "ON_UserData");
        EXPECT_EQ(record->Uuid(), ON_UuidFromString(c.uuid));
        EXPECT_EQ(ON_ClassId::ClassId(ON_UuidFromString(c.uuid)), record) << "the first class of its id";
        // Created through the class record, the way a file reader must do it when it knows only
        // the id. The pointer frees the object at the end of the round.
        std::unique_ptr<ON_Object> made(record->Create());
        ON_UserData* data = dynamic_cast<ON_UserData*>(made.get());
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->ClassId(), record);
        EXPECT_EQ(data->m_userdata_uuid, ON_UuidFromString(c.uuid));
        EXPECT_EQ(data->m_userdata_copycount, 1);
        ON_wString description;
        EXPECT_TRUE(data->GetDescription(description));
        EXPECT_EQ(description, ON_wString(c.description));
        EXPECT_EQ(data->Archive(), c.archived);
    }
    const CMObjId link;
    // A fresh link is -1 throughout, as 0 would already be a valid first position.
    EXPECT_EQ(link.m_firstIndex, -1);
    EXPECT_EQ(link.m_count, -1);
    EXPECT_EQ(link.m_kind, -1);
    const CTarnwickUserData tag;
    EXPECT_EQ(tag.m_number, 0);
    EXPECT_TRUE(tag.m_text.IsEmpty());
}

TEST(HostUserData, CopiesCarryTheValuesAndSelfAssignmentChangesNothing)
{
    CMObjId link;
    link.m_firstIndex = 3;
    link.m_count = 4;
    link.m_kind = 16;
    // The expression yields the object itself, so this is a self-assignment. An operator that
    // cleared its target before copying would lose the values.
    link = *&link;
    EXPECT_EQ(link.m_firstIndex, 3);
    EXPECT_EQ(link.m_count, 4);
    EXPECT_EQ(link.m_kind, 16);
    // The duplicate is a separate heap object owned by the test.
    std::unique_ptr<CMObjId> linkCopy(link.Duplicate());
    ASSERT_NE(linkCopy, nullptr);
    EXPECT_EQ(linkCopy->m_firstIndex, 3);
    EXPECT_EQ(linkCopy->m_count, 4);
    EXPECT_EQ(linkCopy->m_kind, 16);
    EXPECT_EQ(linkCopy->m_userdata_uuid, CMObjIdUuid);

    CTarnwickUserData tag;
    tag.m_number = 7;
    tag.m_text = L"abc";
    tag = *&tag;
    EXPECT_EQ(tag.m_number, 7);
    EXPECT_EQ(tag.m_text, ON_wString(L"abc"));
    std::unique_ptr<CTarnwickUserData> tagCopy(tag.Duplicate());
    ASSERT_NE(tagCopy, nullptr);
    EXPECT_EQ(tagCopy->m_number, 7);
    EXPECT_EQ(tagCopy->m_text, ON_wString(L"abc"));
    const CTarnwickUserData constructed(tag);
    EXPECT_EQ(constructed.m_number, 7);
    EXPECT_EQ(constructed.m_userdata_uuid, CTarnwickUserDataUuid);
}

TEST(HostUserData, TheBodyIsANumberAndATextAndACutBodyFails)
{
    CTarnwickUserData tag;
    tag.m_number = 7;
    tag.m_text = L"abc";
    ON_BinaryArchiveBuffer out(ON::write);
    ASSERT_TRUE(tag.Write(out));
    const std::vector<unsigned char> body = out.Bytes();
    // Four bytes for the number 7, four for the length 3, both low byte first, then two bytes per
    // character with no terminator: 4 + 4 + 6 = 14 bytes.
    const std::vector<unsigned char> golden = {7, 0, 0, 0, 3, 0, 0, 0, 'a', 0, 'b', 0, 'c', 0};
    EXPECT_EQ(body, golden);

    ON_BinaryArchiveBuffer in(ON::read, body.data(), body.size());
    CTarnwickUserData read;
    ASSERT_TRUE(read.Read(in));
    EXPECT_EQ(read.m_number, 7);
    EXPECT_EQ(read.m_text, ON_wString(L"abc"));

    // Cut inside the number, inside the count, inside the text: each read stops and fails.
    for (std::size_t cut : {0u, 3u, 6u, 9u, 13u}) {
        SCOPED_TRACE(cut);
        ON_BinaryArchiveBuffer shortIn(ON::read, body.data(), cut);
        CTarnwickUserData partial;
        EXPECT_FALSE(partial.Read(shortIn));
        EXPECT_TRUE(partial.m_text.IsEmpty());
    }
}

TEST_F(BridgeTest, ALookupFindsTheLinkOnlyWhenItIsOne)
{
    // A host object with the saved user data only is not bound; one with both is.
    CRhinoPointObject* tagged = doc().AddPointObject(ON_3dPoint(0, 0, 0));
    ASSERT_TRUE(tagged->AttachUserData(new CTarnwickUserData()));
    // The object does carry user data, but under another id, so it must still count as unbound.
    EXPECT_EQ(CMObjId::Find(tagged), nullptr);
    EXPECT_EQ(CMObjId::Cast(tagged->GetUserData(CTarnwickUserDataUuid)), nullptr);
    ASSERT_TRUE(db.SetHostObjectLink(tagged, 2, 1, 8));
    EXPECT_EQ(linkOf(tagged), "2,1,8");
    EXPECT_NE(CTarnwickUserData::Cast(tagged->GetUserData(CTarnwickUserDataUuid)), nullptr);

    // Data of another class under the link's id is no link, and the link cannot be attached beside it.
    CRhinoPointObject* foreign = doc().AddPointObject(ON_3dPoint(1, 0, 0));
    ASSERT_TRUE(foreign->AttachUserData(new ForeignData()));
    EXPECT_EQ(CMObjId::Find(foreign), nullptr);
    // The message is part of the expected behaviour and is compared in full, line end included.
    // The capture is closed before the call with a null host, whose output is not checked.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(db.SetHostObjectLink(foreign, 0, 1, 8));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Unable to attach Kestrova User Data.\n");
    EXPECT_EQ(linkOf(foreign), "none");
    EXPECT_FALSE(db.SetHostObjectLink(nullptr, 0, 1, 8));
}

TEST_F(BridgeTest, SettingALinkTwiceChangesItInPlaceAndItFollowsTheObject)
{
    CRhinoCurveObject* line = addCurve(ON_LineCurve(ON_3dPoint(0, 0, 0), ON_3dPoint(1, 0, 0)));
    ASSERT_TRUE(db.SetHostObjectLink(line, 0, 1, 8));
    const CMObjId* first = CMObjId::Find(line);
    // Comparing addresses shows that the second call changed the existing record. A replacement
    // would leave earlier pointers to it dangling.
    ASSERT_TRUE(db.SetHostObjectLink(line, 5, 3, 16));
    EXPECT_EQ(CMObjId::Find(line), first) << "the same record, overwritten";
    EXPECT_EQ(linkOf(line), "5,3,16");
    int records = 0;
    // Walks the chain of user data, as a look-up would return only one record and so could not
    // reveal a second.
    for (const ON_UserData* data = line->FirstUserData(); data; data = data->Next()) ++records;
    EXPECT_EQ(records, 1);

    // A transformed object is a new object that carries a copy of the link.
    const CRhinoObject* moved =
        doc().TransformObject(CRhinoObjRef(line), ON_Xform::Translation(ON_3dPoint(0, 2, 0)), true);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(linkOf(moved), "5,3,16");
    // The copy must be a record of its own, so that changing the link of the moved object leaves
    // the original's alone.
    EXPECT_NE(CMObjId::Find(moved), first);
}

// The link holds positions in a list that exists only in memory and would mean nothing after
// reopening, whereas the number and text must survive.
TEST_F(BridgeTest, SavedDocumentHoldsTheTaggedNumberAndTextButNoLink)
{
    Folder folder;
    ASSERT_FALSE(folder.path.empty());
    CRhinoPointObject* point = doc().AddPointObject(ON_3dPoint(1, 2, 3));
    CTarnwickUserData* tag = new CTarnwickUserData();
    tag->m_number = 7;
    tag->m_text = L"abc";
    ASSERT_TRUE(point->AttachUserData(tag));
    ASSERT_TRUE(db.SetHostObjectLink(point, 0, 1, 8));
    const std::filesystem::path saved = folder.path / "tagged.kdoc";
    ASSERT_TRUE(RhinoApp().FileSave(saved.wstring().c_str(), CRhinoFileWriteOptions()));
    // Only when this variable is set is the document also copied out as a fuzzing seed; an
    // ordinary run writes nothing outside its temporary folder.
    if (const char* seeds = std::getenv("KESTROVA_WRITE_FUZZ_SEEDS"))
        std::filesystem::copy_file(saved, std::filesystem::path(seeds) / "tarnwick_user_data",
                                   std::filesystem::copy_options::overwrite_existing);

    const std::filesystem::path listing = folder.path / "listing.txt";
    const std::string command = "/usr/bin/python3 " KESTROVA_TEST_TOOLS "/document_user_data.py \"" + saved.string() +
                                "\" > \"" + listing.string() + "\"";
    // The decoder runs as a separate process, so a mistake shared by the program's own writer and
    // reader cannot hide. Its output is shown if it fails.
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << readBytes(listing);
    // The body in hexadecimal is the same 14 bytes as in the body test: 07000000, 03000000, then
    // 6100, 6200 and 6300. A saved link would add another user data line.
    const std::string expected = "object 0 class C213473E-3AB1-41EF-9561-670D8CA72DF2 geometry "
                                 "5838EAE5-F900-44D1-A783-0328F2C94D6C\n"
                                 "user data 0.0 class 9705F2C4-89BA-4827-8B84-CDD269CB0096 id "
                                 "9705F2C4-89BA-4827-8B84-CDD269CB0096 copies 1 body 0700000003000000610062006300\n"
                                 "tarnwick 0.0 7 abc\n";
    EXPECT_EQ(readBytes(listing), expected) << "the link is never saved";

    // Opened again: the tag is back, the link is not; saved again: the same bytes.
    ASSERT_TRUE(RhinoApp().FileOpen(saved.wstring().c_str()));
    // Opening replaces the document's contents, so objects are fetched afresh from here on and the
    // earlier pointers are not used again.
    ASSERT_EQ(doc().Objects().size(), 1u);
    const CRhinoObject* opened = doc().Objects()[0];
    const CTarnwickUserData* back = CTarnwickUserData::Cast(opened->GetUserData(CTarnwickUserDataUuid));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->m_number, 7);
    EXPECT_EQ(back->m_text, ON_wString(L"abc"));
    EXPECT_EQ(CMObjId::Find(opened), nullptr);
    const std::filesystem::path again = folder.path / "again.kdoc";
    ASSERT_TRUE(RhinoApp().FileSave(again.wstring().c_str(), CRhinoFileWriteOptions()));
    // Equal bytes mean that the reader dropped nothing the writer needs, and that the writer puts
    // nothing into the file that varies from one save to the next.
    EXPECT_EQ(readBytes(again), readBytes(saved));
}
