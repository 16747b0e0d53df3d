#pragma once

#include <QDate>

#include "reports/pay_slips.h"
#include "settle/slip_data.h"

class Database;
class QProgressBar;
class QWidget;

// The two pay-slip commands of the settlement page: the strips in the preview, and a file per worker.
namespace report {

// The slips' data: the list's texts with each worker's job type and lines of the period (the strips
// want no work lines, the phone slips do).
PaySlipData loadPaySlipData(Database& db, const settle::PaySlipRequest& request, const QDate& built,
                            settle::WorkLines workLines = settle::WorkLines::Included);

// Lays the strips out and shows them in the preview, which prints and exports them as any sheet.
void showPaySlips(QWidget* parent, Database& db, const settle::PaySlipRequest& request, const QDate& built);

// Asks for a folder and writes one file per worker there. Files already there are replaced only when the
// user says so (否 keeps them and writes the others); the closing notice says how many were written
// and where.
void writeSlipFilesCommand(QWidget* parent, Database& db, const settle::PaySlipRequest& request,
                           SlipFormat format, const QDate& built, QProgressBar* progressBar);

}  // namespace report
