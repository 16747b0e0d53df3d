# The preview window and printing.
# GLOBAL: the programs and tests linking payroll_ui are made in other folders and need the target too.
find_package(Qt6 REQUIRED COMPONENTS PrintSupport GLOBAL)
target_sources(payroll_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/preview.h ${CMAKE_CURRENT_LIST_DIR}/preview.cpp
  ${CMAKE_CURRENT_LIST_DIR}/preview_find.h ${CMAKE_CURRENT_LIST_DIR}/preview_find.cpp
  ${CMAKE_CURRENT_LIST_DIR}/preview_icons.h ${CMAKE_CURRENT_LIST_DIR}/preview_icons.cpp
  ${CMAKE_CURRENT_LIST_DIR}/preview_outline.h ${CMAKE_CURRENT_LIST_DIR}/preview_outline.cpp
  ${CMAKE_CURRENT_LIST_DIR}/preview_page_view.h ${CMAKE_CURRENT_LIST_DIR}/preview_page_view.cpp
  ${CMAKE_CURRENT_LIST_DIR}/print_document.h ${CMAKE_CURRENT_LIST_DIR}/print_document.cpp
  ${CMAKE_CURRENT_LIST_DIR}/slip_commands.h ${CMAKE_CURRENT_LIST_DIR}/slip_commands.cpp)
target_link_libraries(payroll_ui PUBLIC Qt6::PrintSupport)
