target_sources(payroll_reports PRIVATE page_model.h page_model.cpp)
