payroll_add_test(test_help ${CMAKE_CURRENT_LIST_DIR}/test_help.cpp)
# The window is tested on the guide itself, as the build compiles it.
add_dependencies(test_help help_chm)
target_compile_definitions(test_help PRIVATE PAYROLL_HELP_CHM="${CMAKE_BINARY_DIR}/bin/help.chm")
