#pragma once
// CCmdTarget: an object that takes commands through a message map.
//
// A message map is a static table per class, chained to its base class's
// table and searched derived first. An entry holds the message, the
// notification code, a range of ids and the handler; the entry macros cast
// each handler through a pointer of the exact signature its message needs,
// so that a handler of the wrong signature does not compile.
//
// Commands and notifications reach OnCmdMsg as (id, code): code packs the
// notification code in its low word and the message (WM_COMMAND, WM_NOTIFY,
// or a reflected one) in its high word; CN_UPDATE_COMMAND_UI asks for the
// state of a command's control. The first entry that matches answers; an
// _EX handler that returns FALSE lets the command go on to whoever routes it
// next (for a reflected notification: the parent).
//
// Declare a map with DECLARE_MESSAGE_MAP() in the class and define it with
// BEGIN_MESSAGE_MAP(Class, Base) ... END_MESSAGE_MAP(). Window-message
// entries (ON_WM_SIZE, ...) are in CWnd.h.

#include "platform/mfc/CObject.h"
#include "platform/mfc/CString.h"
#include "platform/win32/window.h"

class CCmdTarget;
class CCmdUI;
class CWnd;
class CFrameWnd;

typedef void (CCmdTarget::*AFX_PMSG)();

// The signature of a handler, which says how a message's parameters reach it.
enum AfxSig : UINT_PTR {
    AfxSig_end = 0,
    AfxSig_v_v,          // void ()
    AfxSig_b_v,          // BOOL ()
    AfxSig_v_u,          // void (UINT id)
    AfxSig_b_u,          // BOOL (UINT id)
    AfxSig_cmdui,        // void (CCmdUI*)
    AfxSig_v_nmhdr_pl,   // void (NMHDR*, LRESULT*)
    AfxSig_b_nmhdr_pl,   // BOOL (NMHDR*, LRESULT*)
    AfxSig_v_u_nmhdr_pl, // void (UINT id, NMHDR*, LRESULT*)
    AfxSig_b_u_nmhdr_pl, // BOOL (UINT id, NMHDR*, LRESULT*)
    AfxSig_l_w_l,        // LRESULT (WPARAM, LPARAM)
    // Window messages (CWnd.h):
    AfxSig_wv_v,         // void ()
    AfxSig_i_create,     // int (LPCREATESTRUCT)
    AfxSig_v_u_i_i,      // void (UINT, int, int)
    AfxSig_v_i_i,        // void (int, int)
    AfxSig_b_dc,         // BOOL (CDC*)
    AfxSig_v_uptr,       // void (UINT_PTR)
    AfxSig_v_u_l,        // void (UINT, LPARAM)
    AfxSig_v_u_u_scroll, // void (UINT, UINT, CScrollBar*)
    AfxSig_v_u_pt,       // void (UINT, CPoint)
    AfxSig_b_u_s_pt,     // BOOL (UINT, short, CPoint)
    AfxSig_v_wnd,        // void (CWnd*)
    AfxSig_v_b_u,        // void (BOOL, UINT)
    AfxSig_v_b,          // void (BOOL)
    AfxSig_h_v,          // HCURSOR ()
    AfxSig_v_u_u_u,      // void (UINT, UINT, UINT)
    AfxSig_u_v,          // UINT ()
    AfxSig_b_wnd_u_u,    // BOOL (CWnd*, UINT, UINT)
    AfxSig_v_pos,        // void (WINDOWPOS*)
};

// One entry of a message map.
struct AFX_MSGMAP_ENTRY {
    UINT nMessage; // the message (WM_COMMAND, WM_NOTIFY, a window message, a reflected one)
    UINT nCode;    // the notification code (16 bits), or CN_UPDATE_COMMAND_UI
    UINT nID;      // the first id of the range; 0 for window messages
    UINT nLastID;  // the last id of the range
    UINT_PTR nSig; // an AfxSig
    AFX_PMSG pfn;  // the handler, cast to a common type
};

// A class's message map: its entries (ending with an AfxSig_end one) and its base class's map.
struct AFX_MSGMAP {
    const AFX_MSGMAP* (*pfnGetBaseMap)();
    const AFX_MSGMAP_ENTRY* lpEntries;
};

// What a WM_NOTIFY handler is called with.
struct AFX_NOTIFY {
    LRESULT* pResult;
    NMHDR* pNMHDR;
};

// Filled by OnCmdMsg when it is only asked whether a handler exists.
struct AFX_CMDHANDLERINFO {
    CCmdTarget* pTarget;
    AFX_PMSG pmf;
};

