#pragma once
// The regeneration tests' fixture: a fresh host document and command handler, a receiver of the broadcast
// that stands in for the browser (it lists a new operation on hint 2011 unless there is no project), the
// script's lines and what the message boxes said, host curves as model objects, and projects and operations
// made through the handler's own commit.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "database/MDataBase.h"
#include "database/model_fixtures.h"
#include "framework/KdrDoc.h"
#include "kernel/foundation/ring.h"
#include "kernel/foundation/run_state.h"
#include "kernel/foundation/status.h"
#include "platform/mfc/dialog_lines.h"
#include "platform/rhino/rhino_test_support.h"
#include "plugin/KestrovaCmdHandler.h"
#include "plugin/OperationRequest.h"
#include "project/ROpman.h"
#include "project/RasterImage.h"
#include "project/Rop.h"

namespace regen_test {

struct Hint {
    int hint;
    void* object;
};

class RegenerationTest : public rhino_test::DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        handler = CKestrovaCmdHandler::GetInstance();
        ASSERT_NE(handler, nullptr);
        opman = handler->opman;
        m_previousSource = ScriptSetLineSource(&lines);
        m_previousReceiver = CKdrDoc::GetInstance()->SetHintReceiver(&RegenerationTest::Receive, this);
        KRTEndProgressOperation();
    }
    void TearDown() override
    {
        CKdrDoc::GetInstance()->SetHintReceiver(m_previousReceiver, nullptr);
        ScriptSetLineSource(m_previousSource);
        FreeModelObjects();
        CKestrovaCmdHandler::ReleaseInstance();
        EXPECT_EQ(KRTIsOperationRunning(), 0);
        EXPECT_EQ(KRTIsAborted(), 0);
        DocumentTest::TearDown();
    }

    // The browser's part: a new operation joins the list on hint 2011, unless it needs a project and there
    // is none (then it is refused, as the browser refuses it).
    static void Receive(void* context, void*, int hint, void* object)
    {
        auto* self = static_cast<RegenerationTest*>(context);
        self->hints.push_back({hint, object});
        if (hint != 2011 || !object || !self->browserLists) return;
        Rop* rop = static_cast<Rop*>(object);
        if (self->opman->ContainsOperation(rop)) return;
        if (rop->type != ROP_WORKSPACE && !self->opman->FindProject(nullptr)) return;
        self->opman->AddOperation(rop);
    }

    // The messages the boxes showed, in order.
    std::vector<std::wstring> Messages() const
    {
        std::vector<std::wstring> shown;
        for (const std::wstring& text : lines.printed)
            if (text.rfind(L"message: ", 0) == 0) shown.push_back(text.substr(9));
        return shown;
    }
    int HintsOf(int hint) const
    {
        int n = 0;
        for (const Hint& h : hints) n += h.hint == hint ? 1 : 0;
        return n;
    }
    int Listed() const { return LSTCount(opman->operations); }

    // ---- Requests ----
    // A committed project of width x length at the origin with that resolution; the listed workspace.
    Rop* CommitProject(double width, double length, int resolution)
    {
        OperationRequest* request = nullptr;
        EXPECT_EQ(OperationRequestCreate(ROP_WORKSPACE, L"Project", nullptr, &request), KRT_OK);
        request->workspace = static_cast<RopWorkspaceParams*>(std::calloc(1, sizeof(RopWorkspaceParams)));
        request->workspace->width = width;
        request->workspace->length = length;
        request->workspace->resolution = resolution;
        EXPECT_EQ(opman->CommitOperation(request), KRT_OK);
        OperationRequestRelease(&request);
        Rop* project = opman->FindProject(nullptr);
        EXPECT_NE(project, nullptr);
        return project;
    }
    // A picture of w x h pixels, every pixel grey `value`.
    static CRasterImage* GreyPicture(int w, int h, BYTE value)
    {
        auto* picture = new CRasterImage();
        EXPECT_TRUE(picture->Create(DWORD(w), DWORD(h), 24));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) picture->SetPixelColor(x, y, RGBQUAD{value, value, value, 0});
        return picture;
    }
    // A request for a new relief of the picture placed at the origin over sizeX x sizeY units.
    static OperationRequest* ReliefRequest(CRasterImage* picture, double sizeX, double sizeY, double height,
                                           int mode = COMBINE_UNITE)
    {
        OperationRequest* request = nullptr;
        EXPECT_EQ(OperationRequestCreate(ROP_RELIEF, L"Relief", nullptr, &request), KRT_OK);
        auto* block = static_cast<RopReliefParams*>(std::calloc(1, sizeof(RopReliefParams)));
        std::wcscpy(block->name, L"Relief");
        block->combineMode = mode;
        block->weightRed = block->weightGreen = block->weightBlue = 255;
        block->height = height;
        block->sizeX = sizeX;
        block->sizeY = sizeY;
        block->image = picture;
        block->curves = static_cast<RopObjectRefs*>(std::calloc(1, sizeof(RopObjectRefs)));
        request->relief = block;
        return request;
    }
    // A reference record holding the model objects.
    static RopObjectRefs* Refs(const std::vector<CObject*>& objects)
    {
        auto* refs = static_cast<RopObjectRefs*>(std::calloc(1, sizeof(RopObjectRefs)));
        EXPECT_EQ(LSTCreate(int(sizeof(void*)), &refs->objects), KRT_OK);
        for (CObject* object : objects) EXPECT_EQ(LSTAppend(refs->objects, &object), KRT_OK);
        return refs;
    }
    static OperationRequest* SweepRequest(RopObjectRefs* rails, int fill, double height)
    {
        OperationRequest* request = nullptr;
        EXPECT_EQ(OperationRequestCreate(ROP_SWEEP, L"Sweep", nullptr, &request), KRT_OK);
        auto* block = static_cast<RopSweepParams*>(std::calloc(1, sizeof(RopSweepParams)));
        std::wcscpy(block->name, L"Sweep");
        block->combineMode = COMBINE_UNITE;
        block->section = SECTION_LINEAR;
        block->secPt1 = Point3{0.2, 0.0, 0.0};
        block->secPt2 = Point3{0.0, 0.0, height};
        block->fill = fill;
        block->rails = rails;
        request->sweep = block;
        return request;
    }
    static OperationRequest* PuffRequest(RopObjectRefs* borders, int shape, double maxHeight)
    {
        OperationRequest* request = nullptr;
        EXPECT_EQ(OperationRequestCreate(ROP_PUFF, L"Puff", nullptr, &request), KRT_OK);
        auto* block = static_cast<RopPuffParams*>(std::calloc(1, sizeof(RopPuffParams)));
        std::wcscpy(block->name, L"Puff");
        block->profileH = 1.0;
        block->profileR = 1.0;
        block->maxHeight = maxHeight;
        block->shape = shape;
        block->combineMode = COMBINE_UNITE;
        block->borderCurves = borders;
        request->puff = block;
        return request;
    }

    // ---- Host curves as model objects of the handler's database ----
    std::vector<CObject*> Import(CRhinoObject* host)
    {
        model_test::ObjectList made{};
        handler->GetModelDataBase()->AddHostObject(host, &made);
        return model_test::entriesOf(made);
    }
    CObject* Circle(double cx, double cy, double r)
    {
        ON_Circle circle;
        EXPECT_TRUE(circle.Create(ON_3dPoint(cx + r, cy, 0), ON_3dPoint(cx, cy + r, 0), ON_3dPoint(cx - r, cy, 0)));
        const std::vector<CObject*> made = Import(doc().AddCurveObject(circle));
        EXPECT_EQ(made.size(), 1u);
        return made.empty() ? nullptr : made[0];
    }
    CObject* Line(double x0, double y0, double x1, double y1)
    {
        const std::vector<CObject*> made =
            Import(doc().AddCurveObject(ON_LineCurve(ON_3dPoint(x0, y0, 0), ON_3dPoint(x1, y1, 0))));
        EXPECT_EQ(made.size(), 1u);
        return made.empty() ? nullptr : made[0];
    }
    void FreeModelObjects()
    {
        MDataBase* db = handler ? handler->GetModelDataBase() : nullptr;
        if (!db) return;
        std::set<CObject*> objects;
        for (CMObList* list : {&db->m_curveList, &db->m_surfaceList, &db->m_otherList})
            for (POSITION at = list->GetHeadPosition(); at != nullptr;) objects.insert(list->GetNext(at));
        for (CMObList* list : {&db->m_curveList, &db->m_curveSelection, &db->m_deletedCurveList, &db->m_surfaceList,
                               &db->m_surfaceSelection, &db->m_deletedSurfaceList, &db->m_otherList,
                               &db->m_deletedOtherList, &db->m_otherSelection})
            list->RemoveAll();
        for (CObject* object : objects) delete object;
    }

    CKestrovaCmdHandler* handler = nullptr;
    CROpman* opman = nullptr;
    ScriptLineQueue lines;
    std::vector<Hint> hints;
    bool browserLists = true;

private:
    ScriptLineSource* m_previousSource = nullptr;
    KdrHintReceiverFn m_previousReceiver = nullptr;
};

} // namespace regen_test
