#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

#include "store/location.h"

class PayrollFile;
class QLineEdit;
class QRadioButton;
class QSpinBox;
class QWidget;

// Which payroll the program opens: the embedded file (the default, nothing to set up) or a database on
// a server. A location is a file path or a postgresql:// address; no password is ever part of it.
namespace connection {

// --database LOCATION from the command line, else the choice kept in the user's settings, else the
// default file. problem is set when --database names no usable address.
Location startLocation(const QStringList& arguments, const QString& defaultFile, QString* problem = nullptr);

// The last choice, as the settings keep it; empty when none was made.
QString savedLocation();
void saveLocation(const QString& location);

// Opens the payroll; when the server asks for a password, asks the user for it (kept in memory for
// this connection only) and tries again until it is accepted or the user gives up. Throws DbError like
// PayrollFile::open().
void openAskingPassword(PayrollFile& file, QWidget* parent);

}  // namespace connection

// 连接设置: 本机文件 or 服务器 with its host, port, database and user. The password is not asked here but
// when the program connects.
class ConnectionDialog : public QDialog {
    Q_OBJECT
public:
    ConnectionDialog(const QString& location, const QString& defaultFile, QWidget* parent = nullptr);
    // The chosen location; valid after accept().
    QString location() const;

private:
    void choose();
    void updateEnabled();

    QString defaultFile_;
    QRadioButton* fileChoice_;
    QRadioButton* serverChoice_;
    QLineEdit* filePath_;
    QLineEdit* host_;
    QSpinBox* port_;
    QLineEdit* database_;
    QLineEdit* user_;
};
