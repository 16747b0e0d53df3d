# Installation under the Debian locations and the .deb: cmake --build build --target package
include(GNUInstallDirs)
set(pkg ${CMAKE_CURRENT_LIST_DIR})

install(TARGETS varelt-payroll RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# Debian's hardening: relocations read-only and bound at start.
target_link_options(varelt-payroll PRIVATE -Wl,-z,relro,-z,now)
# The program looks for ../share/varelt-payroll/help.chm from its own folder.
install(FILES ${CMAKE_BINARY_DIR}/bin/help.chm DESTINATION ${CMAKE_INSTALL_DATADIR}/varelt-payroll)
install(FILES ${pkg}/varelt-payroll.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size ${PAYROLL_ICON_SIZES})
  install(FILES ${pkg}/icons/varelt-payroll-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME varelt-payroll.png)
endforeach()
install(FILES ${pkg}/icons/varelt-payroll.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# Debian wants the changelog and the manual page compressed without a time stamp.
set(gz ${CMAKE_BINARY_DIR}/packaging)
add_custom_command(OUTPUT ${gz}/changelog.gz ${gz}/varelt-payroll.1.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${gz}
  COMMAND sh -c "gzip -9n -c '${pkg}/changelog' > '${gz}/changelog.gz'"
  COMMAND sh -c "gzip -9n -c '${pkg}/varelt-payroll.1' > '${gz}/varelt-payroll.1.gz'"
  DEPENDS ${pkg}/changelog ${pkg}/varelt-payroll.1
  VERBATIM)
add_custom_target(package_docs ALL DEPENDS ${gz}/changelog.gz ${gz}/varelt-payroll.1.gz)
install(FILES ${pkg}/copyright ${gz}/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/varelt-payroll)
install(FILES ${gz}/varelt-payroll.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME varelt-payroll)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Varelt Payroll <payroll@varelt.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "payroll for a small workshop (Varelt工资)")
# CPack puts the summary first and indents these lines itself.
set(CPACK_PACKAGE_DESCRIPTION "A desktop payroll program in Chinese for a workshop that pays by the piece,
by the day or by a fixed monthly wage: the roster of workers and job types,
the wages of each day, rewards and penalties, the settlement of any period,
and pay sheets to print or export as a spreadsheet.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The libraries the program links come from dpkg-shlibdeps; these it loads at run time or only reads.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# libzip4 unpacks the xlsx rosters of 导入员工 (dpkg-shlibdeps finds it as well).
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6charts6, libqt6sql6-sqlite, qt6-translations-l10n, fonts-noto-cjk, fonts-liberation2, libzip4")
include(CPack)
