/*
 * Turns an object type and index into display text. Name sources register per type in a table of
 * borrowed pointers, which must stay valid while registered. GetObjectName asks the source for the
 * name, and FormatObjectTitle puts a kind label from the string table in front of it.
 */
#include "framework/objectnames.h"
#include "framework/codes.h"

#include <cstdio>
#include <cstring>

#include "framework/namestrings.h"

namespace {
ObjectNameSource* g_sources[8] = {};

// Checks the range before indexing, so an unknown type gives null, just like an unregistered one.
ObjectNameSource* SourceOf(int type) { return type >= OBJ_DEEPSKY && type <= OBJ_SPACECRAFT ? g_sources[type] : nullptr; }

// String id of the kind of object, 0 for none.
unsigned KindString(int type, int32_t index)
{
    static const int kSubtypes[] = {0, 1, 10, 20, 21, 22, 23, 30, 40, 50, 60, 70, 71, 80};
    switch (type) {
    case OBJ_DEEPSKY: {
        // The subtype sits in bits 16-23 of the index, and its position in the table selects the
        // string: 0x140000 is subtype 20, position 3, id 3233.
        int subtype = (index >> 16) & 0xFF;
        for (unsigned i = 0; i < sizeof kSubtypes / sizeof kSubtypes[0]; ++i)
            if (kSubtypes[i] == subtype) return 3230 + i;
        return 0;
    }
    case OBJ_STAR: return 30;
    case OBJ_COMET: return 42;
    case OBJ_ASTEROID: return 29;
    case OBJ_CONSTELLATION: return 3245;
    case OBJ_BODY:
        if (index >= 0 && index <= 8) return 3244;
        if (index == 9 || index >= 11) return 3350;
        return 0;
    default: return 0;
    }
}
}  // namespace

void RegisterObjectNameSource(int type, ObjectNameSource* source)
{
    if (type >= OBJ_DEEPSKY && type <= OBJ_SPACECRAFT) g_sources[type] = source;
}

int HasObjectNameSource(int type) { return SourceOf(type) ? 1 : 0; }

int GetObjectName(int type, int32_t index, char* buffer, size_t size)
{
    if (!buffer || size == 0) return 0;
    buffer[0] = 0;
    if (index == -1) return 0;
    ObjectNameSource* source = SourceOf(type);
    if (!source) return 0;
    int found = source->GetName(index, buffer, size);
    buffer[size - 1] = 0;
    // What counts as found depends on the type: deep-sky objects and stars go by the text alone,
    // the others by the source's answer or, in the default case, by having a source.
    switch (type) {
    case OBJ_DEEPSKY:
    case OBJ_STAR:
        return buffer[0] != 0;
    case OBJ_COMET:
        if (!found) {
            buffer[0] = 0;
            return 0;
        }
        // A comet that is found but has no first name falls back to its second one.
        if (buffer[0] == 0) {
            source->GetSecondName(index, buffer, size);
            buffer[size - 1] = 0;
        }
        return 1;
    case OBJ_ASTEROID:
    case OBJ_SPACECRAFT:
        if (!found) buffer[0] = 0;
        return found ? 1 : 0;
    default:  // constellations, Sun, planets and moons
        return 1;
    }
}

void FormatObjectTitle(int type, int32_t index, char* buffer, size_t size)
{
    if (!buffer || size == 0) return;
    char name[256];
    GetObjectName(type, index, name, sizeof name);
    char kind[128] = "";
    if (unsigned id = KindString(type, index)) {
        char text[100];
        LoadNameString(id, text, sizeof text);
        std::snprintf(kind, sizeof kind, "%s:", text);
    }
    // An object without a kind gets the bare name; a missing name leaves just the label.
    std::snprintf(buffer, size, "%s%s", kind, name);
}

int GetConstellationNameAndCenter(int32_t index, char* name, size_t size, double& ra, double& dec)
{
    if (size) name[0] = 0;
    ra = dec = 0.0;
    if (index == -1) return 0;
    ObjectNameSource* source = SourceOf(5);
    if (!source) return 0;
    source->GetName(index, name, size);
    if (size) name[size - 1] = 0;
    // Starts as a zero vector, so the angles never come from uninitialised values.
    FixedVector3 centre{0, 0, 0};
    source->GetCenter(index, centre);
    AnglesFromFixedVector(centre, ra, dec);
    return 1;
}
