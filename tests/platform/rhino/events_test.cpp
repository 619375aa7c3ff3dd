// The order of the host's events, as a watcher sees them.

#include <functional>
#include <thread>

#include "platform/rhino/event_watcher_observer.h"
#include "rhino_test_support.h"

namespace {

using rhino_test::DocumentTest;
using Lines = std::vector<std::string>;

class Events : public DocumentTest {};

TEST_F(Events, AddAndDeleteAnnounceTheObject)
{
    const CRhinoCurveObject* line = addLine(0);
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(doc().DeleteObject(line));
    EXPECT_EQ(watcher.lines, (Lines{"add 1", "delete 1"}));
    EXPECT_FALSE(doc().DeleteObject(line)) << "a deleted object cannot be deleted again";
}

TEST_F(Events, MovingTwoSelectedCurvesReplacesEachThenSelectsTheNewOnes)
{
    const CRhinoObject* a = addLine(0);
    const CRhinoObject* b = addLine(5);
    ON_SimpleArray<const CRhinoObject*> both;
    both.Append(a);
    both.Append(b);
    ASSERT_EQ(doc().SelectObjects(both), 2);
    watcher.lines.clear();

    const CRhinoCommand::result result = run(L"Move", [&](CRhinoDoc& d) {
        return d.TransformObjects(both, ON_Xform::Translation(ON_3dPoint(0, 2, 0))) == 2 ? CRhinoCommand::success
                                                                                         : CRhinoCommand::failure;
    });
    EXPECT_EQ(result, CRhinoCommand::success);
    EXPECT_EQ(watcher.lines, (Lines{"begin Move", "replace 1>3", "delete 1", "add 3", "replace 2>4", "delete 2",
                                    "add 4", "select 3", "select 4", "end Move 0"}));
}

TEST_F(Events, UndoOfADeleteUndeletesAndUndoOfAnAddDeletes)
{
    const CRhinoObject* kept = nullptr;
    run(L"AddOne", [&](CRhinoDoc&) { return (kept = addLine(0)) ? CRhinoCommand::success : CRhinoCommand::failure; });
    run(L"DeleteOne",
        [&](CRhinoDoc& d) { return d.DeleteObject(kept) ? CRhinoCommand::success : CRhinoCommand::failure; });
    watcher.lines.clear();
    ASSERT_TRUE(doc().Undo());
    EXPECT_EQ(watcher.lines, Lines{"undelete 1"});
    ASSERT_TRUE(doc().Undo());
    EXPECT_EQ(watcher.lines, (Lines{"undelete 1", "delete 1"}));
    EXPECT_FALSE(doc().Undo()) << "nothing left to undo";
}

TEST_F(Events, SelectionEventsByHowManyChange)
{
    const CRhinoObject* a = addLine(0);
    const CRhinoObject* b = addLine(2);
    const CRhinoObject* c = addLine(4);
    watcher.lines.clear();

    a->Select(true);
    ON_SimpleArray<const CRhinoObject*> others;
    others.Append(b);
    others.Append(c);
    doc().SelectObjects(others);
    EXPECT_EQ(watcher.lines, (Lines{"select 1", "selects 2,3"}));

    watcher.lines.clear();
    EXPECT_EQ(doc().UnselectAll(), 3);
    EXPECT_EQ(doc().UnselectAll(), 0) << "nothing selected: no event";
    EXPECT_EQ(doc().SelectAll(), 3);
    a->Select(false);
    ON_SimpleArray<const CRhinoObject*> rest;
    rest.Append(b);
    rest.Append(c);
    doc().SelectObjects(rest, false);
    EXPECT_EQ(watcher.lines, (Lines{"deselect all 3", "selects 1,2,3", "deselect 1", "deselects 2,3"}));
}

// Parts of an object: the object enters the selection with its first selected part and leaves it with its last;
// deselecting the object, or all, takes its parts along.
TEST_F(Events, SubObjectSelectionEventsByWholeObject)
{
    const CRhinoObject* a = addLine(0);
    const CRhinoObject* b = addLine(2);
    const ON_COMPONENT_INDEX first(ON_COMPONENT_INDEX::brep_face, 0), second(ON_COMPONENT_INDEX::brep_face, 1);
    struct Step {
        const char* what;
        std::function<void()> act;
        Lines events;
    };
    const Step steps[] = {
        {"first part", [&] { EXPECT_EQ(a->SelectSubObject(first), 1); }, {"select 1"}},
        {"second part", [&] { EXPECT_EQ(a->SelectSubObject(second), 2); }, {}},
        {"the same part again", [&] { a->SelectSubObject(second); }, {}},
        {"one part off", [&] { EXPECT_EQ(a->SelectSubObject(first, false), 1); }, {}},
        {"last part off", [&] { EXPECT_EQ(a->SelectSubObject(second, false), 0); }, {"deselect 1"}},
        {"a part not selected, off", [&] { a->SelectSubObject(second, false); }, {}},
        {"parts, then the whole object off",
         [&] {
             a->SelectSubObject(first);
             a->Select(false);
             EXPECT_FALSE(a->IsSubObjectSelected(first));
         },
         {"select 1", "deselect 1"}},
        {"parts of two objects, then all off",
         [&] {
             a->SelectSubObject(first);
             b->SelectSubObject(second);
             EXPECT_EQ(doc().UnselectAll(), 2);
             EXPECT_EQ(a->IsSelected(true), 0);
         },
         {"select 1", "select 2", "deselect all 2"}},
    };
    for (const Step& step : steps) {
        watcher.lines.clear();
        step.act();
        EXPECT_EQ(watcher.lines, step.events) << step.what;
    }
    EXPECT_EQ(a->IsSelected(true), 0);
    EXPECT_EQ(a->SelectSubObject(first), 1);
    EXPECT_EQ(a->IsSelected(true), 3) << "partly selected";
    EXPECT_TRUE(a->IsSubObjectHighlighted(first));
}

TEST_F(Events, HideAndShowChangeTheAttributes)
{
    const CRhinoObject* line = addLine(0);
    line->Select(true);
    watcher.lines.clear();
    EXPECT_TRUE(doc().HideObject(line));
    EXPECT_TRUE(line->IsHidden());
    EXPECT_FALSE(line->IsVisible());
    EXPECT_EQ(line->IsSelected(), 0);
    EXPECT_TRUE(doc().ShowObject(line));
    EXPECT_TRUE(line->IsVisible());
    doc().Redraw();
    EXPECT_EQ(watcher.lines, (Lines{"deselect 1", "attributes 1", "attributes 1", "redraw"}));
}

TEST_F(Events, NewClosesThenOpensAnEmptyDocument)
{
    addLine(0);
    watcher.lines.clear();
    ASSERT_TRUE(RhinoApp().FileNew());
    EXPECT_EQ(watcher.lines, (Lines{"close", "new"}));
    EXPECT_TRUE(doc().Objects().empty());
}

TEST_F(Events, WatchersInRegistrationOrderAndOnlyWhileEnabled)
{
    rhino_test::RecordingWatcher second;
    second.Register();
    std::vector<std::string> order;
    struct Tagger : CRhinoEventWatcher {
        std::vector<std::string>* order;
        std::string tag;
        void OnAddObject(CRhinoDoc&, CRhinoObject&) override { order->push_back(tag); }
    } first, last;
    first.order = last.order = &order;
    first.tag = "first";
    last.tag = "last";
    first.Register();
    last.Register();
    addLine(0);
    first.Enable(false);
    addLine(1);
    EXPECT_EQ(order, (std::vector<std::string>{"first", "last", "last"}));
    EXPECT_EQ(second.lines, (Lines{"add 1", "add 2"}));
}

// The observer hears every call that turns a watcher on or off, a repeated one included, after it took effect.
TEST_F(Events, TheWatcherObserverHearsEachCallAfterItTookEffect)
{
    rhino_test::RecordingWatcher watcher;
    std::vector<std::string> heard;
    const EventWatcherObserverFn previous = SetEventWatcherObserver(
        [](const CRhinoEventWatcher& w, WatcherCall call, void* context) {
            static const char* const names[] = {"registered", "unregistered", "enabled", "disabled"};
            static_cast<std::vector<std::string>*>(context)->push_back(std::string(names[static_cast<int>(call)]) +
                                                                       (w.IsRegistered() ? " in" : " out") +
                                                                       (w.IsEnabled() ? " on" : " off"));
        },
        &heard);
    watcher.Register();
    watcher.Enable(false);
    watcher.UnRegister();
    watcher.UnRegister();
    watcher.Enable(true);
    SetEventWatcherObserver(previous, nullptr);
    watcher.Register();
    EXPECT_EQ(heard, (std::vector<std::string>{"registered in on", "disabled in off", "unregistered out off",
                                               "unregistered out off", "enabled out on"}));
}

TEST_F(Events, AWatcherThatUnregistersItselfAtTheEndOfACommandGetsNothingMore)
{
    rhino_test::RecordingWatcher leaving;
    rhino_test::RecordingWatcher after;
    leaving.Register();
    after.Register();
    leaving.atEndCommand = [&] { leaving.UnRegister(); };
    run(L"AddLine", [&](CRhinoDoc&) { return addLine(0) ? CRhinoCommand::success : CRhinoCommand::failure; });
    addLine(3);
    EXPECT_EQ(leaving.lines, (Lines{"begin AddLine", "add 1", "end AddLine 0"}));
    EXPECT_EQ(after.lines, (Lines{"begin AddLine", "add 1", "end AddLine 0", "add 2"}))
        << "a watcher after it in the list still gets the event being dispatched";
}

TEST_F(Events, CancelInsideACommandEndsItWithCancel)
{
    const CRhinoCommand::result result = run(L"Long", [&](CRhinoDoc&) {
        RhinoApp().RunScript(L"!");
        return CRhinoCommand::success;
    });
    EXPECT_EQ(result, CRhinoCommand::cancel);
    EXPECT_EQ(watcher.lines, (Lines{"begin Long", "end Long 1"}));
    EXPECT_FALSE(RhinoApp().InCommand());
}

TEST_F(Events, CommandsRunByNameAndNotInsideAnother)
{
    rhino_test::FunctionCommand inner(L"InnerCmd", [](CRhinoDoc&) { return CRhinoCommand::success; });
    rhino_test::FunctionCommand outer(L"OuterCmd", [](CRhinoDoc&) {
        return RhinoApp().RunCommandByName(L"innercmd") == CRhinoCommand::failure ? CRhinoCommand::success
                                                                                  : CRhinoCommand::failure;
    });
    EXPECT_EQ(RhinoApp().RunCommandByName(L"OUTERCMD"), CRhinoCommand::success);
    EXPECT_EQ(RhinoApp().RunScript(L"InnerCmd OuterCmd"), 1);
    EXPECT_EQ(RhinoApp().RunCommandByName(L"NoSuchCommand"), CRhinoCommand::unknown_command);
    rhino_test::FunctionCommand twin(L"innerCMD", [](CRhinoDoc&) { return CRhinoCommand::failure; });
    EXPECT_EQ(RhinoApp().FindCommand(L"InnerCmd"), &inner) << "a second command of a taken name is refused";
}

TEST_F(Events, LayerChangesAreAnnounced)
{
    ON_Layer layer;
    layer.m_name = L"Cuts";
    const int index = doc().LayerTable().AddLayer(layer);
    ASSERT_EQ(index, 1);
    EXPECT_EQ(doc().LayerTable().AddLayer(layer), -1) << "the name is taken";
    ON_Layer hidden = doc().LayerTable()[index];
    hidden.m_bVisible = false;
    EXPECT_TRUE(doc().LayerTable().ModifyLayer(hidden, index));
    EXPECT_TRUE(doc().LayerTable().SetCurrentLayerIndex(index));
    EXPECT_EQ(watcher.lines, (Lines{"layer 0 1", "layer 3 1", "layer 5 1"}));

    const CRhinoObject* line = addLine(0);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->Attributes().m_layer_index, 1) << "new objects go on the current layer";
    EXPECT_FALSE(line->IsVisible()) << "its layer is hidden";
    EXPECT_FALSE(line->IsSelectable());
}

TEST_F(Events, AChangeFromAWorkerThreadFails)
{
    const CRhinoObject* line = addLine(0);
    bool added = true, deleted = true;
    testing::internal::CaptureStdout();
    std::thread worker([&] {
        added = doc().AddPointObject(ON_3dPoint(1, 2, 3)) != nullptr;
        deleted = doc().DeleteObject(line);
    });
    worker.join();
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(added);
    EXPECT_FALSE(deleted);
    EXPECT_FALSE(line->IsDeleted());
    EXPECT_NE(said.find("interface thread"), std::string::npos) << said;
    EXPECT_EQ(said.find("interface thread"), said.rfind("interface thread")) << "said once";
    EXPECT_EQ(watcher.lines, Lines{"add 1"});
}

} // namespace
