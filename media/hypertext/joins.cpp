#include "media/hypertext/joins.h"

HypertextJoins g_HypertextJoins;
