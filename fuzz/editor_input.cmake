# The editor window lives in the editor library; its menus draw pictures of the resource
# module, found at run time in the build tree.
target_link_libraries(${fuzz} PRIVATE VK_GRAPH)
add_dependencies(${fuzz} VK_GRES)
target_compile_definitions(${fuzz} PRIVATE VK_GRES_LIBRARY="$<TARGET_FILE:VK_GRES>")
