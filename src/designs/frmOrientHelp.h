#pragma once
// "Type of Cheque Feeding": where each feed mode of the settings dialog puts
// the cheque on the page, so the user can match the mode to how the printer
// takes in a cheque leaf. Opened by the dialog's "Help".
#include <QLabel>
#include <QPushButton>

#include "platform/window.h"

class frmOrientHelp : public pv::Window {
    Q_OBJECT
public:
    frmOrientHelp();

    void Form_Load() override;
    void Command1_Click();

    QLabel* Label1[5];   // one per feed mode, in the order the dialog lists them
    QPushButton* Command1;
};
