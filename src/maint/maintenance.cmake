target_sources(payroll_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/file_steps.h ${CMAKE_CURRENT_LIST_DIR}/file_steps.cpp
  ${CMAKE_CURRENT_LIST_DIR}/maintenance.h ${CMAKE_CURRENT_LIST_DIR}/maintenance.cpp)
target_link_libraries(payroll_core PRIVATE SQLite::SQLite3)
