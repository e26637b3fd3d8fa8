# Library files are read by the editor library.
target_link_libraries(${fuzz} PRIVATE VK_GRAPH)
