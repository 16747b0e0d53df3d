find_package(PkgConfig REQUIRED)
pkg_check_modules(XLSXWRITER REQUIRED IMPORTED_TARGET GLOBAL xlsxwriter)
pkg_check_modules(PANGOCAIRO REQUIRED IMPORTED_TARGET GLOBAL pangocairo cairo-pdf)
target_sources(payroll_reports PRIVATE
  page_model.h page_model.cpp
  text_layout.h text_layout.cpp
  sheet_layout.h sheet_layout.cpp
  pay_sheet.h pay_sheet.cpp)
target_link_libraries(payroll_reports PRIVATE PkgConfig::XLSXWRITER PkgConfig::PANGOCAIRO)
target_sources(payroll_reports PRIVATE
  writers.h write_paged.cpp write_pdf.cpp write_html.cpp write_xlsx.cpp)
target_sources(payroll_reports PRIVATE detail_sheet.h detail_sheet.cpp)
target_sources(payroll_reports PRIVATE pay_slips.h pay_slips.cpp)
