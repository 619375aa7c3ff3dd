#pragma once
// A small model for the tests of the database's group operations: in each
// group (curves c, surfaces s, other objects o) a normal (n), a selected (s)
// and a deleted (d) probe, named "cn", "cs", "cd", "sn" and so on, each with
// a box of its own. The probes record their transforms, draws, picks and
// snaps, and the model knows which of them are still alive, so a test sees
// exactly what a purge destroyed; the lists of the database are read back as
// one line of text.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "database/MDataBaseClipBoard.h"
#include "database/model_fixtures.h"
#include "display/SnapResult.h"

namespace group_test {

using model_test::entriesOf;
using model_test::ProbeGraphic;

class GroupProbe : public ProbeGraphic {
public:
    GroupProbe(std::string name, int typeFlags, std::set<GroupProbe*>* alive)
        : ProbeGraphic(typeFlags), name(std::move(name)), m_alive(alive)
    {
        m_alive->insert(this);
    }
    ~GroupProbe() override { m_alive->erase(this); }

    std::string name;
    Box box{{0, 0, 0, 0, 0, 0}};      // what GetBoundingBox writes
    Box frameBox{{0, 0, 0, 0, 0, 0}}; // what ComputeBoundingBox writes
    bool snaps = false;               // whether Snap finds a point
    double snapDistance = 0.0;        // the distance of that point
    int snapKind = 0;

    void GetBoundingBox(Box* out) override { *out = box; }
    void ComputeBoundingBox(const Csys*, Box* out) override { *out = frameBox; }
    bool Snap(int, const void*, SnapResult* result) override
    {
        if (!snaps) return false;
        result->distance = snapDistance;
        result->point = box.minCorner();
        result->kind = snapKind;
        return true;
    }
    // A copy named with a prime, alive in the same model.
    MGraphic* Clone() override
    {
        if (!cloneable) return nullptr;
        auto* copy = new GroupProbe(name + "'", GetTypeFlags(), m_alive);
        copy->SetState(GetState());
        copy->SetLayer(GetLayer());
        copy->copyOf = this;
        copy->box = box;
        return copy;
    }

private:
    std::set<GroupProbe*>* m_alive;
};

// The unit box at (x, y, z).
inline Box unitBoxAt(double x, double y, double z) { return Box{{x, y, z, x + 1, y + 1, z + 1}}; }

inline bool sameBox(const Box& a, const Box& b)
{
    for (int k = 0; k < 6; ++k)
        if (a.v[k] != b.v[k]) return false;
    return true;
}

struct GroupModel {
    std::set<GroupProbe*> alive;
    MDataBase db;
    GroupProbe *cn, *cs, *cd, *sn, *ss, *sd, *on, *os, *od;

    GroupModel()
    {
        cn = probe("cn", MTYPE_CURVE, 0);
        cs = probe("cs", MTYPE_CURVE, 1);
        cd = probe("cd", MTYPE_CURVE, 2);
        sn = probe("sn", MTYPE_SURFACE, 3);
        ss = probe("ss", MTYPE_SURFACE, 4);
        sd = probe("sd", MTYPE_SURFACE, 5);
        on = probe("on", MTYPE_GRAPHIC, 6);
        os = probe("os", MTYPE_GRAPHIC, 7);
        od = probe("od", MTYPE_GRAPHIC, 8);
        for (GroupProbe* curve : {cn, cs, cd}) db.AddCurve(curve);
        for (GroupProbe* surface : {sn, ss, sd}) db.AddSurface(surface);
        for (GroupProbe* other : {on, os, od}) db.AddOther(other);
        db.MoveObject(&db.m_curveList, cs, &db.m_curveSelection);
        db.MoveObject(&db.m_surfaceList, ss, &db.m_surfaceSelection);
        db.MoveObject(&db.m_otherList, os, &db.m_otherSelection);
        db.DeleteCurve(cd, 1);
        db.DeleteSurface(sd, 1);
        db.DeleteOther(od, 1);
    }
    ~GroupModel()
    {
        for (CMObList* list : {&db.m_curveList, &db.m_curveSelection, &db.m_deletedCurveList, &db.m_surfaceList,
                               &db.m_surfaceSelection, &db.m_deletedSurfaceList, &db.m_otherList, &db.m_otherSelection,
                               &db.m_deletedOtherList, &db.m_scratchCurveList})
            list->RemoveAll();
        db.m_clipBoard->Empty();
        while (!alive.empty()) delete *alive.begin();
    }
    GroupModel(const GroupModel&) = delete;
    GroupModel& operator=(const GroupModel&) = delete;

    // A probe whose box is the unit box at 10 k along x and whose frame box lies 100 further.
    GroupProbe* probe(const std::string& name, int typeFlags, int k)
    {
        auto* made = new GroupProbe(name, typeFlags, &alive);
        made->box = unitBoxAt(10.0 * k, 0, 0);
        made->frameBox = unitBoxAt(10.0 * k + 100.0, 0, 0);
        return made;
    }
    std::vector<GroupProbe*> all() const { return {cn, cs, cd, sn, ss, sd, on, os, od}; }
    // Whether the probe of that name is alive.
    bool isAlive(const std::string& name) const
    {
        for (GroupProbe* each : alive)
            if (each->name == name) return true;
        return false;
    }
    // The names of the probes alive, in name order.
    std::string aliveNames() const
    {
        std::set<std::string> names;
        for (GroupProbe* each : alive) names.insert(each->name);
        std::string text;
        for (const std::string& each : names) text += (text.empty() ? "" : " ") + each;
        return text;
    }
};

// "cn cs" for a list of probes.
inline std::string namesOf(const CObList* list)
{
    std::string text;
    if (!list) return text;
    for (CObject* entry : entriesOf(*list)) {
        if (!text.empty()) text += ' ';
        const auto* probe = dynamic_cast<GroupProbe*>(entry);
        text += probe ? probe->name : "?";
    }
    return text;
}

// "cn cs / sn / " for the three out-lists of a group operation: curves, surfaces, other objects.
inline std::string reportsOf(const CObList& curves, const CObList& surfaces, const CObList& others)
{
    return namesOf(&curves) + " / " + namesOf(&surfaces) + " / " + namesOf(&others);
}

// "c[cn cs cd] s[cs] d[cd] | s[..] s[..] d[..] | o[..] s[..] d[..]": each group's master list, selection and
// deleted list.
inline std::string listsOf(MDataBase& db)
{
    const auto group = [](const char* tag, const CObList& master, const CObList& selection, const CObList& deleted) {
        return std::string(tag) + "[" + namesOf(&master) + "] s[" + namesOf(&selection) + "] d[" + namesOf(&deleted) +
               "]";
    };
    return group("c", db.m_curveList, db.m_curveSelection, db.m_deletedCurveList) + " | " +
           group("s", db.m_surfaceList, db.m_surfaceSelection, db.m_deletedSurfaceList) + " | " +
           group("o", db.m_otherList, db.m_otherSelection, db.m_deletedOtherList);
}

// "cn2 cs1 ..." for the probes given.
inline std::string statesOf(const std::vector<GroupProbe*>& probes)
{
    std::string text;
    for (const GroupProbe* probe : probes) {
        if (!text.empty()) text += ' ';
        text += probe->name + std::to_string(probe->GetState());
    }
    return text;
}

} // namespace group_test
