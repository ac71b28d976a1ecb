#pragma once
// "Select Font Size": the small question of the layout designer that asks
// for a field's font size, 6 to 24 points. The choice is handed back in
// session().pickedFontSize (0 when none was chosen).
#include "platform/window.h"

class QComboBox;
class QLabel;
class QPushButton;

class frmSize : public pv::Window {
    Q_OBJECT
public:
    frmSize();

    QLabel* Label1 = nullptr;        // "Select Size"
    QComboBox* cmbSize = nullptr;    // the sizes, no typing
    QPushButton* Command1 = nullptr; // "Ok"
    QLabel* Label2 = nullptr;        // the coloured strip

    void Form_Load() override;
    void addSize();
    void Command1_Click();
};
