// The renaming of an operation from its label, which both tree pages share: the checks a new name passes and the
// step of the host's undo that keeps the old one.

#include <string>

#include "framework/KdrDoc.h"
#include "platform/mfc/afx_message_box.h"
#include "platform/mfc/afx_module_state.h"
#include "plugin/KestrovaCmdHandler.h"
#include "plugin/OperationTreePage.h"
#include "plugin/ProjectStep.h"
#include "project/Rop.h"

void COperationTreePage::OnBeginLabelEdit(NMHDR*, LRESULT* result)
{
    HTREEITEM caret = tree.GetSelectedItem();
    if (CountSelectedOperations() != 1 || !IsOperationItem(caret)) {
        *result = 1;
        return;
    }
    if (CEdit* edit = tree.GetEditControl()) edit->LimitText(renameChars);
    renameOp = OperationOf(caret);
    busy = 1;
    *result = 0;
}

void COperationTreePage::OnEndLabelEdit(NMHDR* header, LRESULT* result)
{
    busy = 0;
    *result = 0;
    Rop* op = renameOp;
    renameOp = nullptr;
    // Escape: the edit is dropped, whatever its text.
    if (reinterpret_cast<NMTVDISPINFOW*>(header)->item.pszText == nullptr || op == nullptr) return;
    const std::wstring typed(reinterpret_cast<NMTVDISPINFOW*>(header)->item.pszText);
    std::wstring name = typed;
    if (const std::size_t end = name.find_first_of(L"\r\n"); end != std::wstring::npos) name.resize(end);
    if (name.size() > static_cast<std::size_t>(renameChars)) name.resize(renameChars);
    if (!ContainsOperation(op)) return;
    // The name as stored: unchanged, nothing to do.
    if (name == RopStoredName(*op)) return;
    // The user is told why a name is refused, and the label stays as it was.
    CKestrovaCmdHandler* handler = Handler();
    const std::wstring refusal = handler != nullptr ? handler->NameRefusal(name, op) : std::wstring();
    if (!refusal.empty()) {
        AFX_MANAGE_STATE(AfxGetStaticModuleState());
        AfxMessageBox(refusal.c_str(), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    auto* step = new CProjectStep(L"Rename");
    step->KeepName(op, RopStoredName(*op));
    RopSetName(*op, name.c_str());
    CProjectStep::Keep(step, false);
    RefreshItems();
    Broadcast(HINT_OBJECTS_MODIFIED, nullptr);
    // Accepted; a text that had to be cut keeps the label RefreshItems gave, the name as stored.
    *result = name == typed ? 1 : 0;
}
