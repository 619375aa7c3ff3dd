#pragma once
// The base of the geometry library's objects: geometry and object attributes
// are created on the heap and deleted through this base.

class ON_Object {
public:
    ON_Object();
    ON_Object(const ON_Object&);
    ON_Object& operator=(const ON_Object&);
    virtual ~ON_Object();
};
