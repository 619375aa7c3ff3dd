#pragma once
// The document: the one document object of the plug-in's object layer, made
// on first use and kept for the life of the process. Almost everything it
// does is handed on: model objects live in the model database that the
// command handler owns, so the document's own database pointer stays null,
// as do its layer list and work-plane manager; code that reads them must not
// rely on a value being there.
//
// The document carries state that nothing in this system sets (display
// modes and colours, spare words and texts); it starts zero-filled. The
// selecting-in-host flag is true while a model object selects or deselects
// its own host object, so that the host's selection events it causes are
// not taken for the user's.

#include <cstdint>

#include "platform/mfc/CObList.h"
#include "platform/mfc/CString.h"
#include "platform/win32/win_types.h"

class CLayerList;
class CPlaneMan;
class CRhinoObject;
class MDataBase;
struct SelectionChange;
template <typename T>
class ON_SimpleArray;

// Hints of the document's broadcast that the model database acts on.
enum KdrDrawHint : int {
    HINT_SELECTION_CHANGED = 2001,      // a SelectionChange: host selection follows, host redrawn
    HINT_SELECTION_CHANGED_ALT = 2002,  // the same
    HINT_SURFACE_SELECTION = 2009,      // the surface SelectionChange of a host selection: host selection follows
    HINT_CURVE_SELECTION = 2010,        // the curve SelectionChange of a host selection: host selection follows
    HINT_OBJECTS_SELECTED = 2015,       // a SelectionChange whose first list is selected in the host
};

// A receiver of the broadcast after the model database's own steps: the sender, the hint and the hint object.
typedef void (*KdrHintReceiverFn)(void* context, void* sender, int hint, void* object);

// The last key event of the command-input box: character code, repeat count, key flags.
struct KdrKeyEvent {
    int32_t keyCode;
    int32_t repeatCount;
    int32_t keyFlags;
};

// The document's base: the state every document holds.
class CKdrDocMethods {
public:
    // Every field zero, null or empty; the object list of block size 10.
    CKdrDocMethods();
    virtual ~CKdrDocMethods();
    CKdrDocMethods(const CKdrDocMethods&) = delete;
    CKdrDocMethods& operator=(const CKdrDocMethods&) = delete;

    // ---- Fields, in order ----
    MDataBase* m_dataBase;    // not owned; never set: null
    CObList m_objects;        // never used
    int m_spareValue;         // 0; never read
    int m_spareWordsA[10];    // never used
    int m_spareWordsB[10];    // never used
    int m_displayModes[2];    // read only by drawing nothing calls
    int m_metricUnits;        // non-zero when the model is in millimetres; never set: 0
    CString m_spareTexts[7];  // never used
    CLayerList* m_layerList;  // not owned; never set: null
    CObList* m_commandList;   // not owned; read by the stateful commands; never set: null
    CPlaneMan* m_planeMan;    // not owned; never set: null
    DWORD m_displayColors[3]; // 0x00BBGGRR
    DWORD m_highlightColor;   // 0x00BBGGRR
    DWORD m_planeColors[3];   // work-plane colours, 0x00BBGGRR
    DWORD m_csysColor;        // coordinate-system colour, 0x00BBGGRR
    CString m_moreTexts[8];   // never used
    KdrKeyEvent m_lastKey;    // written by the command-input box before its key hints
};

class CKdrDoc : public CKdrDocMethods {
public:
    // The document, made on the first call.
    static CKdrDoc* GetInstance();

    // The document's own model database pointer: null (the command handler's database is the one in use).
    MDataBase* GetDataBase() const { return m_dataBase; }
    // The document's layer list: null.
    CLayerList* GetLayerList() const { return m_layerList; }
    // Set while a model object selects or deselects its own host object.
    void SetSelectingInHost(bool selecting) { m_selectingInHost = selecting ? 1 : 0; }
    bool IsSelectingInHost() const { return m_selectingInHost != 0; }

    // ---- The broadcast ----
    // Hints 2001, 2002, 2009, 2010 (a SelectionChange) and 2015: the model objects' host objects are
    // deselected (first list, then drawn) and selected (second and third lists, redrawn) in the host; 2001 and
    // 2002 then redraw the host document. A null hint object ends these hints at once. Every hint (these after
    // their steps) then goes to the receiver, when one is installed.
    void UpdateAllViews(void* sender, int hint, void* object);
    // Installs (null removes) the receiver of the broadcast; the previous one.
    KdrHintReceiverFn SetHintReceiver(KdrHintReceiverFn receiver, void* context);

    // ---- Host objects ----
    // Forwards to the command handler's model database (AddHostObject, OnHostObjectDeleted,
    // OnHostObjectUndeleted, OnHostObjectReplaced); false without a database.
    bool OnHostObjectAdded(CRhinoObject* host, CObList* objects);
    bool OnHostObjectDeleted(CRhinoObject* host, CObList* objects);
    bool OnHostObjectUndeleted(CRhinoObject* host, CObList* objects);
    bool OnHostObjectReplaced(CRhinoObject* oldHost, CRhinoObject* newHost);
    // Appends the model objects the host object's link names to `curves` (link kind 8) or `surfaces` (16).
    void CollectSelectionOfHostObject(const CRhinoObject* host, CObList* surfaces, CObList* curves);
    void CollectSelectionOfHostObjects(const ON_SimpleArray<const CRhinoObject*>& hosts, CObList* surfaces,
                                       CObList* curves);
    // The host selected (`select` true) or deselected the objects. A selection makes their model objects the
    // model selection, or with `add` toggles them in it; a deselection takes them out of it. Then hints 2009
    // and 2010 with the two reports. Nothing when the host objects name no model object.
    void SelectHostObject(bool select, const CRhinoObject* host, bool add);
    void SelectHostObjects(bool select, const ON_SimpleArray<const CRhinoObject*>& hosts, bool add);
    // True: every surface and curve object selected, then hints 2009 and 2010. False: both selections cleared,
    // no broadcast.
    void SelectAll(bool select);

    // ---- Fields added to the base's, in order ----
    BYTE m_inCommand;       // set while a command the event watcher tracks runs
    BYTE m_objectEvent;     // read by the watcher's object handlers; never set: 0
    BYTE m_selectingInHost; // see SetSelectingInHost
    BYTE m_attributeEvent;  // read by the watcher's attribute handler; never set: 0

protected:
    // The base's state, the spare value and the four flags cleared.
    CKdrDoc();
    ~CKdrDoc() override;

    static CKdrDoc* s_instance; // the document; null until the first GetInstance

private:
    // Steps 4 and 5 of the two selection operations.
    void ApplyHostSelection(bool select, CObList* surfaces, CObList* curves, bool add);

    KdrHintReceiverFn m_hintReceiver = nullptr; // the broadcast's receiver; none until installed
    void* m_hintContext = nullptr;
};
