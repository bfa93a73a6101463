#include "platform/afx.h"
#include <gtest/gtest.h>
#include <map>
#include <set>

TEST(CoreArray, GrowInsertRemove)
{
    CArray<int, int> a;
    a.SetSize(3, 16);
    EXPECT_EQ(a.GetSize(), 3);
    EXPECT_EQ(a[0], 0);  // new elements are zero
    a[1] = 5;
    a.Add(7);
    a.InsertAt(0, 9, 2);
    // 9 9 0 5 0 7
    ASSERT_EQ(a.GetSize(), 6);
    EXPECT_EQ(a[0], 9);
    EXPECT_EQ(a[3], 5);
    EXPECT_EQ(a.GetUpperBound(), 5);
    a.RemoveAt(1, 2);
    EXPECT_EQ(a.GetSize(), 4);
    EXPECT_EQ(a[1], 5);
    a.RemoveAt(3, 10);  // runs past the end
    EXPECT_EQ(a.GetSize(), 3);
    a.SetAtGrow(6, 1);
    EXPECT_EQ(a.GetSize(), 7);
    EXPECT_EQ(a[5], 0);
    a.ElementAt(0) = 42;
    EXPECT_EQ(a.GetData()[0], 42);
    a.InsertAt(10, 3);  // beyond the end: grows
    EXPECT_EQ(a.GetSize(), 11);
    EXPECT_EQ(a[10], 3);

    // Adding an element of the array itself while it grows.
    CArray<CString, LPCTSTR> s;
    s.Add("first");
    for (int i = 0; i < 40; i++)
        s.Add(s[0]);
    EXPECT_EQ(s[40], "first");
}

TEST(CoreArray, TypedArrays)
{
    CStringArray names;
    names.Add("Vega");
    names.Add(CString("Deneb"));
    EXPECT_EQ(names.GetSize(), 2);
    EXPECT_EQ(names[1], "Deneb");
    CPtrArray ptrs;
    int x;
    ptrs.Add(&x);
    EXPECT_EQ(ptrs[0], &x);
    CDWordArray dw;
    dw.Add(0xDEADBEEF);
    EXPECT_EQ(dw.GetAt(0), 0xDEADBEEFu);
    EXPECT_TRUE(names.IsKindOf(RUNTIME_CLASS(CStringArray)));
    EXPECT_TRUE(names.IsKindOf(RUNTIME_CLASS(CObject)));
    EXPECT_FALSE(names.IsKindOf(RUNTIME_CLASS(CPtrArray)));
}

TEST(CoreMap, IndexInsertsLookupRemoveAndIteration)
{
    CMap<DWORD, DWORD, int, int> m;
    EXPECT_EQ(m.GetHashTableSize(), 17u);
    EXPECT_EQ(m.GetStartPosition(), (POSITION)NULL);
    int v = -1;
    EXPECT_FALSE(m.Lookup(5, v));
    EXPECT_EQ(m[5], 0);  // inserts an empty value
    EXPECT_EQ(m.GetCount(), 1);
    EXPECT_TRUE(m.Lookup(5, v));
    EXPECT_EQ(v, 0);
    std::map<DWORD, int> want;
    for (DWORD k = 0; k < 500; k += 7) {
        m[k] = (int)k * 2;
        want[k] = (int)k * 2;
    }
    want[5] = 0;
    EXPECT_EQ(m.GetCount(), (INT_PTR)want.size());

    std::map<DWORD, int> seen;
    for (POSITION p = m.GetStartPosition(); p;) {
        DWORD k;
        int val;
        m.GetNextAssoc(p, k, val);
        EXPECT_TRUE(seen.emplace(k, val).second) << "key visited twice: " << k;
    }
    EXPECT_EQ(seen, want);

    EXPECT_TRUE(m.RemoveKey(14));
    EXPECT_FALSE(m.RemoveKey(14));
    EXPECT_FALSE(m.Lookup(14, v));
    EXPECT_EQ(m.GetCount(), (INT_PTR)want.size() - 1);
    m.RemoveAll();
    EXPECT_TRUE(m.IsEmpty());
    EXPECT_EQ(m.GetStartPosition(), (POSITION)NULL);
}

TEST(CoreMap, IterationFollowsBucketsLikeTheClassLibrary)
{
    // Keys hash to key >> 4; bucket = hash % 17. Within a bucket the newest entry comes first.
    CMap<DWORD, DWORD, int, int> m;
    m[16 * 1] = 1;   // bucket 1
    m[16 * 18] = 2;  // bucket 1 too (18 % 17), added later: visited first
    m[0] = 3;        // bucket 0
    std::vector<DWORD> order;
    for (POSITION p = m.GetStartPosition(); p;) {
        DWORD k;
        int v;
        m.GetNextAssoc(p, k, v);
        order.push_back(k);
    }
    EXPECT_EQ(order, (std::vector<DWORD>{0, 16 * 18, 16}));
}

