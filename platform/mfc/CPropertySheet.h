#pragma once
// Property sheets: see CPropertyPage.h, which declares both.

#include "platform/mfc/CPropertyPage.h"
