// CImageList and CTreeCtrl.

#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "platform/mfc/CEdit.h"
#include "platform/mfc/CImageList.h"
#include "platform/mfc/CTreeCtrl.h"

// Wraps image lists and the tree view window. CImageList owns the handle it holds and destroys it
// with itself, unless Detach has taken the handle away. CTreeCtrl packs its arguments into item
// records and sends them to the control, keeping no copy of the items. Where the control answers
// with a bare image list handle, the tree returns either a shared wrapper from a table of the
// thread, which does not own the list, or, for a drag image, a new object that the caller owns.
IMPLEMENT_DYNCREATE(CImageList, CObject)
IMPLEMENT_DYNAMIC(CTreeCtrl, CWnd)

namespace {

// Objects standing for lists that no CImageList holds, one per list, for the thread's life; they never destroy
// their list.
class TemporaryLists {
public:
    // The wrappers' own destructor would destroy lists that belong to others, so each handle is
    // taken out before the map frees the objects.
    ~TemporaryLists()
    {
        for (auto& entry : m_lists) entry.second->Detach();
    }
    // The same handle gives the same object each time, and the table keeps ownership of it:
    // callers must not delete the pointer. A null handle gives null and adds no entry.
    CImageList* For(HIMAGELIST list)
    {
        if (list == nullptr) return nullptr;
        std::unique_ptr<CImageList>& object = m_lists[list];
        if (!object) {
            object = std::make_unique<CImageList>();
            object->Attach(list);
        }
        return object.get();
    }

private:
    std::map<HIMAGELIST, std::unique_ptr<CImageList>> m_lists;
};

CImageList* TemporaryList(HIMAGELIST list)
{
    // One table per thread, so no lock is needed; a pointer from it must not be used after its
    // thread has ended.
    thread_local TemporaryLists lists;
    return lists.For(list);
}

} // namespace

// ---- CImageList ----

CImageList::~CImageList() { DeleteImageList(); }

BOOL CImageList::Create(int cx, int cy, UINT flags, int initial, int grow)
{
    if (m_hImageList != nullptr) return FALSE;
    m_hImageList = ImageList_Create(cx, cy, flags, initial, grow);
    return m_hImageList != nullptr;
}

// Cuts a bitmap resource into pictures cx wide and as high as the bitmap. The width divided by cx
// is the room made at first: a strip of 64 by 16 with cx 16 gives a list of 16 by 16 pictures with
// room for 4. A cx of 0 or less is refused before that division, and a bitmap narrower than one
// picture is refused too.
BOOL CImageList::Create(UINT bitmapId, int cx, int grow, COLORREF mask)
{
    if (m_hImageList != nullptr || cx <= 0) return FALSE;
    CBitmap bitmap;
    BITMAP bits{};
    if (!bitmap.LoadBitmap(bitmapId) || bitmap.GetBitmap(&bits) != static_cast<int>(sizeof bits) || bits.bmWidth < cx)
        return FALSE;
    if (!Create(cx, bits.bmHeight, ILC_COLOR24 | ILC_MASK, static_cast<int>(bits.bmWidth / cx), grow)) return FALSE;
    if (Add(&bitmap, mask) < 0) {
        // Leaves the object empty again, since both Create forms refuse an object that already
        // holds a list.
        DeleteImageList();
        return FALSE;
    }
    return TRUE;
}

// Takes ownership: the destructor will destroy the list unless Detach is called first. An object
// that already holds a list refuses, so its present handle is not lost.
BOOL CImageList::Attach(HIMAGELIST list)
{
    if (m_hImageList != nullptr || list == nullptr) return FALSE;
    m_hImageList = list;
    return TRUE;
}

// Passes ownership to the caller and leaves the object empty, ready for another Create or Attach.
HIMAGELIST CImageList::Detach()
{
    HIMAGELIST list = m_hImageList;
    m_hImageList = nullptr;
    return list;
}

// The handle is cleared even when ImageList_Destroy reports failure, so the destructor cannot
// destroy the same list a second time.
BOOL CImageList::DeleteImageList()
{
    if (m_hImageList == nullptr) return FALSE;
    const BOOL done = ImageList_Destroy(m_hImageList);
    m_hImageList = nullptr;
    return done;
}

int CImageList::Add(CBitmap* bitmap, CBitmap* mask)
{
    if (bitmap == nullptr) return -1;
    return ImageList_Add(m_hImageList, *bitmap, mask != nullptr ? static_cast<HBITMAP>(*mask) : nullptr);
}

