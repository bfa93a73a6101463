// One object of the sky by kind and identifier, with its display name; lists of them
// carry the objects found under a click to the popup menu, the picked-object command
// and the information dialogs.
#pragma once
#include "platform/afx.h"
#include <cstdint>

class ObjectRef : public CObject {
public:
    ObjectRef() = default;
    ObjectRef(const ObjectRef& other) : CObject() { Assign(other); }
    ObjectRef(ObjectRef&& other) noexcept : CObject() { Assign(other); }
    ObjectRef(LPCSTR name, int16_t type, int32_t id) : m_name(name), m_type(type), m_id(id) {}
    ObjectRef& operator=(const ObjectRef& other) { Assign(other); return *this; }
    ObjectRef& operator=(ObjectRef&& other) noexcept { Assign(other); return *this; }
    ~ObjectRef() override = default;

    void Assign(const ObjectRef& other)
    {
        if (this == &other)
            return;
        m_name = other.m_name;
        m_type = other.m_type;
        m_id = other.m_id;
    }

    CString m_name;
    int16_t m_type = 0;  // ObjectType
    int32_t m_id = 0;    // catalogue index or id; USER_OBJECT_FLAG for user objects
};

// Archives the name, type and id of each element.
template <> void SerializeElements<ObjectRef>(CArchive& ar, ObjectRef* pElements, INT_PTR nCount);

typedef CArray<ObjectRef, ObjectRef&> ObjectRefArray;
