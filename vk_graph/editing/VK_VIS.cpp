/*
 * Gives the abstract visualizer its class name, its id and a zero-terminated id list starting with
 * its own id.
 */
#include "VK_VIS.h"

namespace {
const unsigned long visualizerIds[] = {VK_VISUALIZATOR::Id, VK_LISTITEM::Id, 4112, 4096, 0};
}

const char* VK_VISUALIZATOR::ClassName() const { return "VK_VISUALIZATOR::"; }
unsigned long VK_VISUALIZATOR::ClassId() const { return Id; }
const unsigned long* VK_VISUALIZATOR::IdArray() const { return visualizerIds; }
