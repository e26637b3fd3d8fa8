# Undo and redo of one element move through the editor window, against copying the element's
# stored form once each way.
target_link_libraries(${bench} PRIVATE VK_GRAPH)
