#include "framework/KdrDoc.h"

CKdrDoc* CKdrDoc::s_instance = nullptr;

CKdrDocMethods::CKdrDocMethods()
    : m_dataBase(nullptr), m_objects(10), m_spareValue(0), m_spareWordsA{}, m_spareWordsB{}, m_displayModes{},
      m_metricUnits(0), m_layerList(nullptr), m_commandList(nullptr), m_planeMan(nullptr), m_displayColors{},
      m_highlightColor(0), m_planeColors{}, m_csysColor(0), m_lastKey{0, 0, 0}
{
}

CKdrDocMethods::~CKdrDocMethods() = default;

CKdrDoc::CKdrDoc() : m_inCommand(0), m_objectEvent(0), m_selectingInHost(0), m_attributeEvent(0) { m_spareValue = 0; }

CKdrDoc::~CKdrDoc() = default;

CKdrDoc* CKdrDoc::GetInstance()
{
    if (!s_instance) s_instance = new CKdrDoc();
    return s_instance;
}