int CImageList::Add(CBitmap* bitmap, COLORREF maskColour)
{
    if (bitmap == nullptr) return -1;
    return ImageList_AddMasked(m_hImageList, *bitmap, maskColour);
}

BOOL CImageList::Draw(CDC* dc, int index, POINT point, UINT style)
{
    return dc != nullptr && ImageList_Draw(m_hImageList, index, dc->GetSafeHdc(), point.x, point.y, style);
}

BOOL CImageList::DrawEx(CDC* dc, int index, POINT point, SIZE size, COLORREF background, COLORREF foreground,
                        UINT style)
{
    return dc != nullptr && ImageList_DrawEx(m_hImageList, index, dc->GetSafeHdc(), point.x, point.y, size.cx,
                                             size.cy, background, foreground, style);
}

BOOL CImageList::DragEnter(CWnd* lock, CPoint point)
{
    return ImageList_DragEnter(lock != nullptr ? lock->GetSafeHwnd() : nullptr, point.x, point.y);
}

BOOL CImageList::DragLeave(CWnd* lock) { return ImageList_DragLeave(lock != nullptr ? lock->GetSafeHwnd() : nullptr); }

// ---- CTreeCtrl ----

BOOL CTreeCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create(WC_TREEVIEW, nullptr, style, rect, parent, id);
}

BOOL CTreeCtrl::CreateEx(DWORD exStyle, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::CreateEx(exStyle, WC_TREEVIEW, nullptr, style, rect, parent, id);
}

// The full form that the shorter overloads call. The control heeds only the fields named in mask,
// which is why those overloads can pass 0 for the rest.
HTREEITEM CTreeCtrl::InsertItem(UINT mask, LPCWSTR text, int image, int selectedImage, UINT state, UINT stateMask,
                                LPARAM data, HTREEITEM parent, HTREEITEM after)
{
    TVINSERTSTRUCTW insert{};
    insert.hParent = parent;
    insert.hInsertAfter = after;
    insert.item.mask = mask;
    insert.item.pszText = const_cast<LPWSTR>(text);
    insert.item.iImage = image;
    insert.item.iSelectedImage = selectedImage;
    insert.item.state = state;
    insert.item.stateMask = stateMask;
    insert.item.lParam = data;
    return InsertItem(&insert);
}

HTREEITEM CTreeCtrl::InsertItem(LPCWSTR text, HTREEITEM parent, HTREEITEM after)
{
    return InsertItem(TVIF_TEXT, text, 0, 0, 0, 0, 0, parent, after);
}

HTREEITEM CTreeCtrl::InsertItem(LPCWSTR text, int image, int selectedImage, HTREEITEM parent, HTREEITEM after)
{
    return InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE, text, image, selectedImage, 0, 0, 0, parent,
                      after);
}

// An item that cannot be read gives an empty text, the same answer as for an item without text.
CString CTreeCtrl::GetItemText(HTREEITEM item) const
{
    // Texts are read into a buffer that doubles until the text fits.
    for (int room = 256;; room *= 2) {
        std::vector<wchar_t> buffer(static_cast<size_t>(room), L'\0');
        TVITEMW info{};
        info.mask = TVIF_TEXT;
        info.hItem = item;
        info.pszText = buffer.data();
        info.cchTextMax = room;
        if (!GetItem(&info)) return CString();
        // A text of 255 characters fills the first buffer of 256 and looks the same as a cut one,
        // so it is read again with 512. The doubling ends at 1048576, where the text is returned
        // even if it was cut; this also keeps room from overflowing.
        if (std::char_traits<wchar_t>::length(buffer.data()) < static_cast<size_t>(room - 1) || room >= (1 << 20))
            return CString(buffer.data());
    }
}

BOOL CTreeCtrl::SetItemText(HTREEITEM item, LPCWSTR text)
{
    TVITEMW info{};
    info.mask = TVIF_TEXT;
    info.hItem = item;
    info.pszText = const_cast<LPWSTR>(text);
    return SetItem(&info);
}

// Both references keep their old values when the call gives FALSE.
BOOL CTreeCtrl::GetItemImage(HTREEITEM item, int& image, int& selectedImage) const
{
    TVITEMW info{};
    info.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    info.hItem = item;
    if (!GetItem(&info)) return FALSE;
    image = info.iImage;
    selectedImage = info.iSelectedImage;
    return TRUE;
}

