#pragma once
// The model database listed line by line beside the host's objects, as the
// database probe's DbList prints it, so that a session run through any watcher
// can be compared with the same expected listings:
//   DbList: N curves, M surfaces
//   curve|surface POS CLASS "NAME" state S hidden H part P host SERIAL|-
//   deleted|selected curves|surfaces: POS[,POS...]|-
//   host SERIAL KIND link FIRST,COUNT,KIND|none selected S highlighted H [ends X Y Z X Y Z]
//   host SERIAL phantom box X0 Y0 Z0 X1 Y1 Z1

#include <cstdio>
#include <string>
#include <vector>

#include "database/CMObjId.h"
#include "database/CPhantomBoundingBox.h"
#include "database/HostObjectRef.h"
#include "database/MDataBase.h"
#include "database/MGraphic.h"
#include "platform/opennurbs/ON_Curve.h"
#include "platform/rhino/CRhinoDoc.h"
#include "platform/rhino/CRhinoObject.h"

namespace model_listing {

inline std::string Number(double value)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

inline std::string Narrow(const wchar_t* text)
{
    std::string out;
    for (; text && *text; ++text) out += *text < 128 ? static_cast<char>(*text) : '?';
    return out;
}

inline void ListGroup(const char* group, CMObList& list, std::vector<std::string>* lines)
{
    int position = 0;
    for (POSITION at = list.GetHeadPosition(); at != nullptr; ++position) {
        const MGraphic* object = static_cast<const MGraphic*>(list.GetNext(at));
        const HostObjectRef* ref = object->GetHostObjectRef();
        lines->push_back(std::string(group) + " " + std::to_string(position) + " " +
                         object->GetRuntimeClass()->m_lpszClassName + " \"" + Narrow(object->GetName().GetString()) +
                         "\" state " + std::to_string(object->GetState()) + " hidden " +
                         std::to_string(object->IsHidden() ? 1 : 0) + " part " +
                         (ref ? std::to_string(ref->partIndex) : "-") + " host " +
                         (ref && ref->hostObject ? std::to_string(ref->serialNumber) : "-"));
    }
}

// "NAME: POS,POS" (the members' positions in the master list, in the member list's order; "-" for none).
inline void ListMembers(const char* name, CMObList& members, CMObList& master, std::vector<std::string>* lines)
{
    std::string text;
    for (POSITION at = members.GetHeadPosition(); at != nullptr;) {
        const CObject* object = members.GetNext(at);
        int position = 0;
        for (POSITION p = master.GetHeadPosition(); p != nullptr && master.GetAt(p) != object; master.GetNext(p))
            ++position;
        text += (text.empty() ? "" : ",") + std::to_string(position);
    }
    lines->push_back(std::string(name) + ": " + (text.empty() ? "-" : text));
}

inline std::string HostLine(const CRhinoObject& host, const MDataBase& db)
{
    const std::string serial = std::to_string(host.RuntimeSerialNumber());
    if (const CPhantomBoundingBox* phantom = CPhantomBoundingBox::Cast(&host)) {
        const ON_BoundingBox box = phantom->GetBox();
        return "host " + serial + " phantom" + (db.IsPhantomObject(&host) ? "" : " (not the bridge's)") + " box " +
               Number(box.m_min.x) + " " + Number(box.m_min.y) + " " + Number(box.m_min.z) + " " + Number(box.m_max.x) +
               " " + Number(box.m_max.y) + " " + Number(box.m_max.z);
    }
    const CMObjId* link = CMObjId::Find(&host);
    std::string text = "host " + serial + " " + Narrow(host.ShortDescription(false)) + " link " +
                       (link ? std::to_string(link->m_firstIndex) + "," + std::to_string(link->m_count) + "," +
                                   std::to_string(link->m_kind)
                             : "none") +
                       " selected " + std::to_string(host.IsSelected(true)) + " highlighted " +
                       std::to_string(host.IsHighlighted(true) ? 1 : 0);
    if (const ON_Curve* curve = ON_Curve::Cast(host.Geometry())) {
        const ON_3dPoint a = curve->PointAtStart(), b = curve->PointAtEnd();
        text += " ends " + Number(a.x) + " " + Number(a.y) + " " + Number(a.z) + " " + Number(b.x) + " " + Number(b.y) +
                " " + Number(b.z);
    }
    return text;
}

// The whole listing: the model's lists, then every live host object of the document.
inline std::vector<std::string> ModelListing(MDataBase& db, const CRhinoDoc& doc)
{
    std::vector<std::string> lines;
    lines.push_back("DbList: " + std::to_string(db.m_curveList.GetCount()) + " curves, " +
                    std::to_string(db.m_surfaceList.GetCount()) + " surfaces");
    ListGroup("curve", db.m_curveList, &lines);
    ListGroup("surface", db.m_surfaceList, &lines);
    ListMembers("deleted curves", db.m_deletedCurveList, db.m_curveList, &lines);
    ListMembers("deleted surfaces", db.m_deletedSurfaceList, db.m_surfaceList, &lines);
    ListMembers("selected curves", db.m_curveSelection, db.m_curveList, &lines);
    ListMembers("selected surfaces", db.m_surfaceSelection, db.m_surfaceList, &lines);
    for (const CRhinoObject* host : doc.Objects())
        if (!host->IsDeleted()) lines.push_back(HostLine(*host, db));
    return lines;
}

} // namespace model_listing
