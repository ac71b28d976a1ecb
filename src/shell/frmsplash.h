#pragma once
// The splash window shown after a successful login: it fixes the date
// formats, registers the report data source, runs the start-up schema probes
// and, two seconds after it was first activated, hands over to the main
// windows. Its green strip grows on every tick of Timer2 while it shows.
#include "platform/window.h"

class QLabel;
class QTimer;

namespace pv {

class frmSplash : public Window {
    Q_OBJECT
public:
    frmSplash();

    void Form_Activate() override;

    void Timer1_Timer();
    void Timer2_Timer();

    // The start-up schema probes, in the order they run.
    void Check1();
    void Check2();
    void Check4();
    void Check5();
    void Check6();

    // The progress strip's width in twips (it starts at 615).
    int progressTwips() const { return progressTwips_; }

    QLabel* Image1;
    QLabel* Label1;
    QLabel* Label5;
    QLabel* Label6;
    QWidget* Picture1;
    QTimer* Timer1;
    QTimer* Timer2;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void startUp();

    int progressTwips_ = 615;
    bool started_ = false;
    bool finished_ = false;
    bool tickWaiting_ = false;
};

} // namespace pv
