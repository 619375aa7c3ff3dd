/*
 * Supplies the defaults that interactive commands inherit: most hooks ignore their input and the
 * queries give fixed neutral answers, so a derived command overrides just what it uses. EndCommand
 * and Reset are the two that act on the object. CommandModelDataBase stands apart and finds the
 * database that commands work on.
 */
#include "framework/Command.h"

#include "framework/AppServices.h"
#include "framework/KdrDoc.h"
#include "plugin/KestrovaCmdHandler.h"

MDataBase* CommandModelDataBase()
{
    CKdrDoc* document = CAppServices::GetInstance()->GetDoc();
    // A document without a database counts like no document at all: both lead on to the command
    // handler.
    if (document && document->GetDataBase()) return document->GetDataBase();
    CKestrovaCmdHandler* handler = CKestrovaCmdHandler::GetInstance();
    return handler ? handler->GetModelDataBase() : nullptr;
}

CCommand::CCommand() = default;
CCommand::~CCommand() = default;

void CCommand::OnPointInput(int, int, int, int, const Point3&) {}
void CCommand::OnCancel(int, int, int, int, const Point3&) {}
void CCommand::OnMouseMove(int, int, int, int, const Point3&) {}
void CCommand::OnInputEnd(int, int) {}
// Works only for a command made with new; the virtual destructor lets a derived command release
// its own parts as well.
void CCommand::EndCommand() { delete this; }
void CCommand::OnInputShow(int, int) {}
void CCommand::OnUndoPoint(int, int) {}
void CCommand::OnIdle() {}
void CCommand::OnKey(int, int) {}
int CCommand::OnValueInput(double, void*, int) { return 0; }
int CCommand::OnValue(double, ElemArray*, int) { return 0; }
int CCommand::GetInputCount() const { return 0; }
int CCommand::GetSubKind() const { return 0; }
int CCommand::GetStyle() const { return 0; }
int CCommand::GetCommandKind() const { return COMMAND_KIND_PLAIN; }
void CCommand::Reset() { m_resetWord = 0; }
void CCommand::SetContext(int) {}
void CCommand::SetPrompt(const CString&) {}
void CCommand::ClearPrompt() {}
bool CCommand::AcceptPoint(int, int, int, int, const Point3&) { return true; }
bool CCommand::IsRepeatable() const { return false; }
void CCommand::Finish() {}

CConstructionCmd::CConstructionCmd() = default;
CConstructionCmd::~CConstructionCmd() = default;

int CConstructionCmd::GetStyle() const { return 1; }
int CConstructionCmd::GetCommandKind() const { return COMMAND_KIND_CONSTRUCTION; }
// A caller must test the result before using *point, which is not written here.
int CConstructionCmd::GetLastPoint(Point3*) const { return 0; }
int CConstructionCmd::GetPointAt(int) const { return 0; }
