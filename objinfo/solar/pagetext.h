// Small text helpers of the solar-system view models: a string of the string table,
// printf into a std::string, and hiding controls in a field list.
#pragma once
#include "objinfo/infotext.h"
#include "platform/afx.h"
#include <cstdio>
#include <initializer_list>
#include <string>

inline std::string Res(UINT id)
{
    CString s;
    s.LoadString(id);
    return std::string((LPCSTR)s);
}

template <typename... A>
std::string Fmt(const char* format, A... args)
{
    char text[128];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

// Marks each control hidden (an entry already in the list keeps its text).
inline void Hide(StripFields& f, std::initializer_list<int> ids)
{
    for (int id : ids) {
        bool found = false;
        for (StripField& x : f)
            if (x.id == id) {
                x.shown = false;
                found = true;
            }
        if (!found)
            f.push_back({id, std::string(), false});
    }
}