constexpr int CN_COMMAND = 0;
constexpr int CN_UPDATE_COMMAND_UI = -1;
constexpr UINT WM_REFLECT_BASE = 0xBC00;    // a notification the control itself handles first
constexpr UINT WM_IDLEUPDATECMDUI = 0x0363; // idle: controls ask their command's state
constexpr UINT WM_KICKIDLE = 0x036A;        // sent to a modal dialog at idle

#define DECLARE_MESSAGE_MAP()                                                                                          \
protected:                                                                                                             \
    static const AFX_MSGMAP* GetThisMessageMap();                                                                      \
    const AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                                                         \
    const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); }                                  \
    const AFX_MSGMAP* theClass::GetThisMessageMap()                                                                    \
    {                                                                                                                  \
        [[maybe_unused]] typedef theClass ThisClass;                                                                   \
        typedef baseClass TheBaseClass;                                                                                \
        static const AFX_MSGMAP_ENTRY messageEntries[] = {

#define END_MESSAGE_MAP()                                                                                              \
    {                                                                                                                  \
        0, 0, 0, 0, AfxSig_end, nullptr                                                                                \
    }                                                                                                                  \
    }                                                                                                                  \
    ;                                                                                                                  \
    static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &messageEntries[0]};                       \
    return &messageMap;                                                                                                \
    }

// A handler as the common type of the map entries; the dispatch casts it back to the signature its entry
// names, so the conversion itself is deliberate.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wcast-function-type"
template <typename Handler>
AFX_PMSG AfxHandlerCast(Handler handler)
{
    return reinterpret_cast<AFX_PMSG>(handler);
}
// The entry's handler back as the signature its entry names.
template <typename Handler>
Handler AfxHandlerFrom(AFX_PMSG handler)
{
    return reinterpret_cast<Handler>(handler);
}
#pragma GCC diagnostic pop

// The handler `member` as the common type, through a pointer of the exact signature `Sig` of class `Base`.
#define AFX_HANDLER(Base, Sig, member) AfxHandlerCast(static_cast<Sig Base::*>(&ThisClass::member))

namespace afx_signatures {
typedef void Void();
typedef BOOL Bool();
typedef void VoidId(UINT);
typedef BOOL BoolId(UINT);
typedef void Update(CCmdUI*);
typedef void Notify(NMHDR*, LRESULT*);
typedef BOOL NotifyEx(NMHDR*, LRESULT*);
typedef void NotifyId(UINT, NMHDR*, LRESULT*);
typedef BOOL NotifyIdEx(UINT, NMHDR*, LRESULT*);
typedef LRESULT Message(WPARAM, LPARAM);
} // namespace afx_signatures

// ---- Commands ----
#define ON_COMMAND(id, memberFxn)                                                                                      \
    {WM_COMMAND,                                                                                                       \
     CN_COMMAND,                                                                                                       \
     static_cast<UINT>(id),                                                                                            \
     static_cast<UINT>(id),                                                                                            \
     AfxSig_v_v,                                                                                                       \
     AFX_HANDLER(CCmdTarget, afx_signatures::Void, memberFxn)},
#define ON_COMMAND_EX(id, memberFxn)                                                                                   \
    {WM_COMMAND,                                                                                                       \
     CN_COMMAND,                                                                                                       \
     static_cast<UINT>(id),                                                                                            \
     static_cast<UINT>(id),                                                                                            \
     AfxSig_b_u,                                                                                                       \
     AFX_HANDLER(CCmdTarget, afx_signatures::BoolId, memberFxn)},
#define ON_COMMAND_RANGE(id, idLast, memberFxn)                                                                        \
    {WM_COMMAND,                                                                                                       \
     CN_COMMAND,                                                                                                       \
     static_cast<UINT>(id),                                                                                            \
     static_cast<UINT>(idLast),                                                                                        \
     AfxSig_v_u,                                                                                                       \
     AFX_HANDLER(CCmdTarget, afx_signatures::VoidId, memberFxn)},
#define ON_UPDATE_COMMAND_UI(id, memberFxn)                                                                            \
    {WM_COMMAND,                                                                                                       \
     static_cast<UINT>(CN_UPDATE_COMMAND_UI),                                                                          \
     static_cast<UINT>(id),                                                                                            \
     static_cast<UINT>(id),                                                                                            \
     AfxSig_cmdui,                                                                                                     \
     AFX_HANDLER(CCmdTarget, afx_signatures::Update, memberFxn)},
#define ON_UPDATE_COMMAND_UI_RANGE(id, idLast, memberFxn)                                                              \
    {WM_COMMAND,                                                                                                       \
     static_cast<UINT>(CN_UPDATE_COMMAND_UI),                                                                          \
     static_cast<UINT>(id),                                                                                            \
     static_cast<UINT>(idLast),                                                                                        \
     AfxSig_cmdui,                                                                                                     \
     AFX_HANDLER(CCmdTarget, afx_signatures::Update, memberFxn)},

