#pragma once
// The object layer's handle on the application: the document, and the hooks
// the object layer calls when units switch and when dimensions ask for their
// settings. This application keeps no units display of its own and gives
// dimensions no settings, so those hooks leave everything as it is. One
// object, made on the first call of GetInstance and kept for the process.

#include "platform/mfc/CString.h"

class CKdrDoc;
class ON_Plane;

class CAppServices {
public:
    // The one object, made on the first call.
    static CAppServices* GetInstance();
    // Deletes the object; the next GetInstance makes a new one.
    static void Release();

    // The document (the one document of the process), whichever object is asked.
    CKdrDoc* GetDoc() const;

    // Told when the model's units switch (0 metric, 1 inch); nothing shows units here.
    void UpdateUnitDisplay();
    void SetUnitSystem(int system);

    // Settings a dimension asks for: none is given, so a text style and a plane stay as the caller set them,
    // the alignment is -1 (none) and each option is off.
    void GetDimensionTextStyle(CString& style) const;
    int GetDimensionTextAlignment() const;
    bool GetDimensionOptionA() const;
    bool GetDimensionOptionB() const;
    bool GetDimensionOptionC() const;
    void GetDimensionPlane(ON_Plane& plane) const;

private:
    CAppServices() = default;
    ~CAppServices() = default;
    CAppServices(const CAppServices&) = delete;
    CAppServices& operator=(const CAppServices&) = delete;

    static CAppServices* s_instance;
};
