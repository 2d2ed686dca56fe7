# Run with cmake -P -DFILE=<file> -DBUDGET=<bytes>: fails when the file is missing or larger.
file(SIZE "${FILE}" Size)
math(EXPR Kib "${Size} / 1024")
math(EXPR BudgetKib "${BUDGET} / 1024")
if(Size GREATER BUDGET)
  message(FATAL_ERROR "${FILE}: ${Size} bytes (${Kib} KiB), over its budget of ${BUDGET} (${BudgetKib} KiB)")
endif()
message(STATUS "${FILE}: ${Size} bytes (${Kib} KiB) of a budget of ${BUDGET} (${BudgetKib} KiB)")
