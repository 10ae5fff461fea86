// The network address dialog: two fields, a check, both languages.
#include "sonavel/ui/network_address_dialog.h"

#include "sonavel/ui/style.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace dq5::ui {

namespace {
// Language 1 picks the Chinese text; 0, or any other value, picks English.
QString Pick(int language, const char* zh, const char* en) {
    return QString::fromUtf8(language == 1 ? zh : en);
}
} // namespace

// AddressProblem::None, and any unlisted value, returns an empty QString.
QString AddressProblemText(AddressProblem problem, int language) {
    switch (problem) {
    case AddressProblem::EmptyHost:
        return Pick(language, "请输入设备的IP地址或主机名。",
                    "Enter the processor's IP address or host name.");
    case AddressProblem::BadHost:
        return Pick(language, "IP地址或主机名无效（不能含空格或其他符号）。",
                    "Not a valid IP address or host name (no spaces or other signs).");
    case AddressProblem::BadPort:
        return Pick(language, "端口必须是1到65535之间的数字。",
                    "The port must be a number from 1 to 65535.");
    case AddressProblem::None:
        break;
    }
    return {};
}

NetworkAddressDialog::NetworkAddressDialog(const NetworkAddress& current, int language,
                                           QWidget* parent)
    : QDialog(parent), address_(current), language_(language) {
    setObjectName("NetAddrDialog");
    setProperty("window", "panel");
    setWindowTitle(Pick(language, "网络地址", "Network Address"));
    auto* v = new QVBoxLayout(this);
    auto* intro =
        new QLabel(Pick(language, "设备在网络中的地址，下次联机时使用。",
                        "The processor's address in its network, used from the next link."),
                   this);
    intro->setWordWrap(true);
    v->addWidget(intro);

    auto* form = new QFormLayout;
    // Prefilled with the current host. The placeholder shows FactoryTcpHost only while the field
    // is empty.
    host_ = new QLineEdit(QString::fromStdString(current.Host), this);
    host_->setObjectName("NetHostEdit");
    host_->setMaxLength(253);
    host_->setPlaceholderText(QString::fromLatin1(FactoryTcpHost));
    host_->setMinimumWidth(220);
    port_ = new QLineEdit(QString::number(current.Port), this);
    port_->setObjectName("NetPortEdit");
    // Five characters cap what can be typed; whether the value lies in range is left to the check
    // in accept.
    port_->setMaxLength(5);
    port_->setMaximumWidth(90);
    form->addRow(Pick(language, "IP地址/主机名：", "Host:"), host_);
    form->addRow(Pick(language, "端口：", "Port:"), port_);
    v->addLayout(form);

    // Stays hidden until the first failed check, and is drawn in the palette's accent colour.
    problem_ = new QLabel(this);
    problem_->setObjectName("NetProblemLabel");
    problem_->setWordWrap(true);
    problem_->setStyleSheet(QStringLiteral("color: %1;").arg(palette::Accent.name()));
    problem_->hide();
    v->addWidget(problem_);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(Pick(language, "确定", "OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(Pick(language, "取消", "Cancel"));
    // OK goes through the overridden accept, so the check always runs before the dialog can close.
    connect(buttons, &QDialogButtonBox::accepted, this, &NetworkAddressDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &NetworkAddressDialog::reject);
    v->addWidget(buttons);
}

// address_ keeps the starting address until a check passes. On failure the dialog stays open and
// shows the message. Focus moves to the port field for BadPort and to the host field for every
// other problem. The message is not cleared on success because the dialog closes.
void NetworkAddressDialog::accept() {
    const AddressCheck check =
        CheckNetworkAddress(host_->text().toStdString(), port_->text().toStdString());
    if (!check.Address) {
        problem_->setText(AddressProblemText(check.Problem, language_));
        problem_->show();
        (check.Problem == AddressProblem::BadPort ? port_ : host_)->setFocus();
        return;
    }
    address_ = *check.Address;
    QDialog::accept();
}

} // namespace dq5::ui
