#pragma once
// The dialog of the device menu that sets the processor's network address (host
// and port), checked before it is accepted.

#include "platform/network_address.h"

#include <QDialog>

class QLabel;
class QLineEdit;

namespace dq5::ui {

// The message for a failed check in the interface language (0 English, 1 Chinese);
// empty for AddressProblem::None.
QString AddressProblemText(AddressProblem problem, int language);

class NetworkAddressDialog : public QDialog {
    Q_OBJECT
public:
    NetworkAddressDialog(const NetworkAddress& current, int language, QWidget* parent = nullptr);

    // The checked address once the dialog was accepted.
    const NetworkAddress& Address() const { return address_; }

    QLineEdit* HostEdit() const { return host_; }
    QLineEdit* PortEdit() const { return port_; }
    QLabel* ProblemLabel() const { return problem_; }

    // OK: accepts only an address that passes the check; otherwise the dialog
    // stays open and says what is wrong.
    void accept() override;

private:
    NetworkAddress address_;
    int language_;
    QLineEdit* host_ = nullptr;
    QLineEdit* port_ = nullptr;
    QLabel* problem_ = nullptr;
};

} // namespace dq5::ui
