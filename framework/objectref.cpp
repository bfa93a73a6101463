/*
 * Stores or loads object references element by element; the casts on writing and the locals on
 * reading must keep matching types and order.
 */
#include "framework/objectref.h"

template <> void SerializeElements<ObjectRef>(CArchive& ar, ObjectRef* pElements, INT_PTR nCount)
{
    for (INT_PTR i = 0; i < nCount; ++i) {
        ObjectRef& r = pElements[i];
        if (ar.IsStoring()) {
            ar << r.m_name << short(r.m_type) << int(r.m_id);
        } else {
            short type;
            int id;
            ar >> r.m_name >> type >> id;
            r.m_type = type;
            r.m_id = id;
        }
    }
}