BOOL CTreeCtrl::SetItemImage(HTREEITEM item, int image, int selectedImage)
{
    TVITEMW info{};
    info.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    info.hItem = item;
    info.iImage = image;
    info.iSelectedImage = selectedImage;
    return SetItem(&info);
}

// Bits outside mask stay as they are: state 0 with mask TVIS_BOLD removes bold and leaves the
// selection alone.
BOOL CTreeCtrl::SetItemState(HTREEITEM item, UINT state, UINT mask)
{
    TVITEMW info{};
    info.mask = TVIF_STATE;
    info.hItem = item;
    info.state = state;
    info.stateMask = mask;
    return SetItem(&info);
}

// An answer of 0 may be stored data or a failed read; GetItem tells the two apart.
DWORD_PTR CTreeCtrl::GetItemData(HTREEITEM item) const
{
    TVITEMW info{};
    info.mask = TVIF_PARAM;
    info.hItem = item;
    return GetItem(&info) ? static_cast<DWORD_PTR>(info.lParam) : 0;
}

BOOL CTreeCtrl::SetItemData(HTREEITEM item, DWORD_PTR data)
{
    TVITEMW info{};
    info.mask = TVIF_PARAM;
    info.hItem = item;
    info.lParam = static_cast<LPARAM>(data);
    return SetItem(&info);
}

BOOL CTreeCtrl::ItemHasChildren(HTREEITEM item) const
{
    TVITEMW info{};
    info.mask = TVIF_CHILDREN;
    info.hItem = item;
    return GetItem(&info) && info.cChildren != 0;
}

CEdit* CTreeCtrl::EditLabel(HTREEITEM item)
{
    HWND edit = reinterpret_cast<HWND>(SendMessage(TVM_EDITLABELW, 0, reinterpret_cast<LPARAM>(item)));
    return static_cast<CEdit*>(CWnd::FromHandle(edit));
}

CEdit* CTreeCtrl::GetEditControl() const
{
    return static_cast<CEdit*>(CWnd::FromHandle(reinterpret_cast<HWND>(SendMessage(TVM_GETEDITCONTROL))));
}

// The flags are handed over even when no item is hit, so a caller with a null answer can still
// learn where the point lies.
HTREEITEM CTreeCtrl::HitTest(CPoint point, UINT* flags) const
{
    TVHITTESTINFO info{};
    info.pt = point;
    const HTREEITEM item = HitTest(&info);
    if (flags != nullptr) *flags = info.flags;
    return item;
}

// The first bytes of rect are overwritten with the handle before the message is sent, so its old
// contents are lost even when the answer is FALSE.
BOOL CTreeCtrl::GetItemRect(HTREEITEM item, LPRECT rect, BOOL textOnly) const
{
    if (rect == nullptr) return FALSE;
    std::memcpy(rect, &item, sizeof item); // the item goes in the rectangle the message fills
    return static_cast<BOOL>(SendMessage(TVM_GETITEMRECT, textOnly, reinterpret_cast<LPARAM>(rect)));
}

// The control gets the bare handle, while the CImageList still destroys it at its end, so list
// must live as long as the tree uses it. Null takes the list away. The former list comes back as
// the thread's wrapper, not as the CImageList it was set with.
CImageList* CTreeCtrl::SetImageList(CImageList* list, int which)
{
    const LRESULT old = SendMessage(TVM_SETIMAGELIST, static_cast<WPARAM>(which),
                                    reinterpret_cast<LPARAM>(list != nullptr ? list->m_hImageList : nullptr));
    return TemporaryList(reinterpret_cast<HIMAGELIST>(old));
}

CImageList* CTreeCtrl::GetImageList(UINT which) const
{
    return TemporaryList(reinterpret_cast<HIMAGELIST>(SendMessage(TVM_GETIMAGELIST, which)));
}

CImageList* CTreeCtrl::CreateDragImage(HTREEITEM item)
{
    HIMAGELIST list = reinterpret_cast<HIMAGELIST>(SendMessage(TVM_CREATEDRAGIMAGE, 0, reinterpret_cast<LPARAM>(item)));
    if (list == nullptr) return nullptr;
    // Unlike the wrappers of GetImageList, this object owns its list: the caller deletes it, and
    // that destroys the drag image.
    auto* object = new CImageList;
    object->Attach(list);
    return object;
}