TEST(CoreMap, StringAndPointerMaps)
{
    CMapStringToPtr sp;
    int a, b;
    sp["Sirius"] = &a;
    sp.SetAt("Canopus", &b);
    void* out = NULL;
    EXPECT_TRUE(sp.Lookup("Canopus", out));
    EXPECT_EQ(out, &b);
    EXPECT_FALSE(sp.Lookup("canopus", out));  // keys are case-sensitive
    EXPECT_TRUE(sp.RemoveKey("Sirius"));
    EXPECT_EQ(sp.GetCount(), 1);
    CString key;
    POSITION p = sp.GetStartPosition();
    sp.GetNextAssoc(p, key, out);
    EXPECT_EQ(key, "Canopus");
    EXPECT_EQ(p, (POSITION)NULL);

    CMapPtrToPtr pp;
    pp[&a] = &b;
    EXPECT_TRUE(pp.Lookup(&a, out));
    EXPECT_EQ(out, &b);
    EXPECT_FALSE(pp.Lookup(&b, out));

    CMapStringToString ss;
    ss["k"] = "v";
    CString sv;
    EXPECT_TRUE(ss.Lookup("k", sv));
    EXPECT_EQ(sv, "v");
}

TEST(CoreList, AddFindRemoveAndWalk)
{
    CPtrList l;
    int x[5];
    POSITION p2 = l.AddTail(&x[2]);
    l.AddTail(&x[3]);
    l.AddHead(&x[1]);
    l.InsertBefore(l.GetHeadPosition(), &x[0]);
    l.InsertAfter(l.GetTailPosition(), &x[4]);
    ASSERT_EQ(l.GetCount(), 5);
    int i = 0;
    for (POSITION p = l.GetHeadPosition(); p; i++)
        EXPECT_EQ(l.GetNext(p), &x[i]);
    EXPECT_EQ(l.Find(&x[2]), p2);
    EXPECT_EQ(l.Find(&x[2], p2), (POSITION)NULL);
    EXPECT_EQ(l.FindIndex(2), p2);
    EXPECT_EQ(l.FindIndex(5), (POSITION)NULL);
    l.RemoveAt(p2);
    EXPECT_EQ(l.Find(&x[2]), (POSITION)NULL);
    EXPECT_EQ(l.RemoveHead(), &x[0]);
    EXPECT_EQ(l.RemoveTail(), &x[4]);
    EXPECT_EQ(l.GetHead(), &x[1]);
    EXPECT_EQ(l.GetTail(), &x[3]);
    i = 3;
    for (POSITION p = l.GetTailPosition(); p; i -= 2)
        EXPECT_EQ(l.GetPrev(p), &x[i]);
    l.RemoveAll();
    EXPECT_TRUE(l.IsEmpty());
    EXPECT_EQ(l.GetHeadPosition(), (POSITION)NULL);

    CObList ol;
    CStringList sl;
    sl.AddTail("one");
    sl.AddTail("two");
    EXPECT_NE(sl.Find("two"), (POSITION)NULL);
}

class CShape : public CObject {
    DECLARE_DYNCREATE(CShape)
};
IMPLEMENT_DYNCREATE(CShape, CObject)
class CCircle : public CShape {
    DECLARE_DYNCREATE(CCircle)
public:
    int radius = 3;
};
IMPLEMENT_DYNCREATE(CCircle, CShape)

TEST(CoreObject, RuntimeClassesCreateAndTest)
{
    CObject* o = RUNTIME_CLASS(CCircle)->CreateObject();
    ASSERT_NE(o, nullptr);
    EXPECT_TRUE(o->IsKindOf(RUNTIME_CLASS(CShape)));
    EXPECT_TRUE(o->IsKindOf(RUNTIME_CLASS(CObject)));
    EXPECT_FALSE(o->IsKindOf(RUNTIME_CLASS(CException)));
    EXPECT_STREQ(o->GetRuntimeClass()->m_lpszClassName, "CCircle");
    EXPECT_EQ(static_cast<CCircle*>(o)->radius, 3);
    EXPECT_EQ(CRuntimeClass::FromName("CCircle"), RUNTIME_CLASS(CCircle));
    delete o;
    EXPECT_EQ(RUNTIME_CLASS(CException)->CreateObject(), nullptr);
    EXPECT_EQ(CRuntimeClass::FromName("CShape"), RUNTIME_CLASS(CShape));  // known before any use
    EXPECT_EQ(CRuntimeClass::FromName("CNoSuchClass"), nullptr);
}

TEST(CoreTypedPtr, WrappersCastToTheElementType)
{
    struct Star {
        int id;
    } a{1}, b{2};
    CTypedPtrArray<CPtrArray, Star*> arr;
    arr.Add(&a);
    arr.Add(&b);
    EXPECT_EQ(arr[1]->id, 2);
    EXPECT_EQ(arr.GetAt(0)->id, 1);

    CTypedPtrList<CPtrList, Star*> list;
    list.AddTail(&a);
    list.AddTail(&b);
    POSITION p = list.GetHeadPosition();
    EXPECT_EQ(list.GetNext(p)->id, 1);
    EXPECT_EQ(list.GetNext(p)->id, 2);

    CTypedPtrMap<CMapStringToPtr, CString, Star*> map;
    map["Vega"] = &b;
    Star* found = nullptr;
    EXPECT_TRUE(map.Lookup("Vega", found));
    EXPECT_EQ(found->id, 2);
    CString key;
    p = map.GetStartPosition();
    map.GetNextAssoc(p, key, found);
    EXPECT_EQ(key, "Vega");
}