// ---- Control notifications (WM_COMMAND) ----
#define ON_CONTROL(code, id, memberFxn)                                                                                \
    {WM_COMMAND,                                                                                                       \
     static_cast<WORD>(code),                                                                                          \
     static_cast<UINT>(id),                                                                                            \
     static_cast<UINT>(id),                                                                                            \
     AfxSig_v_v,                                                                                                       \
     AFX_HANDLER(CCmdTarget, afx_signatures::Void, memberFxn)},
#define ON_CONTROL_RANGE(code, id, idLast, memberFxn)                                                                  \
    {WM_COMMAND,                                                                                                       \
     static_cast<WORD>(code),                                                                                          \
     static_cast<UINT>(id),                                                                                            \
     static_cast<UINT>(idLast),                                                                                        \
     AfxSig_v_u,                                                                                                       \
     AFX_HANDLER(CCmdTarget, afx_signatures::VoidId, memberFxn)},
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
#define ON_BN_DOUBLECLICKED(id, memberFxn) ON_CONTROL(BN_DOUBLECLICKED, id, memberFxn)
#define ON_BN_SETFOCUS(id, memberFxn) ON_CONTROL(BN_SETFOCUS, id, memberFxn)
#define ON_BN_KILLFOCUS(id, memberFxn) ON_CONTROL(BN_KILLFOCUS, id, memberFxn)
#define ON_EN_CHANGE(id, memberFxn) ON_CONTROL(EN_CHANGE, id, memberFxn)
#define ON_EN_UPDATE(id, memberFxn) ON_CONTROL(EN_UPDATE, id, memberFxn)
#define ON_EN_SETFOCUS(id, memberFxn) ON_CONTROL(EN_SETFOCUS, id, memberFxn)
#define ON_EN_KILLFOCUS(id, memberFxn) ON_CONTROL(EN_KILLFOCUS, id, memberFxn)
#define ON_EN_MAXTEXT(id, memberFxn) ON_CONTROL(EN_MAXTEXT, id, memberFxn)
#define ON_CBN_SELCHANGE(id, memberFxn) ON_CONTROL(CBN_SELCHANGE, id, memberFxn)
#define ON_CBN_EDITCHANGE(id, memberFxn) ON_CONTROL(CBN_EDITCHANGE, id, memberFxn)
#define ON_CBN_EDITUPDATE(id, memberFxn) ON_CONTROL(CBN_EDITUPDATE, id, memberFxn)
#define ON_CBN_DROPDOWN(id, memberFxn) ON_CONTROL(CBN_DROPDOWN, id, memberFxn)
#define ON_CBN_CLOSEUP(id, memberFxn) ON_CONTROL(CBN_CLOSEUP, id, memberFxn)
#define ON_CBN_SELENDOK(id, memberFxn) ON_CONTROL(CBN_SELENDOK, id, memberFxn)
#define ON_CBN_SETFOCUS(id, memberFxn) ON_CONTROL(CBN_SETFOCUS, id, memberFxn)
#define ON_CBN_KILLFOCUS(id, memberFxn) ON_CONTROL(CBN_KILLFOCUS, id, memberFxn)
#define ON_LBN_SELCHANGE(id, memberFxn) ON_CONTROL(LBN_SELCHANGE, id, memberFxn)
#define ON_LBN_DBLCLK(id, memberFxn) ON_CONTROL(LBN_DBLCLK, id, memberFxn)
#define ON_STN_CLICKED(id, memberFxn) ON_CONTROL(STN_CLICKED, id, memberFxn)

// ---- Notifications (WM_NOTIFY) ----
#define ON_NOTIFY(code, id, memberFxn)                                                                                 \
    {WM_NOTIFY,                                                                                                        \
     static_cast<WORD>(code),                                                                                          \
     static_cast<UINT>(id),                                                                                            \
     static_cast<UINT>(id),                                                                                            \
     AfxSig_v_nmhdr_pl,                                                                                                \
     AFX_HANDLER(CCmdTarget, afx_signatures::Notify, memberFxn)},
#define ON_NOTIFY_RANGE(code, id, idLast, memberFxn)                                                                   \
    {WM_NOTIFY,                                                                                                        \
     static_cast<WORD>(code),                                                                                          \
     static_cast<UINT>(id),                                                                                            \
     static_cast<UINT>(idLast),                                                                                        \
     AfxSig_v_u_nmhdr_pl,                                                                                              \
     AFX_HANDLER(CCmdTarget, afx_signatures::NotifyId, memberFxn)},
