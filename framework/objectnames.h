// Names and titles of objects given as (ObjectType, index): 1 deep sky (the
// subtype in bits 16-23 of the index), 2 star, 3 comet, 4 asteroid,
// 5 constellation, 6 Sun, planet or moon (BodyIndex), 7 spacecraft. Index -1
// means no object. The catalogue layers register as the sources of names.
#pragma once
#include <cstddef>
#include <cstdint>

#include "framework/fixedproj.h"

class ObjectNameSource {
public:
    virtual ~ObjectNameSource() = default;
    // Writes the object's name (for stars and deep-sky objects their
    // designation, for the spacecraft layer the current spacecraft's name).
    // Returns 0 when the layer has no record of the object (or no spacecraft).
    virtual int GetName(int32_t index, char* buffer, size_t size) = 0;
    // A comet's second name field.
    virtual int GetSecondName(int32_t, char* buffer, size_t size)
    {
        if (size) buffer[0] = 0;
        return 0;
    }
    // A constellation's centre direction.
    virtual int GetCenter(int32_t, FixedVector3&) { return 0; }
};

// Null unregisters the type's source.
void RegisterObjectNameSource(int type, ObjectNameSource* source);

// 1 when a layer names objects of this type.
int HasObjectNameSource(int type);
// 1 when a name was found, else 0 with an empty text.
int GetObjectName(int type, int32_t index, char* buffer, size_t size);
// The kind of object and a colon, then the name ("Moon:Io"); the Sun and
// unknown kinds give the bare name.
void FormatObjectTitle(int type, int32_t index, char* buffer, size_t size);
// Name and centre (right ascension, declination) of constellation 0-87;
// 0 for index -1.
int GetConstellationNameAndCenter(int32_t index, char* name, size_t size, double& ra, double& dec);
