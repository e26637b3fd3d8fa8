// Symbol export of the editor library: everything is hidden unless marked with VK_GRAPH_API.
#pragma once

#define VK_GRAPH_API __attribute__((visibility("default")))
