#pragma once
// Connection settings window: shown when the shared connection cannot be
// opened. It shows what path.txt and Queue\Sql\aut hold and tests the
// connection with them; it stores nothing.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "platform/window.h"

class frmSQL : public pv::Window {
    Q_OBJECT
public:
    frmSQL();

    QLabel* Label1[5];
    QComboBox* Combo1;
    QLineEdit* txthost;
    QLineEdit* txtData;
    QLineEdit* txtUser;
    QLineEdit* txtPass;
    QPushButton* Command3;
    QPushButton* Command2;

    void Form_Load() override;
    void Command2_Click();
};

namespace pv::shell {
// Makes a connection failure open this window (setConnectionSettingsOpener in
// data/connection.h), in a program with windows only: a tool or a test of
// logic has none to show. Every program that links the window has it
// installed as it starts; the program's main also calls it by name.
void installConnectionSettingsWindow();
} // namespace pv::shell
