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

# The pages are written in UTF-8; the file declares Chinese (PRC), whose code page is 936 (GBK), and
# help viewers read the pages, the contents and the title by that code page. So everything textual
# goes in as GBK, each page saying so in its own declaration too.
file(GLOB texts ${WORK}/*.html ${WORK}/*.hhc ${WORK}/*.hhk ${WORK}/*.hhp)
foreach(text ${texts})
  file(READ ${text} content)
  string(REPLACE "<meta charset=\"utf-8\">"
         "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">" content "${content}")
  string(REPLACE "text/html; charset=utf-8" "text/html; charset=gb2312" content "${content}")
  file(WRITE ${text}.utf8 "${content}")
  execute_process(COMMAND iconv -f UTF-8 -t GBK INPUT_FILE ${text}.utf8 OUTPUT_FILE ${text}
                  RESULT_VARIABLE rc ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "help.chm: ${text} cannot be written in GBK:\n${out}")
  endif()
  file(REMOVE ${text}.utf8)
endforeach()

file(GLOB project ${WORK}/*.hhp)
execute_process(COMMAND ${CHMCMD} ${project} WORKING_DIRECTORY ${WORK}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0 OR NOT EXISTS ${WORK}/help.chm)
  message(FATAL_ERROR "help.chm: chmcmd failed (${rc}):\n${out}")
endif()
file(COPY_FILE ${WORK}/help.chm ${OUTPUT})
