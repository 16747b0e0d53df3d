/*
 * Reaches the database through whichever payroll file the concrete window supplies.
 */
#include "ui/shell.h"

#include "store/payroll_file.h"

Database& Shell::db() {
    return file().db();
}
