#pragma once
// The About box: who makes the program and how to reach them, with a link
// that opens the maker's web site.
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "platform/window.h"

namespace pv::maker {
QString name();
QString telephone();
QString email();
// The address the link opens (the label shows the product's web address).
QString site();
} // namespace pv::maker

class frmReg : public pv::Window {
    Q_OBJECT
public:
    frmReg();

    QGroupBox* Frame1;
    QLabel* Image2;
    QLabel* Label1;
    QLabel* Label5;
    QLabel* Label6;
    QLabel* Label8;
    QFrame* Picture1;
    QPushButton* Command1;
    QFrame* Image1;

    void Form_Load() override;
    void Command1_Click();
    void Label8_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
};
