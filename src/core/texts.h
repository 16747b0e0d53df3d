#pragma once

#include <QDate>
#include <QString>

#include <optional>

// How the program turns numbers and dates into text and typed text back into numbers.
namespace texts {

// Amounts and workloads read or computed: at most 15 significant digits, plain decimal notation,
// no grouping, no trailing zeros (12.5, 80, -30; 0.1 + 0.2 gives 0.3; -0 gives 0).
QString generalNumber(double value);

// Totals in labels: two decimals, rounded half away from zero on the decimal value the user sees
// (2.675 gives 2.68), never "-0.00".
QString money(double value);
// money() with its whole part grouped by thousands (12,345.60), as the sheets and charts print it.
QString groupedMoney(double value);

// yyyy/m/d without leading zeros (2011/3/7): dates shown to the user.
QString shortDate(const QDate& date);

// yyyy-mm-dd (2011-03-07): the day sheet's date, and the form every date is stored in.
QString edDate(const QDate& date);
QDate fromEdDate(const QString& text);

// year * 10000 + month * 100 + day (20110307).
int ord(const QDate& date);

// A typed amount read with the digit 0 put in front, so "" is 0 and ".5" is 0.5. Nothing when the text
// is no decimal number even so (a minus sign, letters, a second point).
std::optional<double> readAmount(const QString& typed);

}  // namespace texts
