/*
 * Decides which payroll the program opens, opens it with a password prompt where a server wants
 * one, and lets the user change the choice in a dialog. A location travels as one string, a file
 * path or a server address: the dialog splits it into its fields and location() joins them again.
 * The dialog stores nothing itself. Its caller reads location() after accept() and hands it to
 * saveLocation(), and startLocation() reads it back at the next start.
 */
#include "app/connection_dialog.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QVBoxLayout>

#include "store/database.h"
#include "store/payroll_file.h"
#include "store/server_address.h"
#include "ui/prompts.h"

namespace connection {

namespace {

const QString kKey = QStringLiteral("connection/location");

}  // namespace

QString savedLocation() {
    // QSettings() finds its store by the organization and application names set on
    // QCoreApplication, so those must be set before the first call.
    return QSettings().value(kKey).toString();
}

void saveLocation(const QString& location) {
    // Only a path or an address goes into the settings: ServerAddress::fromUrl refuses one with a
    // password, and the password typed at connect is never handed to this function.
    QSettings().setValue(kKey, location);
}

Location startLocation(const QStringList& arguments, const QString& defaultFile, QString* problem) {
    // Argument 0 is the program itself. The first --database decides and later ones are not looked
    // at; a bare --database at the very end has no value and is passed over like an unknown
    // argument.
    for (int i = 1; i < arguments.size(); ++i) {
        QString value;
        if (arguments[i] == QLatin1String("--database") && i + 1 < arguments.size())
            value = arguments[i + 1];
        else if (arguments[i].startsWith(QLatin1String("--database=")))
            value = arguments[i].mid(11);
        else
            continue;
        QString why;
        if (std::optional<Location> given = Location::read(value, &why)) return *given;
        if (problem) *problem = QStringLiteral("数据库地址 %1 无法使用：%2").arg(value, why);
        // A bad --database leads to the default file, not to the saved choice.
        return defaultFile;
    }
    // A saved location that can no longer be read is passed over without setting problem.
    const QString saved = savedLocation();
    if (!saved.isEmpty())
        if (std::optional<Location> kept = Location::read(saved)) return *kept;
    return defaultFile;
}

void openAskingPassword(PayrollFile& file, QWidget* parent) {
    for (;;) {
        try {
            file.open();
            return;
        } catch (const DbError& e) {
            // Only a server asks for a password.
            if (!e.isPasswordRefusal()) throw;
            // getText() returns an empty string both for Cancel and for an empty password; only ok
            // tells them apart.
            bool ok = false;
            const QString password =
                QInputDialog::getText(parent, QStringLiteral("连接服务器"), file.db().engine().passwordQuestion(),
                                      QLineEdit::Password, QString(), &ok);
            // Rethrows the refusal being handled, so the caller gets the server's own error when
            // the user gives up.
            if (!ok) throw;
            file.db().setPassword(password);
        }
    }
}

}  // namespace connection

ConnectionDialog::ConnectionDialog(const QString& location, const QString& defaultFile, QWidget* parent)
    : QDialog(parent), defaultFile_(defaultFile) {
    setObjectName(QStringLiteral("FormConnection"));
    setWindowTitle(QStringLiteral("连接设置"));
    auto* layout = new QVBoxLayout(this);

    // Both radio buttons have the dialog as parent, which makes them exclude each other without a
    // button group.
    fileChoice_ = new QRadioButton(QStringLiteral("本机文件"), this);
    fileChoice_->setObjectName(QStringLiteral("rbFile"));
    layout->addWidget(fileChoice_);
    auto* fileForm = new QFormLayout;
    filePath_ = new QLineEdit(this);
    filePath_->setObjectName(QStringLiteral("edFile"));
    fileForm->addRow(QStringLiteral("文件："), filePath_);
    layout->addLayout(fileForm);

    serverChoice_ = new QRadioButton(QStringLiteral("服务器"), this);
    serverChoice_->setObjectName(QStringLiteral("rbServer"));
    layout->addWidget(serverChoice_);
    auto* serverForm = new QFormLayout;
    host_ = new QLineEdit(this);
    host_->setObjectName(QStringLiteral("edHost"));
    port_ = new QSpinBox(this);
    port_->setObjectName(QStringLiteral("edPort"));
    port_->setRange(1, 65535);
    port_->setValue(5432);
    database_ = new QLineEdit(this);
    database_->setObjectName(QStringLiteral("edDatabase"));
    user_ = new QLineEdit(this);
    user_->setObjectName(QStringLiteral("edUser"));
    serverForm->addRow(QStringLiteral("服务器地址："), host_);
    serverForm->addRow(QStringLiteral("端口："), port_);
    serverForm->addRow(QStringLiteral("数据库："), database_);
    serverForm->addRow(QStringLiteral("用户名："), user_);
    serverForm->addRow(QString(), new QLabel(QStringLiteral("密码在连接时输入，程序不会保存密码。"), this));
    layout->addLayout(serverForm);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("buttons"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &ConnectionDialog::choose);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // One button's signal is enough, since the two exclude each other.
    connect(fileChoice_, &QRadioButton::toggled, this, &ConnectionDialog::updateEnabled);

    if (const auto server = ServerAddress::fromUrl(location)) {
        serverChoice_->setChecked(true);
        host_->setText(server->host);
        port_->setValue(server->port);
        database_->setText(server->database);
        user_->setText(server->user);
        filePath_->setText(QDir::toNativeSeparators(defaultFile));
    } else {
        fileChoice_->setChecked(true);
        filePath_->setText(QDir::toNativeSeparators(location.isEmpty() ? defaultFile : location));
    }
    // With a server address fileChoice_ was never checked and has sent no toggled signal, so this
    // call is what disables the file path.
    updateEnabled();
}

void ConnectionDialog::updateEnabled() {
    const bool server = serverChoice_->isChecked();
    filePath_->setEnabled(!server);
    for (QWidget* w : {static_cast<QWidget*>(host_), static_cast<QWidget*>(port_),
                       static_cast<QWidget*>(database_), static_cast<QWidget*>(user_)})
        w->setEnabled(server);
}

QString ConnectionDialog::location() const {
    if (fileChoice_->isChecked()) {
        const QString path = QDir::fromNativeSeparators(filePath_->text().trimmed());
        // A relative path is resolved against the current folder now, so the saved location does
        // not depend on where the program starts next.
        return QFileInfo(path.isEmpty() ? defaultFile_ : path).absoluteFilePath();
    }
    return ServerAddress{host_->text().trimmed(), port_->value(), database_->text().trimmed(),
                         user_->text().trimmed()}
        .url();
}

// Only the server fields are checked, because location() replaces an empty path with the default
// file. Returning without accept() keeps the dialog open with its text.
void ConnectionDialog::choose() {
    if (serverChoice_->isChecked()) {
        if (host_->text().trimmed().isEmpty() || database_->text().trimmed().isEmpty() ||
            user_->text().trimmed().isEmpty()) {
            Prompts::error(this, QStringLiteral("请填写服务器地址、数据库和用户名。"));
            return;
        }
    }
    accept();
}
