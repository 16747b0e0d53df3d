# The help window reads help.chm with chmlib.
find_path(CHM_INCLUDE_DIR chm_lib.h REQUIRED)
find_library(CHM_LIBRARY chm REQUIRED)
target_sources(payroll_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/help_file.h ${CMAKE_CURRENT_LIST_DIR}/help_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/help_window.h ${CMAKE_CURRENT_LIST_DIR}/help_window.cpp)
target_include_directories(payroll_ui PRIVATE ${CHM_INCLUDE_DIR})
target_link_libraries(payroll_ui PRIVATE ${CHM_LIBRARY})

# help.chm beside the program: the guide's pages with pictures of the program taken on a small demo file,
# compiled by chmcmd. A picture that cannot be taken stops the build rather than ship a guide without it.
# It is made again when the guide or the picture tools change, not on every edit of the program (the
# tools are only built first); ./package always makes it anew, so the shipped pictures are current.
find_program(CHMCMD chmcmd REQUIRED)
set(PAYROLL_HELP_CHM ${CMAKE_BINARY_DIR}/bin/help.chm)
file(GLOB help_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/help/* ${PROJECT_SOURCE_DIR}/tools/shots/*
     ${PROJECT_SOURCE_DIR}/tools/demo/*)
set(help_shots payroll-demo payroll-shot-main payroll-shot-daily payroll-shot-settle payroll-shot-dialogs)
set(help_tool_args)
foreach(tool ${help_shots})
  string(REPLACE "-" "_" var ${tool})
  list(APPEND help_tool_args -D${var}=$<TARGET_FILE:${tool}>)
endforeach()
add_custom_command(OUTPUT ${PAYROLL_HELP_CHM}
  COMMAND ${CMAKE_COMMAND} -DSOURCE=${PROJECT_SOURCE_DIR}/help -DWORK=${CMAKE_BINARY_DIR}/help
          -DOUTPUT=${PAYROLL_HELP_CHM} -DCHMCMD=${CHMCMD} ${help_tool_args}
          -P ${PROJECT_SOURCE_DIR}/help/make_help.cmake
  DEPENDS ${help_sources}
  COMMENT "Taking the help's pictures and compiling help.chm"
  VERBATIM)
add_custom_target(help_chm ALL DEPENDS ${PAYROLL_HELP_CHM})
add_dependencies(help_chm ${help_shots})
