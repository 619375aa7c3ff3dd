#pragma once
// The plug-in's environment: where the plug-in lives (its folder and its
// help file), and one draw callback on every view of the host's document.
// One object, made on the first call of GetInstance and kept for the whole
// process.

#include "display/CallbackManager.h"
#include "platform/mfc/CString.h"

class CAppServices;

class CPlugInEnvironment {
public:
    // The one object, made on the first call.
    static CPlugInEnvironment* GetInstance();
    // Deletes the object; the next GetInstance makes a new one.
    static void Release();

    // The plug-in's folder as the host gives it (with its trailing separator); empty before the host loaded it.
    CString GetPlugInFolder() const;
    // The help file: the plug-in folder's drive and directory, then "Help/Kestrova" with the three-letter
    // abbreviation of the user's language and ".chm" when that file can be read, else "Help/Kestrova.chm"
    // there, which is not checked.
    CString GetHelpFilePath() const;
    // The plug-in's registry key, then the text the plug-in object keeps for its settings (none here).
    CString GetProfileKey() const;

    // ---- The view draw callbacks ----
    // With an active document, a callback for each of its views that has none; true.
    bool InitViewCallbacks();
    // The same for the active document's views, asked from inside a view's drawing: a view opened since the
    // last scan gets its callback. Callbacks of views closed since are deleted.
    void UpdateViewCallbacks();
    // Every callback off its view and deleted.
    void RemoveViewCallbacks();
    // The callback of each of the active document's views removed; true.
    bool RemoveOpenViewCallbacks();
    CCallbackManager& Callbacks() { return m_callbacks; }

    // ---- Values kept for callers: nothing in the plug-in reads them ----
    bool GetFlag() const { return m_flag; }
    void SetFlag(bool flag) { m_flag = flag; }
    // The two points and whether they are set.
    bool GetPoints(double first[3], double second[3]) const;
    // With `set`, copies the six values and marks the points set; without, both points become 0 and unset.
    void SetPoints(bool set, const double first[3] = nullptr, const double second[3] = nullptr);
    void GetIndexAndCount(int& index, int& count) const;
    void SetIndexAndCount(int index, int count);
    // Back to index -1 and count 0.
    void SetIndexAndCount();
    // The temporary folder as it was when the object was made; empty when it could not be had.
    const wchar_t* GetTempFolder() const { return m_tempFolder; }

private:
    CPlugInEnvironment();
    ~CPlugInEnvironment() = default;
    // Adds a callback to each view of the active document that has none.
    void AddMissingCallbacks();
    CPlugInEnvironment(const CPlugInEnvironment&) = delete;
    CPlugInEnvironment& operator=(const CPlugInEnvironment&) = delete;

    static CPlugInEnvironment* s_instance;

    CAppServices* m_services; // not owned
    CCallbackManager m_callbacks;
    double m_first[3] = {0, 0, 0};
    double m_second[3] = {0, 0, 0};
    int m_index = -1;
    int m_count = 0;
    bool m_pointsSet = false;
    CString m_textA, m_textB;
    bool m_flag = false;
    wchar_t m_tempFolder[1024] = {};
};
