#pragma once
// A growable array of class values (texts, records) that are copied and
// destroyed as values; the same calls as ON_SimpleArray.

#include "platform/opennurbs/ON_SimpleArray.h"

template <typename T>
class ON_ClassArray : public ON_SimpleArray<T> {
public:
    using ON_SimpleArray<T>::ON_SimpleArray;
};
