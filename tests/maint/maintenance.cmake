payroll_add_test(test_maintenance ${CMAKE_CURRENT_LIST_DIR}/test_maintenance.cpp)
# The crash test writes with the engine directly, as another process would.
target_link_libraries(test_maintenance PRIVATE SQLite::SQLite3)
payroll_add_test(test_maintenance_commands ${CMAKE_CURRENT_LIST_DIR}/test_maintenance_commands.cpp)
target_link_libraries(test_maintenance_commands PRIVATE SQLite::SQLite3)
payroll_add_test(test_auto_backup ${CMAKE_CURRENT_LIST_DIR}/test_auto_backup.cpp)
