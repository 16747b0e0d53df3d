# Backup, restore and compaction: the file work in payroll_core, the commands with their boxes in payroll_ui.
target_sources(payroll_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/maintenance.h ${CMAKE_CURRENT_LIST_DIR}/maintenance_internal.h
  ${CMAKE_CURRENT_LIST_DIR}/maintenance.cpp ${CMAKE_CURRENT_LIST_DIR}/restore.cpp
  ${CMAKE_CURRENT_LIST_DIR}/auto_backup.h ${CMAKE_CURRENT_LIST_DIR}/auto_backup.cpp)
target_link_libraries(payroll_core PRIVATE SQLite::SQLite3)
target_sources(payroll_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/maintenance_commands.h ${CMAKE_CURRENT_LIST_DIR}/maintenance_commands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/change_log_window.h ${CMAKE_CURRENT_LIST_DIR}/change_log_window.cpp)
# The demo data, written by payroll-demo and by the first start's 打开演示数据.
target_sources(payroll_core PRIVATE ${CMAKE_CURRENT_LIST_DIR}/demo_data.h ${CMAKE_CURRENT_LIST_DIR}/demo_data.cpp)
