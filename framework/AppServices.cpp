/*
 * Creates the single services object on demand and answers the object layer's requests with
 * neutral results; it stores nothing about the document, which is looked up anew on each GetDoc.
 */
#include "framework/AppServices.h"

#include "framework/KdrDoc.h"

CAppServices* CAppServices::s_instance = nullptr;

CAppServices* CAppServices::GetInstance()
{
    if (s_instance == nullptr) s_instance = new CAppServices;
    return s_instance;
}

void CAppServices::Release()
{
    // Deleting null does nothing, so Release may come before the first GetInstance or twice in a
    // row.
    delete s_instance;
    s_instance = nullptr;
}

CKdrDoc* CAppServices::GetDoc() const { return CKdrDoc::GetInstance(); }

void CAppServices::UpdateUnitDisplay() {}

void CAppServices::SetUnitSystem(int) {}

void CAppServices::GetDimensionTextStyle(CString&) const {}

int CAppServices::GetDimensionTextAlignment() const { return -1; }

bool CAppServices::GetDimensionOptionA() const { return false; }

bool CAppServices::GetDimensionOptionB() const { return false; }

bool CAppServices::GetDimensionOptionC() const { return false; }

void CAppServices::GetDimensionPlane(ON_Plane&) const {}
