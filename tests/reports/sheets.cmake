payroll_add_test(test_pay_sheet test_pay_sheet.cpp report_checks.h)
