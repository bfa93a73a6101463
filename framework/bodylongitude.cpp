#include "framework/bodylongitude.h"

int BodyLongitudeConvention(int bodyIndex)
{
    switch (bodyIndex) {
    case 2:   // Earth
    case 9:   // Moon
        return kLongitudeEastWest;
    case 1:   // Venus
    case 6:   // Uranus
    case 8:   // Pluto
    case 38:  // Ariel
    case 39:  // Umbriel
    case 40:  // Titania
    case 41:  // Oberon
    case 42:  // Miranda
    case 43:  // Triton
        return kLongitudeEast;
    default:
        return kLongitudeWest;
    }
}
