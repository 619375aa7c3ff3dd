#pragma once
// A growable array of values that are objects with their own copying (texts),
// with the calls of ON_SimpleArray; items are copied in and destroyed with
// the array.

#include "platform/opennurbs/ON_SimpleArray.h"

template <typename T>
class ON_ClassArray : public ON_SimpleArray<T> {};