#define ON_NOTIFY_EX(code, id, memberFxn)                                                                              \
    {WM_NOTIFY,                                                                                                        \
     static_cast<WORD>(code),                                                                                          \
     static_cast<UINT>(id),                                                                                            \
     static_cast<UINT>(id),                                                                                            \
     AfxSig_b_u_nmhdr_pl,                                                                                              \
     AFX_HANDLER(CCmdTarget, afx_signatures::NotifyIdEx, memberFxn)},
#define ON_NOTIFY_EX_RANGE(code, id, idLast, memberFxn)                                                                \
    {WM_NOTIFY,                                                                                                        \
     static_cast<WORD>(code),                                                                                          \
     static_cast<UINT>(id),                                                                                            \
     static_cast<UINT>(idLast),                                                                                        \
     AfxSig_b_u_nmhdr_pl,                                                                                              \
     AFX_HANDLER(CCmdTarget, afx_signatures::NotifyIdEx, memberFxn)},

// ---- Reflected notifications: the control itself sees them before its parent ----
#define ON_NOTIFY_REFLECT(code, memberFxn)                                                                             \
    {WM_NOTIFY + WM_REFLECT_BASE,                                                                                      \
     static_cast<WORD>(code),                                                                                          \
     0,                                                                                                                \
     0,                                                                                                                \
     AfxSig_v_nmhdr_pl,                                                                                                \
     AFX_HANDLER(CCmdTarget, afx_signatures::Notify, memberFxn)},
#define ON_NOTIFY_REFLECT_EX(code, memberFxn)                                                                          \
    {WM_NOTIFY + WM_REFLECT_BASE,                                                                                      \
     static_cast<WORD>(code),                                                                                          \
     0,                                                                                                                \
     0,                                                                                                                \
     AfxSig_b_nmhdr_pl,                                                                                                \
     AFX_HANDLER(CCmdTarget, afx_signatures::NotifyEx, memberFxn)},
#define ON_CONTROL_REFLECT(code, memberFxn)                                                                            \
    {WM_COMMAND + WM_REFLECT_BASE,                                                                                     \
     static_cast<WORD>(code),                                                                                          \
     0,                                                                                                                \
     0,                                                                                                                \
     AfxSig_v_v,                                                                                                       \
     AFX_HANDLER(CCmdTarget, afx_signatures::Void, memberFxn)},
#define ON_CONTROL_REFLECT_EX(code, memberFxn)                                                                         \
    {WM_COMMAND + WM_REFLECT_BASE,                                                                                     \
     static_cast<WORD>(code),                                                                                          \
     0,                                                                                                                \
     0,                                                                                                                \
     AfxSig_b_v,                                                                                                       \
     AFX_HANDLER(CCmdTarget, afx_signatures::Bool, memberFxn)},

// ---- Any message ----
#define ON_MESSAGE(message, memberFxn)                                                                                 \
    {static_cast<UINT>(message), 0, 0, 0, AfxSig_l_w_l, AFX_HANDLER(CWnd, afx_signatures::Message, memberFxn)},

// The state of a command's control (a button, a pane, a menu item), set by ON_UPDATE_COMMAND_UI handlers.
class CCmdUI {
public:
    CCmdUI() = default;
    virtual ~CCmdUI() = default;
    virtual void Enable(BOOL on = TRUE);
    virtual void SetCheck(int check = 1);
    virtual void SetRadio(BOOL on = TRUE);
    virtual void SetText(LPCWSTR text);
    // Lets the update go on to the next command target.
    void ContinueRouting() { m_bContinueRouting = TRUE; }
    // Asks `target` for the command's state; without a handler the control is disabled when
    // `disableIfNoHandler` and there is no command handler either. TRUE when a handler answered.
    BOOL DoUpdate(CCmdTarget* target, BOOL disableIfNoHandler);

    UINT m_nID = 0;
    UINT m_nIndex = 0;
    CWnd* m_pOther = nullptr; // the control, when the command is a control's
    BOOL m_bEnableChanged = FALSE;
    BOOL m_bContinueRouting = FALSE;
    UINT m_nIndexMax = 0;
};

class CCmdTarget : public CObject {
    DECLARE_DYNAMIC(CCmdTarget)
public:
    CCmdTarget() = default;
    ~CCmdTarget() override;

    // Finds the message-map entry for a command or notification and calls its handler; with `handlerInfo`
    // only says whether one exists. TRUE when handled.
    virtual BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo);

    static const AFX_MSGMAP* GetThisMessageMap();
    virtual const AFX_MSGMAP* GetMessageMap() const;

    // The frame window routing the current command or notification through its map on this thread; null
    // when none is.
    static CFrameWnd* GetRoutingFrame();

protected:
    // The first entry of the maps (derived first) for the message, code and id; null when none.
    static const AFX_MSGMAP_ENTRY* FindEntry(const AFX_MSGMAP* map, UINT message, UINT code, UINT id);
};
