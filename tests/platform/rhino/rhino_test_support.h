#pragma once
// What the host SDK tests share: a watcher that writes every event as a line,
// commands made from a function, user data of both kinds, and a fixture that
// starts each test on a new, empty document.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <stdlib.h>

#include "platform/rhino/CRhinoScript.h"
#include "platform/rhino/rhinoSdk.h"

namespace rhino_test {

// The serial number of an object, as the event lines name it.
inline std::string serial(const CRhinoObject& object) { return std::to_string(object.RuntimeSerialNumber()); }

inline std::string serials(const ON_SimpleArray<const CRhinoObject*>& objects)
{
    std::string text;
    // Appends, not a concatenation: g++ -O2 takes the temporary's insert for an overlapping copy.
    for (int i = 0; i < objects.Count(); ++i) {
        if (i) text += ',';
        text += serial(*objects[i]);
    }
    return text;
}

inline std::string narrow(const wchar_t* text)
{
    std::string out;
    for (; text && *text; ++text) out += static_cast<char>(*text);
    return out;
}

// Writes each event it gets as one line.
class RecordingWatcher : public CRhinoEventWatcher {
public:
    std::vector<std::string> lines;
    // Runs inside OnEndCommand after the line is written (a watcher may unregister itself there).
    std::function<void()> atEndCommand;

    void OnCloseDocument(CRhinoDoc&) override { lines.push_back("close"); }
    void OnNewDocument(CRhinoDoc&) override { lines.push_back("new"); }
    void OnBeginOpenDocument(CRhinoDoc&, const wchar_t*, bool merge, bool reference) override
    {
        lines.push_back(std::string("begin open ") + (merge ? "merge" : "-") + (reference ? " reference" : " -"));
    }
    void OnEndOpenDocument(CRhinoDoc&, const wchar_t*, bool, bool) override { lines.push_back("end open"); }
    void OnBeginSaveDocument(CRhinoDoc&, const wchar_t*, bool) override { lines.push_back("begin save"); }
    void OnEndSaveDocument(CRhinoDoc&, const wchar_t*, bool) override { lines.push_back("end save"); }
    void OnBeginCommand(const CRhinoCommand& command, const CRhinoCommandContext&) override
    {
        lines.push_back("begin " + narrow(const_cast<CRhinoCommand&>(command).EnglishCommandName()));
    }
    void OnEndCommand(const CRhinoCommand& command, const CRhinoCommandContext&, CRhinoCommand::result result) override
    {
        lines.push_back("end " + narrow(const_cast<CRhinoCommand&>(command).EnglishCommandName()) + " " +
                        std::to_string(static_cast<int>(result)));
        if (atEndCommand) atEndCommand();
    }
    void OnAddObject(CRhinoDoc&, CRhinoObject& object) override { lines.push_back("add " + serial(object)); }
    void OnDeleteObject(CRhinoDoc&, CRhinoObject& object) override { lines.push_back("delete " + serial(object)); }
    void OnReplaceObject(CRhinoDoc&, CRhinoObject& old_object, CRhinoObject& new_object) override
    {
        lines.push_back("replace " + serial(old_object) + ">" + serial(new_object));
    }
    void OnUnDeleteObject(CRhinoDoc&, CRhinoObject& object) override { lines.push_back("undelete " + serial(object)); }
    void OnPurgeObject(CRhinoDoc&, CRhinoObject& object) override { lines.push_back("purge " + serial(object)); }
    void OnSelectObject(CRhinoDoc&, const CRhinoObject& object) override
    {
        lines.push_back("select " + serial(object));
    }
    void OnSelectObjects(CRhinoDoc&, const ON_SimpleArray<const CRhinoObject*>& objects) override
    {
        lines.push_back("selects " + serials(objects));
    }
    void OnDeselectObject(CRhinoDoc&, const CRhinoObject& object) override
    {
        lines.push_back("deselect " + serial(object));
    }
    void OnDeselectObjects(CRhinoDoc&, const ON_SimpleArray<const CRhinoObject*>& objects) override
    {
        lines.push_back("deselects " + serials(objects));
    }
    void OnDeselectAllObjects(CRhinoDoc&, int count) override
    {
        lines.push_back("deselect all " + std::to_string(count));
    }
    void OnModifyObjectAttributes(CRhinoDoc&, CRhinoObject& object, const CRhinoObjectAttributes&) override
    {
        lines.push_back("attributes " + serial(object));
    }
    void LayerTableEvent(layer_event event, const CRhinoLayerTable&, int index, const ON_Layer*) override
    {
        lines.push_back("layer " + std::to_string(static_cast<int>(event)) + " " + std::to_string(index));
    }
    void OnDocumentRedraw(CRhinoDoc&) override { lines.push_back("redraw"); }
};

// A command whose body is a function.
class FunctionCommand : public CRhinoCommand {
public:
    FunctionCommand(const wchar_t* name, std::function<result(CRhinoDoc&)> body) : m_name(name), m_body(std::move(body))
    {
        ON_CreateUuid(m_id);
    }
    ON_UUID CommandUUID() override { return m_id; }
    const wchar_t* EnglishCommandName() override { return m_name.c_str(); }
    result RunCommand(const CRhinoCommandContext& context) override { return m_body(context.m_doc); }

private:
    std::wstring m_name;
    std::function<result(CRhinoDoc&)> m_body;
    ON_UUID m_id;
};

// User data carrying a number; copied with its object (copy count 1) and saved with it.
class TravellingData : public ON_UserData {
    ON_OBJECT_DECLARE(TravellingData);

public:
    TravellingData()
    {
        m_userdata_uuid = ON_UuidFromString("0D6A3B7E-51C4-4E0B-9F1A-2C8E5D7B9A31");
        m_userdata_copycount = 1;
    }
    ON_Object* DuplicateObject() const override { return new TravellingData(*this); }
    bool Archive() const override { return true; }
    bool Write(ON_BinaryArchive& archive) const override { return archive.WriteInt(number); }
    bool Read(ON_BinaryArchive& archive) override { return archive.ReadInt(&number); }

