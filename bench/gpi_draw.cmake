# Drawing through our presentation spaces against the same drawing directly in cairo.
target_link_libraries(${bench} PRIVATE PM)
