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
class MDataBase;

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
};
