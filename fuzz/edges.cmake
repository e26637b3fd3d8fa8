# The contours live in the editor library.
target_link_libraries(${fuzz} PRIVATE VK_GRAPH)
