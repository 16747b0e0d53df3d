# Run by the build (cmake -P): SOURCE, WORK, OUTPUT, CHMCMD and the paths of the demo and shot tools.
# Copies the pages to WORK, makes a small demo file with fixed dates, takes the pictures the pages use,
# and compiles help.chm. Any step that fails stops with the reason.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/images)
file(GLOB pages ${SOURCE}/*.html ${SOURCE}/*.hhc ${SOURCE}/*.hhk ${SOURCE}/*.hhp ${SOURCE}/*.css)
file(COPY ${pages} DESTINATION ${WORK})
if(EXISTS ${SOURCE}/images)
  file(COPY ${SOURCE}/images/ DESTINATION ${WORK}/images)
endif()

function(run what)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ${ARGN}
                  WORKING_DIRECTORY ${WORK} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "help.chm: ${what} failed (${rc}):\n${out}")
  endif()
endfunction()

set(demo ${WORK}/demo.mdb)
run("the demo file" ${payroll_demo} ${demo} --workers 24 --seed 7 --end 2024-06-28)
set(img ${WORK}/images)
run("the staff page picture" ${payroll_shot_main} ${demo} ${img}/staff.png)
run("the staff page picture with a selection" ${payroll_shot_main} ${demo} ${img}/staff_selected.png --select 3)
run("the day sheet picture" ${payroll_shot_daily} ${demo} ${img}/daily.png --date 2024-06-27 --row 2 --cell 5)
run("the settlement picture" ${payroll_shot_settle} ${demo} ${img}/settle.png --from 2024-06-01 --to 2024-06-28)
run("the dialog pictures" ${payroll_shot_dialogs} ${demo} ${img})

# Every picture a page names must be there: a renamed picture would otherwise leave an empty frame.
file(GLOB html ${WORK}/*.html)
foreach(page ${html})
  file(STRINGS ${page} lines REGEX "src=\"images/")
  foreach(line ${lines})
    string(REGEX MATCHALL "src=\"images/[^\"]+\"" refs "${line}")
    foreach(ref ${refs})
      string(REGEX REPLACE "src=\"(images/[^\"]+)\"" "\\1" file ${ref})
      if(NOT EXISTS ${WORK}/${file})
        message(FATAL_ERROR "help.chm: ${page} shows ${file}, which no tool made")
      endif()
    endforeach()
  endforeach()
endforeach()

file(REMOVE ${demo})
file(GLOB project ${WORK}/*.hhp)
execute_process(COMMAND ${CHMCMD} ${project} WORKING_DIRECTORY ${WORK}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0 OR NOT EXISTS ${WORK}/help.chm)
  message(FATAL_ERROR "help.chm: chmcmd failed (${rc}):\n${out}")
endif()
file(COPY_FILE ${WORK}/help.chm ${OUTPUT})
