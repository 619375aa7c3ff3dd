/*
 * Routes commands, control notifications and control-state queries to handlers found in message
 * maps. OnCmdMsg splits the packed code, FindEntry walks the maps from the object's own class to
 * its bases, and DispatchCommand casts the stored pointer back to the type named by the entry's
 * signature and calls it. CCmdUI::DoUpdate drives the same path to let a handler set a control's
 * state, then may ask again just to learn whether the command has a handler.
 */
#include "platform/mfc/CCmdTarget.h"

#include "platform/mfc/CButton.h"
#include "platform/mfc/CWnd.h"
#include "platform/mfc/afx_state.h"

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

namespace {

const AFX_MSGMAP_ENTRY noEntries[] = {{0, 0, 0, 0, AfxSig_end, nullptr}};

// Calls a command or notification handler as its signature says; the handler's answer (TRUE for handlers
// that answer nothing).
BOOL DispatchCommand(CCmdTarget* target, UINT id, const AFX_MSGMAP_ENTRY* entry, void* extra)
{
    using namespace afx_signatures;
    // The pointer is an AFX_NOTIFY only for the NMHDR signatures; update handlers get a CCmdUI
    // through the same argument, so read this only in the NMHDR cases.
    auto* notify = static_cast<AFX_NOTIFY*>(extra);
    switch (entry->nSig) {
    case AfxSig_v_v: (target->*AfxHandlerFrom<Void CCmdTarget::*>(entry->pfn))(); return TRUE;
    case AfxSig_b_v: return (target->*AfxHandlerFrom<Bool CCmdTarget::*>(entry->pfn))();
    case AfxSig_v_u: (target->*AfxHandlerFrom<VoidId CCmdTarget::*>(entry->pfn))(id); return TRUE;
    case AfxSig_b_u: return (target->*AfxHandlerFrom<BoolId CCmdTarget::*>(entry->pfn))(id);
    case AfxSig_cmdui:
        if (extra == nullptr) return FALSE;
        (target->*AfxHandlerFrom<Update CCmdTarget::*>(entry->pfn))(static_cast<CCmdUI*>(extra));
        return TRUE;
    case AfxSig_v_nmhdr_pl:
        if (notify == nullptr) return FALSE;
        (target->*AfxHandlerFrom<Notify CCmdTarget::*>(entry->pfn))(notify->pNMHDR, notify->pResult);
        return TRUE;
    case AfxSig_b_nmhdr_pl:
        if (notify == nullptr) return FALSE;
        return (target->*AfxHandlerFrom<NotifyEx CCmdTarget::*>(entry->pfn))(notify->pNMHDR, notify->pResult);
    case AfxSig_v_u_nmhdr_pl:
        if (notify == nullptr) return FALSE;
        (target->*AfxHandlerFrom<NotifyId CCmdTarget::*>(entry->pfn))(id, notify->pNMHDR, notify->pResult);
        return TRUE;
    case AfxSig_b_u_nmhdr_pl:
        if (notify == nullptr) return FALSE;
        return (target->*AfxHandlerFrom<NotifyIdEx CCmdTarget::*>(entry->pfn))(id, notify->pNMHDR, notify->pResult);
    // Signatures not listed here, such as those of window messages, count as not handled.
    default: return FALSE;
    }
}

} // namespace

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap()
{
    // The null base map is what ends FindEntry's walk up the chain.
    static const AFX_MSGMAP map = {nullptr, &noEntries[0]};
    return &map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

CCmdTarget::~CCmdTarget() = default;

const AFX_MSGMAP_ENTRY* CCmdTarget::FindEntry(const AFX_MSGMAP* map, UINT message, UINT code, UINT id)
{
    for (; map != nullptr; map = map->pfnGetBaseMap != nullptr ? map->pfnGetBaseMap() : nullptr) {
        // Each table must end with an AfxSig_end entry, as no length is kept. Id ranges include
        // both ends, and an earlier entry hides a later one that overlaps it.
        for (const AFX_MSGMAP_ENTRY* entry = map->lpEntries; entry->nSig != AfxSig_end; ++entry)
            if (entry->nMessage == message && entry->nCode == code && id >= entry->nID && id <= entry->nLastID)
                return entry;
    }
    return nullptr;
}

BOOL CCmdTarget::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo)
{
    UINT message = WM_COMMAND;
    UINT notification = static_cast<UINT>(code);
    // CN_UPDATE_COMMAND_UI is -1 and must stay whole: split, it would give message 0xFFFF and
    // match no update entry.
    if (code != CN_UPDATE_COMMAND_UI) {
        message = HIWORD(static_cast<DWORD>(code));
        notification = LOWORD(static_cast<DWORD>(code));
        // A bare code means a command: 5 has high word 0, so it is looked up as WM_COMMAND with
        // notification 5.
        if (message == 0) message = WM_COMMAND;
    }
    const AFX_MSGMAP_ENTRY* entry = FindEntry(GetMessageMap(), message, notification, id);
    if (entry == nullptr) return FALSE;
    // A query returns before the dispatch, so the handler is reported but not run.
    if (handlerInfo != nullptr) {
        handlerInfo->pTarget = this;
        handlerInfo->pmf = entry->pfn;
        return TRUE;
    }
    return DispatchCommand(this, id, entry, extra);
}

void CCmdUI::Enable(BOOL on)
{
    if (m_pOther != nullptr && m_pOther->GetSafeHwnd() != nullptr) {
        // A control losing its enable while it has the focus hands the focus on first.
        if (!on && ::GetFocus() == m_pOther->GetSafeHwnd()) {
            CWnd* parent = m_pOther->GetParent();
            if (parent != nullptr) parent->SendMessage(WM_NEXTDLGCTL, 0, FALSE);
        }
        m_pOther->EnableWindow(on);
    }
    // Set even when there is no control, since DoUpdate reads it to see that the enable state was
    // decided.
    m_bEnableChanged = TRUE;
}

void CCmdUI::SetCheck(int check)
{
    if (m_pOther == nullptr || m_pOther->GetSafeHwnd() == nullptr) return;
    if (m_pOther->SendMessage(WM_GETDLGCODE) & DLGC_BUTTON)
        m_pOther->SendMessage(BM_SETCHECK, static_cast<WPARAM>(check));
}

void CCmdUI::SetRadio(BOOL on) { SetCheck(on ? 1 : 0); }

void CCmdUI::SetText(LPCWSTR text)
{
    if (m_pOther == nullptr || m_pOther->GetSafeHwnd() == nullptr) return;
    CString current;
    m_pOther->GetWindowText(current);
    // Setting the text only when it differs avoids needless repainting; null compares as empty
    // text.
    if (current != (text != nullptr ? text : L"")) m_pOther->SetWindowText(text);
}

BOOL CCmdUI::DoUpdate(CCmdTarget* target, BOOL disableIfNoHandler)
{
    if (m_nID == 0 || target == nullptr) return TRUE;
    m_bEnableChanged = FALSE;
    const BOOL handled = target->OnCmdMsg(m_nID, CN_UPDATE_COMMAND_UI, this, nullptr);
    // A handler that called Enable has the last word. Otherwise the control is enabled exactly
    // when the target reports a command handler, even if an update handler ran and set only the
    // check or text.
    if (disableIfNoHandler && !m_bEnableChanged) {
        AFX_CMDHANDLERINFO info{nullptr, nullptr};
        const BOOL hasHandler = target->OnCmdMsg(m_nID, CN_COMMAND, this, &info);
        Enable(hasHandler);
    }
    return handled;
}

CFrameWnd* CCmdTarget::GetRoutingFrame() { return afx_internal::State().routingFrame; }
