# Debug form of text against a plain copy of the same bytes into the same sink.
add_executable(debugform_bench ${CMAKE_CURRENT_LIST_DIR}/debugform_bench.cpp)
target_link_libraries(debugform_bench PRIVATE project_options benchmark::benchmark debugform)