    int number = 0;
};

// User data that stays with the object it was put on (copy count 0) and is never saved.
class StayingData : public ON_UserData {
    ON_OBJECT_DECLARE(StayingData);

public:
    StayingData()
    {
        m_userdata_uuid = ON_UuidFromString("6F2D8C41-3B9E-4A57-8D0C-E1F4A2B6C793");
        m_userdata_copycount = 0;
    }
    ON_Object* DuplicateObject() const override { return new StayingData(*this); }
};

// Each test starts with a new, empty document and a registered recording watcher.
class DocumentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RhinoApp().FileNew();
        doc().EnableUndoRecording(true);
        watcher.Register();
    }
    void TearDown() override
    {
        watcher.UnRegister();
        RhinoApp().FileNew();
    }

    CRhinoDoc& doc() { return *RhinoApp().ActiveDoc(); }
    // A line from (x0, 0, 0) to (x0 + 1, 0, 0).
    const CRhinoCurveObject* addLine(double x0)
    {
        return doc().AddCurveObject(ON_LineCurve(ON_3dPoint(x0, 0, 0), ON_3dPoint(x0 + 1, 0, 0)));
    }
    // Runs the body as a command of that name.
    CRhinoCommand::result run(const wchar_t* name, std::function<CRhinoCommand::result(CRhinoDoc&)> body)
    {
        FunctionCommand command(name, std::move(body));
        return RhinoApp().RunCommand(command);
    }

    RecordingWatcher watcher;
};

// A document test with the host's own commands and a fresh folder of its own, removed afterwards.
class FolderDocumentTest : public DocumentTest {
protected:
    explicit FolderDocumentTest(const char* prefix) : m_prefix(prefix) {}
    void SetUp() override
    {
        DocumentTest::SetUp();
        RhinoInstallHostCommands();
        std::string pattern = (std::filesystem::temp_directory_path() / (m_prefix + "-XXXXXX")).string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
    }
    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        DocumentTest::TearDown();
    }
    // The path as the host's wide-character calls take it (our test paths are ASCII).
    static std::wstring wide(const std::filesystem::path& path)
    {
        const std::string text = path.string();
        return std::wstring(text.begin(), text.end());
    }

    std::filesystem::path folder;

private:
    std::string m_prefix;
};

} // namespace rhino_test
