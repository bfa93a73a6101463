/*
 * Fills an array with fifty object references and checks that an element copy and a copy of the
 * whole array hold their own values.
 */
#include "framework/objectref.h"
#include <gtest/gtest.h>

TEST(ObjectRef, CopiesAreIndependentOfTheArray)
{
    ObjectRefArray list;
    for (int i = 0; i < 50; ++i) {
        CString name;
        name.Format("Object %d", i);
        ObjectRef ref(name, int16_t(1 + i % 7), 1000 + i);
        list.Add(ref);
    }
    {
        ObjectRef copy = list[7];
        EXPECT_STREQ(copy.m_name, "Object 7");
        copy.m_name = "changed";
    }
    EXPECT_STREQ(list[7].m_name, "Object 7");

    ObjectRefArray copied;
    copied.Copy(list);
    ASSERT_EQ(copied.GetSize(), 50);
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(copied[i].m_id, 1000 + i);
        EXPECT_EQ(copied[i].m_type, 1 + i % 7);
    }
    // Growing from 50 to 60 must give the added elements an empty name and zero numbers, not
    // leftover memory.
    list.SetSize(60);
    EXPECT_TRUE(list[59].m_name.IsEmpty());
    EXPECT_EQ(list[59].m_type, 0);
    EXPECT_EQ(list[59].m_id, 0);
}
