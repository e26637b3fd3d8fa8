target_link_libraries(${bench} PRIVATE VK_FRCL)
