payroll_add_test(test_maintenance ${CMAKE_CURRENT_LIST_DIR}/test_maintenance.cpp)
