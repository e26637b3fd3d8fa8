// The resource table, generated at build time from the sources in pictures/.
#pragma once

#include "VK_GRES.h"

extern const VK_GRES_RESOURCE vkGresTable[];
extern const unsigned vkGresTableSize;
